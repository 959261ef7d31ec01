/*
 * Builds the brush pane and turns its controls into the brush that tools ask for. The checked
 * radio button decides type_, which picks the visible view and the source of the brush: the size
 * fields, the pasteboard or the icon matrix. The text fields hold the sizes that are used, and the
 * sliders are kept in step with them. Size changes travel as "BrushResized" notifications, both
 * from this pane and from the tool palettes. Registration restores saved settings and makes this
 * object the current brush source, and quitting writes the settings back.
 */
#include "ui/inspectors/BrushInspector.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/shell/Orvella3.h"
#include "document/layers/LayerEnvironment.h"
#include "document/masks/BitmapBrushShape.h"
#include "document/masks/EllipticBrushShape.h"
#include "document/masks/RectangularBrushShape.h"
#include "kit/HVDefaults.h"
#include "kit/ModalDialogs.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "raster/OBitmap.h"
#include "ui/inspectors/BitmapShapeInspector.h"
#include "ui/inspectors/BrushIconMatrix.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/tools/ToolPalette.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"

namespace {

constexpr int kMaxSize = 100;    // the largest brush of the tool palettes
constexpr int kMaxSmooth = 50;

QString text(const char* key) { return QString::fromStdString(LayerEnvironment::current().localizedString(key)); }

QScrollArea* scrolling(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidget(content);
  scroll->setAlignment(Qt::AlignCenter);
  scroll->setBackgroundRole(QPalette::Button);
  return scroll;
}

}  // namespace

BrushInspector& BrushInspector::sharedInstance() {
  // It is never deleted, so its widgets are not torn down during static destruction, when the
  // application object may be gone. The first call builds widgets and therefore needs a
  // QApplication.
  static BrushInspector* shared = new BrushInspector;  // lives as long as the process
  return *shared;
}

BrushInspector::BrushInspector() {
  buildInterface();
  // The matrix and its preview exist only after buildInterface, which must therefore come first.
  iconMatrix_->initForDirectories({brushFolder()});
  iconMatrix_->pressed1();
  selectKind(kElliptic);
  showDensity();
}

std::string BrushInspector::brushFolder() { return Orvella3::brushPath(); }

void BrushInspector::buildInterface() {
  bigInspector_ = new QWidget;
  bigInspector_->setObjectName(QStringLiteral("BrushInspector"));
  bigInspector_->resize(260, 420);  // the inspector panels' pane area
  auto* layout = new QVBoxLayout(bigInspector_);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);

  auto* title = new QLabel(text("BrushInsp"), bigInspector_);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);

  // The kind of brush.
  brushMode_ = new QButtonGroup(this);
  auto* modes = new QGridLayout;
  modes->setSpacing(2);
  const char* modeKeys[] = {"BrushElliptic", "BrushRectangular", "BrushPasteboard", "BrushFile"};
  for (int kind = 0; kind < 4; ++kind) {
    auto* button = new QRadioButton(text(modeKeys[kind]), bigInspector_);
    // The button's id is its Kind value, so checkedId() can serve directly as type_. The order of
    // modeKeys must match the enum.
    brushMode_->addButton(button, kind);
    modes->addWidget(button, kind / 2, kind % 2);
  }
  layout->addLayout(modes);
  connect(brushMode_, &QButtonGroup::idClicked, this, [this] { changeMode(); });

  // The three alternative views.
  inspector_ = new QStackedWidget(bigInspector_);
  inspector_->setFixedHeight(180);
  brushView_ = new QWidget;
  auto* sizes = new QGridLayout(brushView_);
  sizes->setContentsMargins(0, 4, 0, 4);
  const char* sizeKeys[] = {"BrushWidth", "BrushHeight", "BrushSmooth"};
  // These point at the member variables, so that one loop can create the controls and store them
  // in the right members.
  QLineEdit** fields[] = {&brushWT_, &brushHT_, &brushST_};
  QSlider** sliders[] = {&brushWS_, &brushHS_, &brushSS_};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(text(sizeKeys[i]), brushView_);
    auto* field = new QLineEdit(brushView_);
    auto* slider = new QSlider(Qt::Horizontal, brushView_);
    // Row 2 is the soft edge, which may be 0 and ends at 50; width and height run from 1 to 100.
    const int most = i == 2 ? kMaxSmooth : kMaxSize;
    field->setValidator(new QIntValidator(i == 2 ? 0 : 1, most, field));
    field->setFixedWidth(44);
    field->setAlignment(Qt::AlignRight);
    slider->setRange(i == 2 ? 0 : 1, most);
    // The value is set before the signal is connected. Otherwise setSizeFromSlider would run while
    // the members of later rows are still null.
    slider->setValue(i == 2 ? 0 : 8);
    field->setText(QString::number(slider->value()));
    sizes->addWidget(label, i, 0);
    sizes->addWidget(field, i, 1);
    sizes->addWidget(slider, i, 2);
    connect(slider, &QSlider::valueChanged, this, [this] { setSizeFromSlider(); });
    // With a validator set, editingFinished comes only once the text is acceptable, so half-typed
    // values do not reach the sliders.
    connect(field, &QLineEdit::editingFinished, this, [this] { setSizeFromText(); });
    *fields[i] = field;
    *sliders[i] = slider;
  }
  sizes->setRowStretch(3, 1);
  inspector_->addWidget(brushView_);

  pasteView_ = new QWidget;
  auto* paste = new QVBoxLayout(pasteView_);
  paste->setContentsMargins(0, 0, 0, 0);
  pasteBitmap_ = new BitmapShapeInspector;
  paste->addWidget(scrolling(pasteBitmap_, pasteView_));
  inspector_->addWidget(pasteView_);

  fileView_ = new QWidget;
  auto* files = new QVBoxLayout(fileView_);
  files->setContentsMargins(0, 0, 0, 0);
  files->setSpacing(4);
  iconMatrix_ = new BrushIconMatrix;
  auto* matrixScroll = scrolling(iconMatrix_, fileView_);
  matrixScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The matrix is 6 * 34 = 204 wide, and the 260 pane less its two margins of 8 leaves 244, so it
  // needs no sideways scrolling.
  matrixScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  files->addWidget(matrixScroll, 3);
  fileBitmap_ = new BitmapShapeInspector;
  files->addWidget(scrolling(fileBitmap_, fileView_), 2);
  iconMatrix_->setInspector(fileBitmap_);
  inspector_->addWidget(fileView_);
  layout->addWidget(inspector_);

  // Airbrush and persistence.
  airMode_ = new QCheckBox(text("BrushAirbrush"), bigInspector_);
  connect(airMode_, &QCheckBox::clicked, this, [this] { changeAirbrush(); });
  layout->addWidget(airMode_);
  auto* densityRow = new QHBoxLayout;
  densityRow->addWidget(new QLabel(text("BrushDensity"), bigInspector_));
  density_ = new QSlider(Qt::Horizontal, bigInspector_);
  density_->setRange(0, 100);
  // No signal is connected yet and the label does not exist; the constructor calls showDensity
  // later to fill it in.
  density_->setValue(50);
  densityField_ = new QLabel(bigInspector_);
  densityField_->setFixedWidth(36);
  densityField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(density_, &QSlider::valueChanged, this, [this] { showDensity(); });
  densityRow->addWidget(density_, 1);
  densityRow->addWidget(densityField_);
  layout->addLayout(densityRow);
  persistent_ = new QCheckBox(text("BrushPersistent"), bigInspector_);
  persistent_->setChecked(BitmapView::persistentBrush());  // on until the user says otherwise
  connect(persistent_, &QCheckBox::clicked, this, [this] { persistent(); });
  layout->addWidget(persistent_);
  layout->addStretch(1);
  save_ = new QPushButton(text("BrushSave"), bigInspector_);
  connect(save_, &QPushButton::clicked, this, [this] { saveBrush(); });
  auto* saveRow = new QHBoxLayout;
  saveRow->addStretch(1);
  saveRow->addWidget(save_);
  layout->addLayout(saveRow);
}

void BrushInspector::registerWithInspector(InspectorSynchronizer* inspector) {
  inspector->addInspector(bigInspector_, text("BrushInsp"), this);
  // Registering again must not add a second quit handler or observer, though the settings below
  // are restored each time.
  if (!registered_) {
    registered_ = true;
    if (QCoreApplication* app = QCoreApplication::instance())
      connect(app, &QCoreApplication::aboutToQuit, this, [this] { terminate(); });
    NotificationCenter::defaultCenter().addObserver(this, "BrushResized", nullptr,
                                                    [this](const Notification& n) { brushResized(n); });
  }
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // Tells a missing setting from a stored 0 or false, so controls without a saved value keep what
  // buildInterface gave them.
  auto has = [&](const char* key) { return !defaults.objectForKey(key).isNil(); };
  if (has("BrushInspPane")) {
    // A stored number that matches no button gives null here and leaves the current choice
    // checked.
    if (QAbstractButton* button = modeButton(defaults.integerForKey("BrushInspPane"))) button->setChecked(true);
  }
  const std::pair<const char*, QLineEdit*> sizes[] = {{"BrushW", brushWT_}, {"BrushH", brushHT_}, {"BrushS", brushST_}};
  for (const auto& [key, field] : sizes)
    if (has(key)) field->setText(QString::number(static_cast<int>(defaults.doubleForKey(key))));
  // Adding 0.5 rounds to the nearest step. A stored 0.29 times 100 comes out just below 29 in
  // floating point, and the cast alone would make it 28.
  if (has("BrushD")) density_->setValue(static_cast<int>(defaults.doubleForKey("BrushD") * 100.0 + 0.5));
  if (has("persistentBrush")) persistent_->setChecked(defaults.boolForKey("persistentBrush"));
  // Checking a box from code does not send clicked, so the restored state has to be passed on by
  // hand.
  persistent();
  ToolPalette::setBrushPane(this);
  BrushSource::setCurrent(this);
  // The restored button and field texts take effect only now: the first call updates type_ and the
  // visible view, the second limits the sizes and moves the sliders.
  changeMode();
  setSizeFromText();
}

// The application ends: the controls become the settings.
void BrushInspector::terminate() {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setInteger(type_, "BrushInspPane");
  defaults.setDouble(brushWidth(), "BrushW");
  defaults.setDouble(brushHeight(), "BrushH");
  defaults.setDouble(brushSmooth(), "BrushS");
  defaults.setDouble(densityValue(), "BrushD");
  HVFlushDefaults();
}

QAbstractButton* BrushInspector::modeButton(int kind) const { return brushMode_->button(kind); }

void BrushInspector::selectKind(int kind) {
  // setChecked does not send idClicked, hence the explicit changeMode call.
  if (QAbstractButton* button = modeButton(kind)) button->setChecked(true);
  changeMode();
}

void BrushInspector::changeMode() {
  // checkedId() is -1 when no button is checked, which counts as elliptic.
  type_ = std::max(0, brushMode_->checkedId());
  if (type_ == kBrushFile) {
    iconMatrix_->initForDirectories({brushFolder()});  // lists the files saved since
    iconMatrix_->pressed1();
  }
  inspector_->setCurrentWidget(type_ == kPasteboard ? pasteView_ : type_ == kBrushFile ? fileView_ : brushView_);
  // Only the two sized kinds are described fully by the fields that writeBrushFile stores.
  save_->setEnabled(type_ == kElliptic || type_ == kRectangular);
}

// Sizes

int BrushInspector::brushWidth() const { return brushWT_->text().toInt(); }
int BrushInspector::brushHeight() const { return brushHT_->text().toInt(); }
int BrushInspector::brushSmooth() const { return brushST_->text().toInt(); }

// All three fields are copied, whichever slider moved. Setting text from code does not send
// editingFinished, so this does not lead back into setSizeFromText.
void BrushInspector::setSizeFromSlider() {
  brushWT_->setText(QString::number(brushWS_->value()));
  brushHT_->setText(QString::number(brushHS_->value()));
  brushST_->setText(QString::number(brushSS_->value()));
  NotificationCenter::defaultCenter().postNotificationName("BrushResized", this);
}

void BrushInspector::setSizeFromText() {
  // Without the blockers, the first setValue would run setSizeFromSlider, which would overwrite
  // the height and soft edge fields with old slider values before they are read.
  const QSignalBlocker w(brushWS_), h(brushHS_), s(brushSS_);
  // The slider limits the value: 250 becomes 100, and an empty field, which reads as 0, becomes 1
  // for width and height.
  brushWS_->setValue(brushWidth());
  brushHS_->setValue(brushHeight());
  brushSS_->setValue(brushSmooth());
  // A value the slider cannot show is kept by the field, within the slider's range.
  brushWT_->setText(QString::number(brushWS_->value()));
  brushHT_->setText(QString::number(brushHS_->value()));
  brushST_->setText(QString::number(brushSS_->value()));
  NotificationCenter::defaultCenter().postNotificationName("BrushResized", this);
}

// A size picked in a document window's tool palette.
void BrushInspector::brushResized(const Notification& notification) {
  // A change made by this pane has already been applied to its own controls.
  if (notification.object == this) return;
  for (DocView* view : DocView::views()) {
    // The sender is compared by address only and is used as a view only once it is found among the
    // current views.
    if (static_cast<const void*>(view) != notification.object) continue;
    const ToolPalette* palette = ToolPalette::forView(view);
    if (!palette) return;
    const int width = palette->brushWidth();
    // A palette has a single size, so the brush becomes square. Blocking the sliders keeps this
    // update from being posted again as a change of this pane.
    const QSignalBlocker w(brushWS_), h(brushHS_);
    brushWT_->setText(QString::number(width));
    brushHT_->setText(QString::number(width));
    brushWS_->setValue(width);
    brushHS_->setValue(width);
    return;
  }
}

void BrushInspector::resetToResizableBrush() {
  // The size fields shape only the elliptic and rectangular kinds, so the other two give way to
  // elliptic; a rectangular brush stays as it is.
  if (type_ == kPasteboard || type_ == kBrushFile) selectKind(kElliptic);
}

// Airbrush and persistence

bool BrushInspector::isAirbrushMode() const { return airMode_->isChecked(); }
// Maps the slider's 0 to 100 onto 0.0 to 1.0, so 50 gives 0.5.
double BrushInspector::densityValue() const { return density_->value() / 100.0; }
void BrushInspector::showDensity() { densityField_->setText(QString::number(densityValue(), 'f', 2)); }

void BrushInspector::changeAirbrush() { NotificationCenter::defaultCenter().postNotificationName("ToolChanged", nullptr); }

void BrushInspector::persistent() {
  // This setting is stored at each change, unlike the sizes, density and kind, which wait for
  // terminate.
  UserDefaults::standardUserDefaults().setBool(persistent_->isChecked(), "persistentBrush");
  BitmapView::setPersistentBrush(persistent_->isChecked());
}

// The brush

std::unique_ptr<BrushShape> BrushInspector::brushShape() {
  std::unique_ptr<BrushShape> shape;
  if (type_ == kElliptic || type_ == kRectangular) {
    // Both branches become a pointer to RectangularBrushShape, from which the elliptic shape
    // derives, so the setters below serve both.
    auto sized = type_ == kElliptic ? std::make_unique<EllipticBrushShape>() : std::make_unique<RectangularBrushShape>();
    sized->setWidth(brushWidth());
    sized->setHeight(brushHeight());
    sized->setSmoothstep(brushSmooth());
    shape = std::move(sized);
  } else if (type_ == kPasteboard) {
    // The pasteboard's image, as the pane shows it, not the hidden size fields.
    if (auto bitmap = HVBitmap::imageRepWithPasteboard<OBitmap>(Pasteboard::generalPasteboard()))
      shape = std::make_unique<BitmapBrushShape>(bitmap);
  } else {
    // The matrix reads the file anew and may drop it from its icons if that fails, in which case
    // the shape is null.
    shape = iconMatrix_->brushShape();
  }
  // The density is set only in airbrush mode; otherwise the shape keeps its own defaults.
  if (shape && isAirbrushMode()) {
    shape->setIsAirbrushMode(true);
    shape->setAirbrushDensity(densityValue());
  }
  return shape;
}

// The pasteboard preview

void BrushInspector::update() {
  // Without a usable image the preview gets a null bitmap and shrinks to nothing.
  pasteBitmap_->setBitmap(HVBitmap::imageRepWithPasteboard<OBitmap>(Pasteboard::generalPasteboard()));
}

void BrushInspector::activate() {
  NotificationCenter::defaultCenter().addObserver(this, "NewPasteboard", nullptr, [this](const Notification&) { update(); });
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      // Another application may have changed the pasteboard while this one was in the background.
      if (state == Qt::ApplicationActive) update();
    }, Qt::UniqueConnection);
  update();
}

// The removal names one notification, so the "BrushResized" observer set at registration is not
// asked to go.
void BrushInspector::deactivate() { NotificationCenter::defaultCenter().removeObserver(this, "NewPasteboard", nullptr); }

// Brush files

bool BrushInspector::writeBrushFile(const std::string& path) const {
  // The keys are those that BrushIconMatrix::brushWithParameterFileName looks up, and it parses
  // all four values from text, so the type number is written as a string too.
  PlistValue brush;
  brush.setObjectForKey("BrushSmooth", brushST_->text().toStdString());
  brush.setObjectForKey("BrushWidth", brushWT_->text().toStdString());
  brush.setObjectForKey("BrushHeight", brushHT_->text().toStdString());
  brush.setObjectForKey("BrushType", std::to_string(type_));
  return PropertyList::writeFile(brush, path);
}

void BrushInspector::saveBrush() {
  // The panel is built once and reused, so its signal is connected only once. The folder is
  // created first because the panel opens in it.
  if (!savePanel_) {
    QDir().mkpath(QString::fromStdString(brushFolder()));
    savePanel_ = new QFileDialog(bigInspector_, text("SaveBrush"), QString::fromStdString(brushFolder()));
    savePanel_->setObjectName(QStringLiteral("SaveBrushPanel"));
    savePanel_->setAcceptMode(QFileDialog::AcceptSave);
    savePanel_->setOption(QFileDialog::DontUseNativeDialog);
    savePanel_->setNameFilter(QStringLiteral("*.ovbrush"));
    savePanel_->setDefaultSuffix(QStringLiteral("ovbrush"));
    connect(savePanel_, &QFileDialog::fileSelected, this, [this](const QString& file) {
      std::string path = file.toStdString();
      // A default suffix is added only to names without one, so "round.v2" arrives unchanged and
      // becomes "round.v2.ovbrush". Without the ending, the matrix would not read it as a brush
      // file.
      if (!file.endsWith(QStringLiteral(".ovbrush"))) path += ".ovbrush";
      if (!writeBrushFile(path)) QApplication::beep();
    });
  }
  ModalDialogs::open(*savePanel_);
}
