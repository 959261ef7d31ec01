/*
 * Builds five pages of preference controls, fills them from the user defaults and, when applied,
 * stores their state and pushes much of it into class-wide flags of the windows, views and
 * selections. For switches, radio groups, fields and popups one key string serves as object name,
 * lookup name and stored default, so it must be the same in all three places. The controls have to
 * be filled before they are applied, or their starting values would replace the stored ones.
 * Without a widget application there are no controls, and filling or applying returns at once.
 */
#include "app/shell/DocPrefs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

#include <algorithm>

#include "app/shell/Orvella3Hooks.h"
#include "app/shell/PreferencesDefaults.h"
#include "document/layers/LayerEnvironment.h"
#include "document/selections/Marquee.h"
#include "kit/HVColor.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "raster/RasterSettings.h"
#include "ui/inspectors/GroupObjectInspector.h"
#include "ui/widgets/HVColorWell.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"

namespace {

// Also used as a button id in the ruler unit group, so it must stay within that group's 0 to 3.
constexpr int kInitialRulerUnit = 2;  // points, until the pane stores its choice

std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

// Runs during static initialisation but stores only a function; the instance and its widgets are
// made when the hook is first called.
const bool kRegistered = [] {
  Orvella3Hooks::shared().docPrefs = [] { return static_cast<PreferencesClient*>(&DocPrefs::sharedInstance()); };
  return true;
}();

QCheckBox* addSwitch(QVBoxLayout* layout, QWidget* page, const char* key, const QString& title, bool initial) {
  auto* box = new QCheckBox(title, page);
  box->setObjectName(key);
  box->setChecked(initial);
  layout->addWidget(box);
  return box;
}

// Radio buttons whose ids are the tags; the first given is selected.
QButtonGroup* addMatrix(QFormLayout* form, QWidget* page, const char* key, const QString& title,
                        const std::vector<QString>& cells) {
  auto* group = new QButtonGroup(page);
  group->setObjectName(key);
  auto* row = new QHBoxLayout;
  for (size_t i = 0; i < cells.size(); ++i) {
    auto* button = new QRadioButton(cells[i], page);
    button->setObjectName(QString::fromLatin1(key) + QString::number(i));
    // The id is the cell's place in the list, and that number is what gets stored. Putting a new
    // cell before "Points", for instance, would make a stored 2 mean another unit. Without an
    // explicit id Qt would hand out negative ones.
    group->addButton(button, int(i));
    row->addWidget(button);
    if (i == 0) button->setChecked(true);
  }
  row->addStretch(1);
  form->addRow(title, row);
  return group;
}

QLineEdit* addIntField(QFormLayout* form, QWidget* page, const char* key, const QString& title, int initial) {
  auto* field = new QLineEdit(QString::number(initial), page);
  field->setObjectName(key);
  // Typing is held to 0 through 1048576, but the field can still be left empty, and text set by
  // the program is not checked.
  field->setValidator(new QIntValidator(0, 1 << 20, field));
  field->setMaximumWidth(80);
  form->addRow(title, field);
  return field;
}

QComboBox* addPopup(QFormLayout* form, QWidget* page, const char* key, const QString& title, const QStringList& items) {
  auto* popup = new QComboBox(page);
  popup->setObjectName(key);
  popup->addItems(items);
  popup->setProperty("tag", 0);  // the item used until a choice is stored
  form->addRow(title, popup);
  return popup;
}

// In bytes, or 0 when the system gives no figure, as sysconf() then returns -1. The page count is
// widened before multiplying so that a 32-bit long cannot overflow: 4194304 pages of 4096 bytes
// give 17179869184, shown as 16384 MB after the shift by 20.
int64_t physicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0 ? int64_t(pages) * size : 0;
}

}  // namespace

// The constructor builds the pages once, so the first call has to come after the QApplication is
// made; otherwise the pages stay null for the life of the process.
DocPrefs& DocPrefs::sharedInstance() {
  static DocPrefs* prefs = new DocPrefs;  // lives as long as the process
  return *prefs;
}

DocPrefs::DocPrefs() { loadInterface(); }

int DocPrefs::minUndoLevels() const { return rastersettings::minUndoLevels(); }

int DocPrefs::maxUndoLevels() const { return rastersettings::maxUndoLevels(); }

// The field allows up to 1048576 megabytes, far more bytes than an int holds, hence the 64-bit
// result.
int64_t DocPrefs::maxUndoMemory() const { return rastersettings::maxUndoMemory(); }

int DocPrefs::bitmapAccess() const { return rastersettings::bitmapAccess(); }

int DocPrefs::resampling() const { return rastersettings::resampling(); }

int DocPrefs::defaultMeasurementUnit() const {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // Asking for the key first keeps a stored 0, inches, apart from no stored choice, which gives
  // points.
  return defaults.hasKey("rulerUnit") ? defaults.integerForKey("rulerUnit") : kInitialRulerUnit;
}

bool DocPrefs::rightMouseDrags() const { return UserDefaults::standardUserDefaults().integerForKey("rightMouse") != 0; }

// The five pages; the controls start at the values used until the user
// stores a choice.
void DocPrefs::loadInterface() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  auto page = [](const char* name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
  };

  imageBox_ = page("DocPrefs");
  {
    auto* column = new QVBoxLayout(imageBox_);
    auto* form = new QFormLayout;
    auto* colours = new QHBoxLayout;
    color1_ = new HVColorWell(imageBox_, Color::calibratedWhite(1.0f, 1.0f));
    color1_->setObjectName("color1");
    color2_ = new HVColorWell(imageBox_, Color::calibratedWhite(0.8f, 1.0f));
    color2_->setObjectName("color2");
    colours->addWidget(color1_);
    colours->addWidget(color2_);
    colours->addStretch(1);
    form->addRow(QObject::tr("Canvas colors:"), colours);
    unitMatrix_ = addMatrix(form, imageBox_, "rulerUnit", QObject::tr("Ruler unit:"),
                            {QObject::tr("Inches"), QObject::tr("Centimeters"), QObject::tr("Points"), QObject::tr("Picas")});
    // The group is exclusive, so this also clears "Inches", which addMatrix() had selected as the
    // first cell.
    unitMatrix_->button(kInitialRulerUnit)->setChecked(true);
    displayOrigin_ = addMatrix(form, imageBox_, "displayOrigin", QObject::tr("Positions of:"),
                               {QObject::tr("Object centre"), QObject::tr("Lower-left corner")});
    column->addLayout(form);
    rulers_ = addSwitch(column, imageBox_, "showRulers", QObject::tr("Show rulers in new windows"), true);
    dynamic_ = addSwitch(column, imageBox_, "dynScrollers", QObject::tr("Scroll live"), true);
    interpolateDisplay_ = addSwitch(column, imageBox_, "interpolateDisplay", QObject::tr("Smooth display of new windows"), false);
    hide_ = addSwitch(column, imageBox_, "hideOnDeact", QObject::tr("Hide windows when another application is active"), false);
    column->addStretch(1);
  }

  undoBox_ = page("UndoPrefs");
  {
    auto* form = new QFormLayout(undoBox_);
    // The starting numbers 1, 20 and 256 are written out here, while the getters ask
    // rastersettings. If the values used without a stored choice change there, these must follow.
    minUndo_ = addIntField(form, undoBox_, "minUndo", QObject::tr("Always keep steps:"), 1);
    maxUndo_ = addIntField(form, undoBox_, "maxUndo", QObject::tr("Keep at most steps:"), 20);
    maxUndoMem_ = addIntField(form, undoBox_, "maxUndoMem", QObject::tr("Undo memory (MB):"), 256);
    memory_ = new QLabel(undoBox_);
    memory_->setObjectName("memory");
    const std::string format = localized("PHYSRAM");
    const long long megabytes = physicalMemory() >> 20;
    // The text table's format when it takes exactly one number, else our own.
    const bool usable = format.find("%d") != std::string::npos && std::count(format.begin(), format.end(), '%') == 1;
    // The format goes to a printf-style call with one int, so it may hold a single % and that one
    // must begin %d. "%d MB" passes; "%ld MB" has no %d and "%d MB, 100%" has two percent signs,
    // so both fall back to our own text.
    memory_->setText(usable ? QString::asprintf(format.c_str(), int(megabytes))
                            : QObject::tr("Physical memory: %1 MB").arg(megabytes));
    form->addRow(memory_);
  }

  layer_ = page("LayerPrefs");
  {
    auto* column = new QVBoxLayout(layer_);
    auto* form = new QFormLayout;
    outlineMode_ = addMatrix(form, layer_, "outlineMode", QObject::tr("Layer outlines:"),
                             {QObject::tr("None"), QObject::tr("Selected"), QObject::tr("All")});
    column->addLayout(form);
    obviousMode_ = addSwitch(column, layer_, "obviousMode", QObject::tr("Show the main layer obviously"), false);
    bitmapAnts_ = addSwitch(column, layer_, "bitmapAnts", QObject::tr("Animate the outlines of traced selections"), false);
    column->addStretch(1);
  }

  draggingBox_ = page("DragPrefs");
  {
    auto* column = new QVBoxLayout(draggingBox_);
    auto* form = new QFormLayout;
    rightMouse_ = addMatrix(form, draggingBox_, "rightMouse", QObject::tr("Right button:"),
                            {QObject::tr("Layer menu"), QObject::tr("Drags as the arrow")});
    column->addLayout(form);
    dragReplaces_ = addSwitch(column, draggingBox_, "dragReplaces", QObject::tr("A new selection replaces the others"), true);
    dragTransparent_ = addSwitch(column, draggingBox_, "dragTransparent", QObject::tr("Fade layers while dragging"), false);
    toolSync_ = addSwitch(column, draggingBox_, "toolSync", QObject::tr("One tool for all windows"), true);
    column->addStretch(1);
  }

  bitmapBox_ = page("BitPrefs");
  {
    auto* form = new QFormLayout(bitmapBox_);
    bWrap_ = addPopup(form, bitmapBox_, "bWrap", QObject::tr("Outside the image:"),
                      {QObject::tr("Transparent"), QObject::tr("Repeat the edge"), QObject::tr("Tile")});
    // An item's position is its number in the settings, from 0 for Box to 6 for Lanczos 3, so new
    // filters belong at the end.
    resampling_ = addPopup(form, bitmapBox_, "resampling", QObject::tr("Resampling:"),
                           {QObject::tr("Box"), QObject::tr("Tent"), QObject::tr("Gauss"), QObject::tr("Cubic"),
                            QObject::tr("Catmull-Rom"), QObject::tr("Lanczos 2"), QObject::tr("Lanczos 3")});
  }
}

QWidget* DocPrefs::page(int index) const {
  const QPointer<QWidget> pages[] = {imageBox_, undoBox_, layer_, draggingBox_, bitmapBox_};
  // The 5 is the array's length and has to change with it; an index outside 0 to 4 gives null.
  return index >= 0 && index < 5 ? pages[index].data() : nullptr;
}

QCheckBox* DocPrefs::switchNamed(const char* key) const {
  // Only these three pages hold switches. One added to the undo or bitmap page would not be found
  // until its page is listed here.
  for (QWidget* p : {page(0), page(2), page(3)})
    if (p)
      if (auto* box = p->findChild<QCheckBox*>(key)) return box;
  return nullptr;
}

QButtonGroup* DocPrefs::matrixNamed(const char* key) const {
  // Goes through the members, not the page's children, so a new group must be added to this list;
  // the two lookups below work the same way.
  for (QButtonGroup* g : {unitMatrix_, displayOrigin_, rightMouse_, outlineMode_})
    if (g && g->objectName() == key) return g;
  return nullptr;
}

QLineEdit* DocPrefs::fieldNamed(const char* key) const {
  for (QLineEdit* f : {minUndo_, maxUndo_, maxUndoMem_})
    if (f && f->objectName() == key) return f;
  return nullptr;
}

QComboBox* DocPrefs::popupNamed(const char* key) const {
  for (QComboBox* p : {bWrap_, resampling_})
    if (p && p->objectName() == key) return p;
  return nullptr;
}

void DocPrefs::registerWithInspector(PreferencesPanel& panel) {
  // Stored values go into the controls first, then the controls are applied. With a stored ruler
  // unit of 0, this order selects "Inches" and registers 0 again; the reverse would register the
  // starting 2 and lose the user's choice.
  revertSettingsInInspector(panel);
  setSettingsFromInspector(panel);
  if (!imageBox_) return;
  panel.addInspector(imageBox_, "DocPrefs", this);
  panel.addInspector(undoBox_, "UndoPrefs", this);
  // The two steps above covered all five pages, so the expert settings take effect even when their
  // pages are not added.
  if (!panel.isExpertMode()) return;
  panel.addInspector(layer_, "LayerPrefs", this);
  panel.addInspector(draggingBox_, "DragPrefs", this);
  panel.addInspector(bitmapBox_, "BitPrefs", this);
}

void DocPrefs::revertSettingsInInspector(PreferencesPanel&) {
  // One test stands for all the controls, because loadInterface() makes every page or none. The
  // class-wide flags are not touched here; they change in setSettingsFromInspector().
  if (!imageBox_) return;
  initTagIn("rulerUnit", *unitMatrix_);
  initTagIn("displayOrigin", *displayOrigin_);
  initTagIn("rightMouse", *rightMouse_);
  initBoolIn("toolSync", *toolSync_);
  initBoolIn("dynScrollers", *dynamic_);
  initBoolIn("hideOnDeact", *hide_);
  initBoolIn("showRulers", *rulers_);
  initBoolIn("bitmapAnts", *bitmapAnts_);
  initBoolIn("obviousMode", *obviousMode_);
  initBoolIn("dragReplaces", *dragReplaces_);
  initBoolIn("dragTransparent", *dragTransparent_);
  initBoolIn("interpolateDisplay", *interpolateDisplay_);
  initTagIn("outlineMode", *outlineMode_);
  // The colours only when stored.
  if (auto text = stringForKey("defCanvasColor-1")) color1_->setColor(colorFromKeyString(*text));
  // With no stored text the well keeps the colour it has, at first the one given in
  // loadInterface().
  if (auto text = stringForKey("defCanvasColor-2")) color2_->setColor(colorFromKeyString(*text));
  initIntIn("minUndo", *minUndo_);
  initIntIn("maxUndo", *maxUndo_);
  initIntIn("maxUndoMem", *maxUndoMem_);
  initPopupIn("bWrap", *bWrap_);
  initPopupIn("resampling", *resampling_);
}

void DocPrefs::setSettingsFromInspector(PreferencesPanel&) {
  if (!imageBox_) return;
  // The register calls return the control's value as they register it, and the setters below take
  // that result, so flag and stored setting agree. Here the result is dropped:
  // defaultMeasurementUnit() reads the setting when asked, as rightMouseDrags() does for
  // "rightMouse".
  registerTagFrom("rulerUnit", *unitMatrix_);
  // The position fields read it when they show an object (0: its centre).
  GroupObjectInspector::setDisplaysAnchor(registerTagFrom("displayOrigin", *displayOrigin_) == 0);
  registerTagFrom("rightMouse", *rightMouse_);
  DocView::setInterpolatesByDefault(registerBoolFrom("interpolateDisplay", *interpolateDisplay_));
  DocView::setHasDynamicScrollers(registerBoolFrom("dynScrollers", *dynamic_));
  BitmapView::setDragReplacesMarquee(registerBoolFrom("dragReplaces", *dragReplaces_));
  BitmapView::setDragTransparent(registerBoolFrom("dragTransparent", *dragTransparent_));
  DocView::setSynchronizesTools(registerBoolFrom("toolSync", *toolSync_));
  DocView::setHidesOnDeactivate(registerBoolFrom("hideOnDeact", *hide_));
  DocView::setObviousMode(registerBoolFrom("obviousMode", *obviousMode_));
  DocView::setOutlineMode(registerTagFrom("outlineMode", *outlineMode_));
  Marquee::setAnimatesBitmapAnts(registerBoolFrom("bitmapAnts", *bitmapAnts_));
  DocView::setDefaultCanvasColors(color1_->color(), color2_->color());
  BitmapScroll::setHasRulersByDefault(registerBoolFrom("showRulers", *rulers_));
  // DocView has been given the colours themselves; these texts are what
  // revertSettingsInInspector() turns back into colours.
  registerString("defCanvasColor-1", keyString(color1_->color()));
  registerString("defCanvasColor-2", keyString(color2_->color()));
  // No setter follows for these five: the getters at the top ask rastersettings for them at each
  // call.
  registerIntFrom("minUndo", *minUndo_);
  registerIntFrom("maxUndo", *maxUndo_);
  registerIntFrom("maxUndoMem", *maxUndoMem_);
  registerPopupFrom("bWrap", *bWrap_);
  registerPopupFrom("resampling", *resampling_);
  // Posted last, so that whoever reads a flag or a setting on this notification finds the new
  // values. The object is the active document, or null when no context is active.
  DocumentQuery* context = LayerEnvironment::current().activeContext();
  NotificationCenter::defaultCenter().postNotificationName("FullInspectorUpdate",
                                                           context ? static_cast<const void*>(context->document()) : nullptr);
}
