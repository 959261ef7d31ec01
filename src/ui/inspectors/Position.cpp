/*
 * Shows the pointer's coordinates and the colour under it, driven by notifications rather than
 * polling. While the pane is active, ContextSwitch picks the view to follow and MouseMoved reads
 * that view again. A reading writes the coordinates first, then the colour, whose space decides
 * the row titles and the conversion. lastColorSpace_ remembers which titles are up, and lastSucc_
 * whether there are readings to blank. A new RGB or HSB choice only marks the titles stale; the
 * next mouse move acts on it.
 */
#include "ui/inspectors/Position.h"

#include <QButtonGroup>
#include <QColor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "document/layers/LayerEnvironment.h"
#include "kit/HVColorSpaceCodes.h"
#include "platform/NotificationCenter.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/widgets/HVColorWell.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"

namespace {

// Compares addresses only and does not look inside the view, so it can be asked about a pointer
// whose view has already gone; null gives false.
bool isOpen(const DocView* view) {
  const auto& views = DocView::views();
  return view && std::find(views.begin(), views.end(), view) != views.end();
}

void setTracking(QWidget* window, bool flag) {
  if (auto* docWindow = dynamic_cast<DocWindow*>(window)) docWindow->setTracksMouse(flag);
}
}  // namespace

Position& Position::sharedInstance() {
  static Position* shared = new Position;  // lives as long as the process
  return *shared;
}

Position::Position() {
  box_ = new QWidget;
  box_->setObjectName(QStringLiteral("Position"));
  auto* title = new QLabel(localizedUiText("Position"), box_);
  title->setAlignment(Qt::AlignCenter);
  auto* form = new QWidget(box_);
  auto* grid = new QGridLayout(form);
  grid->setContentsMargins(0, 0, 0, 0);
  auto value = [form] {
    auto* label = new QLabel(QStringLiteral("?"), form);
    label->setMinimumWidth(64);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
  };
  cx_ = value();
  cy_ = value();
  grid->addWidget(new QLabel(QStringLiteral("x:"), form), 0, 0);
  grid->addWidget(cx_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("y:"), form), 0, 2);
  grid->addWidget(cy_, 0, 3);
  for (int i = 0; i < 4; ++i) {
    titles_[i] = new QLabel(form);
    values_[i] = value();
    grid->addWidget(titles_[i], 1 + i, 0);
    grid->addWidget(values_[i], 1 + i, 1);
  }
  alpha_ = value();
  grid->addWidget(new QLabel(localizedUiText("PositionAlpha"), form), 5, 0);
  grid->addWidget(alpha_, 5, 1);
  color_ = new HVColorWell(form);
  // Shows, does not pick: clicks pass through, and the swatch keeps its
  // colour (a disabled button would draw it grey).
  color_->setAttribute(Qt::WA_TransparentForMouseEvents);
  color_->setFocusPolicy(Qt::NoFocus);
  color_->setFixedSize(64, 48);
  grid->addWidget(color_, 1, 2, 3, 2, Qt::AlignCenter);
  grid->setColumnStretch(3, 1);

  auto* choice = new QWidget(box_);
  auto* row = new QHBoxLayout(choice);
  row->setContentsMargins(0, 0, 0, 0);
  rgbhsb_ = new QButtonGroup(this);
  const char* keys[2] = {"PositionRGB", "PositionHSB"};
  for (int tag = 0; tag < 2; ++tag) {
    choices_[tag] = new QRadioButton(localizedUiText(keys[tag]), choice);
    // The button ids are the tags, 0 for RGB and 1 for HSB; setTitles() tests the checked id.
    rgbhsb_->addButton(choices_[tag], tag);
    row->addWidget(choices_[tag]);
  }
  row->addStretch(1);
  choices_[0]->setChecked(true);
  connect(rgbhsb_, &QButtonGroup::idClicked, this, [this] { switchColorSpace(); });

  auto* layout = new QVBoxLayout(box_);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(title);
  layout->addWidget(form);
  layout->addWidget(choice);
  layout->addStretch(1);
  box_->resize(260, 420);
  // Needs the button group with its checked button. Any code but 4 gives the R, G, B and html
  // titles here; clear() then does its work because lastSucc_ starts out true.
  setTitles(2);
  clear();
}

QString Position::percent(double value) {
  // The integer part is truncated; the decimal is rounded but stays inside
  // that integer (99.96 is 099.9, never 100.0). The small allowance keeps a
  // component that is a whole percent in float (45.6 read back as
  // 45.5999...) on its own digit.
  const double v = std::max(0.0, value) + 1e-6;
  const double whole = std::floor(v);
  // 7.25 splits into 7 and 0.250001; times ten plus a half floors to 3, giving 007.3. A negative
  // input has become 000.0 by now.
  const int tenth = std::min(9, static_cast<int>(std::floor((v - whole) * 10 + 0.5)));
  return QString::asprintf("%03d.%d", static_cast<int>(whole), tenth);
}

void Position::registerWithInspector(InspectorSynchronizer* inspector) {
  inspector->addInspector(box_, localizedUiText("Position"), this);
}

void Position::activate() {
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(this, "ContextSwitch", nullptr, [this](const Notification& n) { update(n); });
  center.addObserver(this, "MouseMoved", nullptr, [this](const Notification&) { mouseMoved(); });
  // No switch need come for the view that is already in front, so it is taken up here.
  follow(NestInspector::activeView());
}

void Position::deactivate() {
  NotificationCenter::defaultCenter().removeObserver(this);
  main_ = nullptr;
  doc_ = nullptr;
}

void Position::follow(DocView* view) {
  // Tracking goes off only when the window really changes, and before main_ is overwritten, as
  // nothing else here remembers the old window. main_ is a QPointer, so a window destroyed
  // meanwhile reads as null.
  if (main_ && (!view || main_ != view->window())) setTracking(main_, false);
  doc_ = view;
  main_ = view ? view->window() : nullptr;
  if (main_) setTracking(main_, true);
}

void Position::update(const Notification& notification) {
  DocView* view = viewNamedBy(notification.object);
  if (!view) view = NestInspector::activeView();
  follow(view);
  if (!view) clear();
}

// Makes the next mouseMoved() over a colour with code 0 to 4 see a change and call setTitles(),
// which reads the radio buttons again.
void Position::switchColorSpace() { lastColorSpace_ = -1; }

void Position::clear() {
  // Already blank, so repeated moves with nothing to show cost no label updates.
  if (!lastSucc_) return;
  lastSucc_ = false;
  for (QLabel* field : {cx_, cy_, values_[0], values_[1], values_[2], values_[3], alpha_}) field->setText(QStringLiteral("?"));
  color_->setColor(std::nullopt);
}

void Position::setTitles(int code) {
  hsb_ = false;
  const char* cmyk[4] = {"C:", "M:", "Y:", "K:"};
  const char* rgb[4] = {"R:", "G:", "B:", "html:"};
  const char* hsb[4] = {"H:", "S:", "B:", "html:"};
  const char** titles = rgb;
  if (code == 4) titles = cmyk;
  else if (rgbhsb_->checkedId() != 0) {
    titles = hsb;
    hsb_ = true;
  }
  for (int i = 0; i < 4; ++i) titles_[i]->setText(QString::fromLatin1(titles[i]));
}

void Position::mouseMoved() {
  if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) return;  // frozen
  QPointF point;
  if (!isOpen(doc_) || !doc_->getMouseCoordinates(point)) {
    clear();
    return;
  }
  cx_->setText(QString::asprintf("%.1f", point.x()));
  cy_->setText(QString::asprintf("%.1f", point.y()));
  // Set before the colour lookup: if there is no colour, clear() must not return early, or the
  // coordinates just written would stay.
  lastSucc_ = true;
  const std::optional<Color> colour = doc_->colorAt(point);
  if (!colour) {
    clear();
    return;
  }
  color_->setColor(colour);
  const int code = HVColorSpaceFromNamedSpace(colour->colorSpaceName());
  if (code != lastColorSpace_) {
    clear();
    lastColorSpace_ = code;
    setTitles(code);
  }
  if (code >= 0 && code <= 3) {
    const Color rgb = colour->usingColorSpace(Color::Space::CalibratedRGB);
    const float r = rgb.redComponent(), g = rgb.greenComponent(), b = rgb.blueComponent();
    double shown[3] = {r, g, b};
    if (hsb_) {
      const QColor q = QColor::fromRgbF(r, g, b);
      // QColor gives a grey a hue of -1, shown as 0. Hue is a share of the circle, not degrees:
      // pure green is 1/3 and reads 033.3.
      shown[0] = std::max(0.0f, q.hsvHueF());
      shown[1] = q.hsvSaturationF();
      shown[2] = q.valueF();
    }
    for (int i = 0; i < 3; ++i) values_[i]->setText(percent(shown[i] * 100));
    alpha_->setText(percent(colour->alpha() * 100));
    // Each channel is truncated, not rounded: 0.5 gives 127.501 and so 7f. The 1e-3 keeps a float
    // that lies just under a whole step from dropping to the one below.
    values_[3]->setText(QString::asprintf("#%02x%02x%02x", int(r * 255 + 1e-3), int(g * 255 + 1e-3), int(b * 255 + 1e-3)));
  } else if (code == 4) {
    for (int i = 0; i < 4; ++i) values_[i]->setText(percent(colour->component(i) * 100));
    alpha_->setText(percent(colour->alpha() * 100));
  }
}
