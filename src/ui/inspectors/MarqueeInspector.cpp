/*
 * Builds the marquee pane and carries values both ways between its controls and the selected
 * marquees. Going in, update() reads the selection, picks the pages that fit it and fills the
 * controls; going out, slider, field and button signals call setters that write to the marquees.
 * filling_ is shared by both directions and is raised while code sets controls, so that their
 * signals do not come back as edits. Outline, smoothing, intensity and area mode are written
 * directly, whereas combining mode and shape go through arrange(), which brackets them with
 * notifications. Between activate() and deactivate() the pane follows the observed notifications.
 */
#include "ui/inspectors/MarqueeInspector.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "document/layers/LayerEnvironment.h"
#include "document/selections/BezierMarquee.h"
#include "document/selections/Marquee.h"
#include "document/selections/TextMarquee.h"
#include "kit/HVMeasurementUnit.h"
#include "kit/HVQtControls.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/window/DocView.h"

namespace {
constexpr double kDpi = 72.0;
constexpr double kFraction = 100.0;  // fraction sliders run in hundredths

QSlider* slider(QWidget* parent, int low, int high, int value) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setRange(low, high);
  s->setValue(value);
  return s;
}

QLineEdit* textField(QWidget* parent, const QString& value) {
  auto* field = new QLineEdit(value, parent);
  field->setFixedWidth(76);
  return field;
}

double number(const QLineEdit* field) { return field->text().toDouble(); }

// activate() and deactivate() both walk this list, so a name added here is observed and released
// alike, and leads to update() unless activate() singles it out.
const char* kObserved[] = {"FullInspectorUpdate", "DidChange", "ContextSwitch", "LayerSelect",
                           "MarqueeMinus",        "MarqueePlus", "DocumentBusy", "DocumentIdle"};
}  // namespace

MarqueeInspector& MarqueeInspector::sharedInstance() {
  static MarqueeInspector* shared = new MarqueeInspector;  // lives as long as the process
  return *shared;
}

MarqueeInspector::MarqueeInspector() {
  insBox_ = new QWidget;
  insBox_->setObjectName(QStringLiteral("MarqueeInspector"));
  auto* title = new QLabel(localizedUiText("MarqueeInsp"), insBox_);
  title->setAlignment(Qt::AlignCenter);

  auto* style = new QWidget(insBox_);
  auto* grid = new QGridLayout(style);
  grid->setContentsMargins(0, 0, 0, 0);
  outlineText_ = textField(style, QStringLiteral("1"));
  outlineSlider_ = slider(style, 0, 50, 1);
  smoothText_ = textField(style, QStringLiteral("0"));
  smoothSlider_ = slider(style, 0, 50, 0);
  intText_ = textField(style, QStringLiteral("100"));
  intSlider_ = slider(style, 0, 100, 100);
  const struct { const char* key; QLineEdit* field; QSlider* slider; } rows[] = {
      {"MarqueeOutline", outlineText_, outlineSlider_},
      {"MarqueeSmooth", smoothText_, smoothSlider_},
      {"MarqueeIntensity", intText_, intSlider_}};
  for (int row = 0; row < 3; ++row) {
    grid->addWidget(new QLabel(localizedUiText(rows[row].key), style), row, 0);
    grid->addWidget(rows[row].field, row, 1);
    grid->addWidget(rows[row].slider, row, 2);
  }
  grid->setColumnStretch(2, 1);

  // Makes one row of exclusive radio buttons. The position of a key becomes both the index in
  // cells and the button's id, so the order of the keys fixes the tags the setters receive: in the
  // area row 0 is the area and 1 the outline.
  auto makeChoice = [this](QWidget* parent, QButtonGroup*& group, QRadioButton** cells,
                           std::initializer_list<const char*> keys) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    group = new QButtonGroup(this);
    int tag = 0;
    for (const char* key : keys) {
      cells[tag] = new QRadioButton(localizedUiText(key), row);
      group->addButton(cells[tag], tag);
      line->addWidget(cells[tag]);
      ++tag;
    }
    line->addStretch(1);
    cells[0]->setChecked(true);
    return row;
  };
  QWidget* area = makeChoice(insBox_, areaMode_, areaCells_, {"MarqueeArea", "MarqueeOutlineMode"});
  QWidget* combine = makeChoice(insBox_, unionSwitch_, unionCells_, {"MarqueeAdd", "MarqueeSubtract", "MarqueeIntersect"});

  // Pages are chosen by index, so they must be added in the order of the box constants: empty,
  // text, rounded rectangle, star.
  subinspector_ = new QStackedWidget(insBox_);
  subinspector_->addWidget(new QWidget);  // empty
  auto* textBox = new QWidget;
  auto* textRow = new QHBoxLayout(textBox);
  textSpacingText_ = textField(textBox, QStringLiteral("0"));
  textSpacingSlider_ = slider(textBox, -10, 40, 0);
  textRow->addWidget(new QLabel(localizedUiText("MarqueeSpacing"), textBox));
  textRow->addWidget(textSpacingText_);
  textRow->addWidget(textSpacingSlider_, 1);
  subinspector_->addWidget(textBox);
  auto* rectBox = new QWidget;
  auto* rectRow = new QHBoxLayout(rectBox);
  rectCornerText_ = textField(rectBox, QStringLiteral("0"));
  rectCornerSlider_ = slider(rectBox, 0, 50, 0);
  rectRow->addWidget(new QLabel(localizedUiText("MarqueeCorner"), rectBox));
  rectRow->addWidget(rectCornerText_);
  rectRow->addWidget(rectCornerSlider_, 1);
  subinspector_->addWidget(rectBox);
  auto* starBox = new QWidget;
  auto* starGrid = new QGridLayout(starBox);
  starText_ = textField(starBox, QStringLiteral("10"));
  starSlider_ = slider(starBox, 3, 30, 10);
  starRText_ = textField(starBox, QStringLiteral("0.5"));
  starRSlider_ = slider(starBox, 0, 100, 50);
  starGrid->addWidget(new QLabel(localizedUiText("MarqueeStarPoints"), starBox), 0, 0);
  starGrid->addWidget(starText_, 0, 1);
  starGrid->addWidget(starSlider_, 0, 2);
  starGrid->addWidget(new QLabel(localizedUiText("MarqueeStarRadius"), starBox), 1, 0);
  starGrid->addWidget(starRText_, 1, 1);
  starGrid->addWidget(starRSlider_, 1, 2);
  starGrid->setColumnStretch(2, 1);
  subinspector_->addWidget(starBox);

  typeInspector_ = new QStackedWidget(insBox_);
  typeInspector_->addWidget(new QWidget);  // empty
  typeInspector_->addWidget(makeChoice(nullptr, typeMatrix_, typeCells_, {"MarqueeRounded", "MarqueeEllipse", "MarqueeStar"}));
  // The star page has two rows where the others have one at most, so its height holds for all and
  // the pane does not jump when the page changes.
  subinspector_->setFixedHeight(starBox->sizeHint().height());
  typeInspector_->setFixedHeight(typeCells_[0]->sizeHint().height() + 4);

  auto* layout = new QVBoxLayout(insBox_);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(title);
  layout->addWidget(positionBox());
  layout->addWidget(style);
  layout->addWidget(area);
  layout->addWidget(combine);
  layout->addWidget(typeInspector_);
  layout->addWidget(subinspector_);
  layout->addStretch(1);
  insBox_->resize(260, 420);  // the inspector panels' pane area

  // A slider's value and a field's typed text both reach the action.
  auto pair = [this](QSlider* s, QLineEdit* f, auto action, double scale) {
    // The slider's whole number is divided by the scale, so 35 on a fraction slider gives 0.35,
    // while the field's number below goes in unscaled. s, action and scale are captured by value
    // because the lambda outlives this call.
    connect(s, &QSlider::valueChanged, this, [this, s, action, scale] {
      if (!filling_) (this->*action)(s->value() / scale);
    });
    // editingFinished can come without new text, for one on a bare Return; wasTyped keeps that
    // from rewriting the marquees.
    connect(f, &QLineEdit::editingFinished, this, [this, f, action] {
      if (!filling_ && wasTyped(*f)) (this->*action)(number(f));
    });
  };
  pair(smoothSlider_, smoothText_, &MarqueeInspector::setSmooth, 1.0);
  pair(textSpacingSlider_, textSpacingText_, &MarqueeInspector::spacingChanged, 1.0);
  pair(rectCornerSlider_, rectCornerText_, &MarqueeInspector::roundingChanged, kFraction);
  pair(starRSlider_, starRText_, &MarqueeInspector::starRadiusChanged, kFraction);
  // The length fields may carry any unit.
  connect(outlineSlider_, &QSlider::valueChanged, this, [this] {
    if (!filling_) setOutline(outlineSlider_->value());
  });
  connect(outlineText_, &QLineEdit::editingFinished, this, [this] {
    if (!filling_ && wasTyped(*outlineText_)) setOutline(pointsValueFromOutlet(HVQtField(*outlineText_), kDpi));
  });
  // pair() has linked this field to the plain number reader. That link must go before the
  // unit-aware one is made, or one entry would set the smoothing twice, first without its unit.
  disconnect(smoothText_, &QLineEdit::editingFinished, this, nullptr);
  connect(smoothText_, &QLineEdit::editingFinished, this, [this] {
    if (!filling_ && wasTyped(*smoothText_)) setSmooth(pointsValueFromOutlet(HVQtField(*smoothText_), kDpi));
  });
  connect(intSlider_, &QSlider::valueChanged, this, [this] {
    if (!filling_) setIntensity(intSlider_->value());
  });
  // Intensity and star points are whole numbers, so a typed fraction is cut off: 12.7 acts as 12.
  connect(intText_, &QLineEdit::editingFinished, this, [this] {
    if (!filling_ && wasTyped(*intText_)) setIntensity(static_cast<int>(number(intText_)));
  });
  connect(starSlider_, &QSlider::valueChanged, this, [this] {
    if (!filling_) starNumberChanged(starSlider_->value());
  });
  connect(starText_, &QLineEdit::editingFinished, this, [this] {
    if (!filling_ && wasTyped(*starText_)) starNumberChanged(static_cast<int>(number(starText_)));
  });
  // idClicked answers clicks only, not setChecked, so update() can tick these buttons without a
  // check of filling_ here.
  connect(areaMode_, &QButtonGroup::idClicked, this, [this](int tag) { setIsOutline(tag); });
  connect(unionSwitch_, &QButtonGroup::idClicked, this, [this](int tag) { type(tag); });
  connect(typeMatrix_, &QButtonGroup::idClicked, this, [this](int tag) { marqueeTypeChanged(tag); });
  outlineSlider_->setEnabled(false);
  outlineText_->setEnabled(false);
  disable();
  clear();
}

void MarqueeInspector::registerWithInspector(InspectorSynchronizer* inspector) {
  inspector->addInspector(insBox_, localizedUiText("MarqueeInsp"), this);
}

void MarqueeInspector::activate() {
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : kObserved) {
    const std::string key = name;
    if (key == "DocumentBusy") center.addObserver(this, name, nullptr, [this](const Notification& n) { docBusy(n); });
    else if (key == "DocumentIdle") center.addObserver(this, name, nullptr, [this](const Notification& n) { docIdle(n); });
    else center.addObserver(this, name, nullptr, [this](const Notification&) { update(); });
  }
  // Changes made while the pane was not observing are caught up here.
  update();
}

void MarqueeInspector::deactivate() {
  // The base keeps its own angle observer for the life of the pane.
  for (const char* name : kObserved) NotificationCenter::defaultCenter().removeObserver(this, name, nullptr);
}

// Keeps only real marquees and drops other selected objects, so the setters may cast each element
// by reference, a cast that would throw on anything else.
GroupObjectList MarqueeInspector::selectedTrueMarquees() const {
  GroupObjectList marquees;
  for (const auto& object : selectedMarquees())
    if (dynamic_cast<Marquee*>(object.get())) marquees.push_back(object);
  return marquees;
}

bool MarqueeInspector::containsMarqueeObject(const GroupObjectList& objects) {
  for (const auto& object : objects)
    if (dynamic_cast<Marquee*>(object.get())) return true;
  return false;
}

int MarqueeInspector::checkedTag(QButtonGroup* group) const { return group->checkedId(); }

void MarqueeInspector::update() {
  DocView* view = activeView();
  autoenable(view && view->isIdle());
  const GroupObjectList objects = selectedMarquees();
  // A selection without a single marquee, such as groups alone, counts as empty; leaving here also
  // guarantees a marquee to the code below.
  if (!containsMarqueeObject(objects)) {
    disable();
    clear();
    return;
  }
  filling_ = true;
  enableForSelections(objects);
  GroupObjectInspector::update();
  if (objects.size() == 1) {
    const auto* marquee = dynamic_cast<Marquee*>(objects.front().get());
    const int percent = static_cast<int>(marquee->intensity() * 100);
    intSlider_->setValue(percent);
    intText_->setText(QString::number(percent));
    outlineSlider_->setValue(static_cast<int>(marquee->outline()));
    areaCells_[marquee->isOutline() ? 1 : 0]->setChecked(true);
    smoothSlider_->setValue(static_cast<int>(marquee->smoothstep()));
    // A type outside 0 to 2 has no button, so the last choice stays ticked.
    if (marquee->marqueeType() >= 0 && marquee->marqueeType() < 3) unionCells_[marquee->marqueeType()]->setChecked(true);
    outlineSlider_->setEnabled(marquee->isOutline());
    outlineText_->setEnabled(marquee->isOutline());
    HVQtField smooth(*smoothText_), outline(*outlineText_);
    setOutletValueFromPoints(smooth, marquee->smoothstep(), kDpi);
    setOutletValueFromPoints(outline, marquee->outline(), kDpi);
  } else {
    // Several marquees may differ, so their outline, smoothing and intensity are not shown and the
    // controls keep their last values; only the enabling of the outline thickness follows the mode
    // button.
    const bool outline = checkedTag(areaMode_) == 1;
    outlineSlider_->setEnabled(outline);
    outlineText_->setEnabled(outline);
  }
  filling_ = false;
}

void MarqueeInspector::setControlsEnabled(bool enabled) {
  for (int tag = 0; tag < 4; ++tag) field(tag)->setEnabled(enabled);
  for (QRadioButton* cell : unionCells_) cell->setEnabled(enabled);
  for (QRadioButton* cell : areaCells_) cell->setEnabled(enabled);
  for (QWidget* w : std::initializer_list<QWidget*>{smoothSlider_, smoothText_, outlineSlider_, outlineText_, intSlider_,
                                                    intText_, textSpacingText_, textSpacingSlider_})
    w->setEnabled(enabled);
}

void MarqueeInspector::disable() {
  subinspector_->setCurrentIndex(kEmptyBox);
  typeInspector_->setCurrentIndex(0);
  setControlsEnabled(false);
}

// Chooses the pages and enables the controls for a selection. Each object proposes a settings
// page, which shows only if all propose the same, while a control for outline, smoothing or
// spacing is enabled as soon as one marquee can use it. Shape values are filled in on the way, so
// a later object overwrites an earlier one of its kind.
void MarqueeInspector::enableForSelections(const GroupObjectList& objects) {
  int chosen = -1, chosenType = 1;
  bool outline = false, smooth = false, textual = false;
  // update() calls this with filling_ already up, so the old state is put back at the end and not
  // simply cleared, which would let the rest of update() echo as edits.
  const bool wasFilling = filling_;
  filling_ = true;
  for (const auto& object : objects) {
    int box = kEmptyBox, typeBox = 0;
    if (auto* textMarquee = dynamic_cast<TextMarquee*>(object.get())) {
      box = kTextBox;
      textSpacingSlider_->setValue(static_cast<int>(std::lround(textMarquee->characterSpacing())));
      textSpacingText_->setText(QString::number(textMarquee->characterSpacing()));
    } else if (auto* bezier = dynamic_cast<BezierMarquee*>(object.get())) {
      // Types 2 and 3 share the corner page; type 1, the ellipse, has nothing to set and shows the
      // shape choice alone.
      switch (bezier->bezierType()) {
        case 1:
          typeBox = 1;
          typeCells_[1]->setChecked(true);
          break;
        case 2:
        case 3:
          box = kRectBox;
          typeBox = 1;
          typeCells_[0]->setChecked(true);
          rectCornerText_->setText(QString::number(bezier->roundRadius()));
          rectCornerSlider_->setValue(static_cast<int>(std::lround(bezier->roundRadius() * kFraction)));
          break;
        case 4: {
          box = kStarBox;
          typeBox = 1;
          typeCells_[2]->setChecked(true);
          starSlider_->setValue(bezier->pointCount());
          starText_->setText(QString::number(bezier->pointCount()));
          starRSlider_->setValue(static_cast<int>(std::lround(bezier->innerRadius() * kFraction)));
          starRText_->setText(QString::number(bezier->innerRadius()));
          // The radius is open only for an even number of points, since starNumberChanged() keeps
          // an odd number only together with a radius of 1.
          const bool even = bezier->pointCount() % 2 == 0;
          starRSlider_->setEnabled(even);
          starRText_->setEnabled(even);
          break;
        }
        default: break;
      }
    }
    // chosen is -1 until the first object sets it. A rectangle followed by a star disagree, so
    // both pages fall back to empty.
    if (chosen < 0 || chosen == box) {
      chosen = box;
      chosenType = typeBox;
    } else {
      chosen = kEmptyBox;
      chosenType = 0;
    }
    if (auto* marquee = dynamic_cast<Marquee*>(object.get())) {
      outline |= marquee->canHandleOutline();
      smooth |= marquee->canHandleSmoothstep();
      textual |= dynamic_cast<TextMarquee*>(marquee) != nullptr;
    }
  }
  filling_ = wasFilling;
  subinspector_->setCurrentIndex(chosen < 0 ? kEmptyBox : chosen);
  typeInspector_->setCurrentIndex(chosen < 0 ? 0 : chosenType);
  for (int tag = 0; tag < 4; ++tag) field(tag)->setEnabled(true);
  for (QRadioButton* cell : unionCells_) cell->setEnabled(true);
  intSlider_->setEnabled(true);
  intText_->setEnabled(true);
  for (QRadioButton* cell : areaCells_) cell->setEnabled(outline);
  outlineSlider_->setEnabled(outline);
  outlineText_->setEnabled(outline);
  smoothSlider_->setEnabled(smooth);
  smoothText_->setEnabled(smooth);
  textSpacingText_->setEnabled(textual);
  textSpacingSlider_->setEnabled(textual);
}

// Works the other way from update(): it puts the pane's present settings on one marquee. The shape
// kind stays, and only a rounded rectangle, a star or a text takes its own parameters as well. No
// notification is sent from here.
void MarqueeInspector::modifySelectionAccordingToSettings(Marquee& marquee) const {
  marquee.setOutline(pointsValueFromOutlet(HVQtField(*outlineText_), kDpi));
  marquee.setIntensity(intSlider_->value() / 100.0);
  marquee.setIsOutline(areaCells_[1]->isChecked());
  marquee.setSmoothstep(pointsValueFromOutlet(HVQtField(*smoothText_), kDpi));
  marquee.setMarqueeType(std::max(0, unionSwitch_->checkedId()));
  if (auto* bezier = dynamic_cast<BezierMarquee*>(&marquee)) {
    const int kind = bezier->bezierType();
    if (kind == 2 || kind == 3) bezier->buildRoundRectangularPathWithRadius(rectCornerSlider_->value() / kFraction);
    else if (kind == 4) bezier->buildStarPathWithInnerRadius(starRSlider_->value() / kFraction, starSlider_->value());
  } else if (auto* textMarquee = dynamic_cast<TextMarquee*>(&marquee)) {
    textMarquee->setCharacterSpacing(textSpacingSlider_->value());
  }
}

void MarqueeInspector::setOutline(double points) {
  // The slider holds whole points. Unguarded, an outline of 2.5 would move it to 2, and its signal
  // would call back here and overwrite 2.5 with 2.
  filling_ = true;
  HVQtField outline(*outlineText_);
  setOutletValueFromPoints(outline, points, kDpi);  // in the unit the field shows
  outlineSlider_->setValue(static_cast<int>(points));
  filling_ = false;
  for (const auto& object : selectedTrueMarquees()) dynamic_cast<Marquee&>(*object).setOutline(points);
  if (!selectedTrueMarquees().empty()) update();
}

void MarqueeInspector::setSmooth(double points) {
  filling_ = true;
  HVQtField smooth(*smoothText_);
  setOutletValueFromPoints(smooth, points, kDpi);
  smoothSlider_->setValue(static_cast<int>(points));
  filling_ = false;
  for (const auto& object : selectedTrueMarquees()) {
    dynamic_cast<Marquee&>(*object).setSmoothstep(points);
    update();
  }
}

void MarqueeInspector::setIntensity(int percent) {
  filling_ = true;
  // Typing 150 puts the slider at 100; text and marquees then take the slider's value, so 1.0 is
  // the highest intensity set here.
  intSlider_->setValue(percent);  // kept within its range
  intText_->setText(QString::number(intSlider_->value()));
  filling_ = false;
  for (const auto& object : selectedTrueMarquees())
    dynamic_cast<Marquee&>(*object).setIntensity(intSlider_->value() / 100.0);
}

void MarqueeInspector::setIsOutline(int tag) {
  const bool flag = tag == 1;
  outlineSlider_->setEnabled(flag);
  outlineText_->setEnabled(flag);
  for (const auto& object : selectedTrueMarquees()) dynamic_cast<Marquee&>(*object).setIsOutline(flag);
}

// Runs one change over the selected marquees between a single notifyMayChange and a single
// notifyDidRearrange, so the selection changes as one. With no view or no marquee it returns
// before the first notice, leaving none unmatched. The list is a copy that shares ownership, so it
// holds even if a notice alters the selection.
template <typename Apply>
void MarqueeInspector::arrange(Apply apply) {
  DocView* view = activeView();
  const GroupObjectList marquees = selectedTrueMarquees();
  if (!view || marquees.empty()) return;
  view->notifyMayChange();
  for (const auto& object : marquees) apply(dynamic_cast<Marquee&>(*object));
  view->notifyDidRearrange();
}

void MarqueeInspector::type(int tag) {
  arrange([tag](Marquee& m) { m.setMarqueeType(tag); });
}

void MarqueeInspector::spacingChanged(double points) {
  filling_ = true;
  // Only the slider rounds and stays in its range: 2.5 puts it at 3, yet the field and the
  // marquees get 2.5.
  textSpacingSlider_->setValue(static_cast<int>(std::lround(points)));
  textSpacingText_->setText(QString::number(points));
  filling_ = false;
  arrange([points](Marquee& m) {
    if (auto* t = dynamic_cast<TextMarquee*>(&m)) t->setCharacterSpacing(points);
  });
}

void MarqueeInspector::roundingChanged(double radius) {
  filling_ = true;
  rectCornerSlider_->setValue(static_cast<int>(std::lround(radius * kFraction)));
  // The value is taken back from the slider, which limits and rounds it: 0.337 becomes 34 and then
  // 0.34, and 0.8 ends at 0.5.
  const double r = rectCornerSlider_->value() / kFraction;
  rectCornerText_->setText(QString::number(r));
  filling_ = false;
  arrange([r](Marquee& m) {
    if (auto* b = dynamic_cast<BezierMarquee*>(&m)) b->buildRoundRectangularPathWithRadius(r);
  });
}

void MarqueeInspector::starRadiusChanged(double radius) {
  filling_ = true;
  starRSlider_->setValue(static_cast<int>(std::lround(radius * kFraction)));
  const double r = starRSlider_->value() / kFraction;
  starRText_->setText(QString::number(r));
  filling_ = false;
  // Both star setters rebuild the path from radius and count together, so the one that did not
  // change is read from its control.
  const int n = starSlider_->value();
  arrange([r, n](Marquee& m) {
    if (auto* b = dynamic_cast<BezierMarquee*>(&m)) b->buildStarPathWithInnerRadius(r, n);
  });
}

void MarqueeInspector::starNumberChanged(int vertices) {
  int n = vertices;
  double r = number(starRText_);
  // An odd count is kept only when the radius is practically 1. At 0.5, a count of 7 becomes 8; at
  // 1.0 it stays 7.
  if (n % 2 != 0) {
    if (r < 0.99) ++n;
    else r = 1.0;  // an odd count is only a regular polygon
  }
  filling_ = true;
  starSlider_->setValue(n);
  starText_->setText(QString::number(n));
  filling_ = false;
  arrange([r, n](Marquee& m) {
    if (auto* b = dynamic_cast<BezierMarquee*>(&m)) b->buildStarPathWithInnerRadius(r, n);
  });
}

void MarqueeInspector::marqueeTypeChanged(int tag) {
  // Read before arrange(), whose notices may bring update() to refill these sliders while shapes
  // are still being changed.
  const double corner = rectCornerSlider_->value() / kFraction, inner = starRSlider_->value() / kFraction;
  const int n = starSlider_->value();
  arrange([=](Marquee& m) {
    auto* b = dynamic_cast<BezierMarquee*>(&m);
    // A marquee that is not a BezierMarquee keeps its shape; tags 0 to 2 follow the order of the
    // shape buttons made in the constructor.
    if (!b) return;
    if (tag == 0) b->buildRoundRectangularPathWithRadius(corner);
    else if (tag == 1) b->buildEllipticPath();
    else if (tag == 2) b->buildStarPathWithInnerRadius(inner, n);
  });
}
