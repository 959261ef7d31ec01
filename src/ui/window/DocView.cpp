// The document view controller: the window, the context queries, the
// visible and selected objects, the main layer and the close question
// (with the categories Private and GlobalFlags).
#include "ui/window/DocView.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "app/shell/Orvella3.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GroupRoot.h"
#include "document/selections/Marquee.h"
#include "document/selections/MarqueeGroup.h"
#include "kit/ModalDialogs.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedColorPanel.h"
#include "raster/HVDisplayBitmap.h"
#include "raster/OBitmap.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DisplayCache.h"
#include "ui/window/DocWindow.h"
#include "ui/tools/ToolEvents.h"
#include "ui/window/RulerView.h"
#include "ui/tools/ToolPalette.h"

namespace {

// A function-local static exists from its first use, whatever the initialization order of other
// files. The pointers do not own: the constructor adds a view, and both windowWillClose() and the
// destructor take it out.
std::vector<DocView*>& allViews() {
  static std::vector<DocView*> views;
  return views;
}

// Shared by the whole process. The constructor reads it to set the check box of a new view.
bool gInterpolatesByDefault = true;
bool gObviousMode = false;
int gOutlineMode = 0;

DocView::Autosaver& autosaver() {
  static DocView::Autosaver saver;
  return saver;
}

// Compares identity, not content. A null object is never found in sets filled through addTo().
bool contains(const GroupObjectList& set, const GroupObject* object) {
  return std::any_of(set.begin(), set.end(), [object](const auto& o) { return o.get() == object; });
}

// Keeps the sets free of nulls and duplicates, so removing an object once is enough.
void addTo(GroupObjectList& set, const std::shared_ptr<GroupObject>& object) {
  if (object && !contains(set, object.get())) set.push_back(object);
}

void addAll(GroupObjectList& set, const GroupObjectList& objects) {
  for (const auto& o : objects) addTo(set, o);
}

void removeFrom(GroupObjectList& set, const GroupObject* object) {
  set.erase(std::remove_if(set.begin(), set.end(), [object](const auto& o) { return o.get() == object; }), set.end());
}

// Keeps the order of the input, which topActiveLayer() and other list-order choices depend on.
template <class T>
GroupObjectList onlyOf(const GroupObjectList& objects) {
  GroupObjectList out;
  for (const auto& o : objects)
    if (dynamic_cast<const T*>(o.get())) out.push_back(o);
  return out;
}

// The shared pointer of an object of the document's trees.
std::shared_ptr<GroupObject> shared(const GroupObject* object) {
  // The object must already be owned by a shared pointer, otherwise shared_from_this() throws. The
  // cast only removes const for that call.
  return object ? const_cast<GroupObject*>(object)->shared_from_this() : nullptr;
}

std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

QString qLocalized(const std::string& key) { return QString::fromStdString(localized(key)); }

void beep() {
  // Without a widget application, as in a run with only a core application, this stays silent.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

// The marching ants advance for the whole process, from the first view on.
// The timer belongs to the application object and goes with it.
void startAntsPhaseTimer() {
  // The QPointer turns null when the application object deletes its timer, so a view made under a
  // later application starts a new one.
  static QPointer<QTimer> timer;
  if (timer) return;
  timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(750);
  QObject::connect(timer, &QTimer::timeout, [] { Marquee::incPhase(); });
  timer->start();
}

// The active context's view redisplays.
void displayActiveContext() {
  DocumentQuery* context = LayerEnvironment::current().activeContext();
  if (auto* view = dynamic_cast<DocView*>(context ? context->viewController() : nullptr)) view->displayView();
}

// While the application runs, every new document opens its windows as
// DocViews (the application itself keeps the windows it closes at quit).
const bool gRegistered = [] {
  // Runs during static initialization, before any application exists. The test for one therefore
  // sits inside the maker and happens each time a document asks for a view.
  Document::setViewMaker([](Document& document) -> std::shared_ptr<DocumentWindowController> {
    if (!Orvella3::application()) return nullptr;
    return std::make_shared<DocView>(&document);
  });
  return true;
}();

}  // namespace

// Replaces the maker registered at start-up with one that needs only a QApplication, not the full
// Orvella3 application.
void DocView::installViewMaker() {
  Document::setViewMaker([](Document& document) -> std::shared_ptr<DocumentWindowController> {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return std::make_shared<DocView>(&document);
  });
}

const std::vector<DocView*>& DocView::views() { return allViews(); }

// The saver is called by windowShouldClose() and reports whether a save was queued. Without one,
// choosing Save beeps and the window stays open.
void DocView::setAutosaver(Autosaver saver) { autosaver() = std::move(saver); }

// The order matters: receiver_ is the context of every connection made in setupWindow(), and the
// lines after it use the widgets created there. The document may be null, which leaves an empty
// canvas and no observers.
DocView::DocView(Document* document) : document_(document) {
  startAntsPhaseTimer();
  receiver_ = std::make_unique<QObject>();
  setupWindow();
  allViews().push_back(this);
  window_->setWindowModified(document_ && document_->isEdited());
  // The toggled connection already exists, so changing the box from its unchecked default runs
  // interpolateChanged() right here.
  interpolate_->setChecked(gInterpolatesByDefault);
  killButton_->setEnabled(false);

  transform_ = HVAffineTransform();
  canvas_ = document_ ? document_->boundingBox() : QRectF();
  if (document_) {
    // All layers and marquees of the document start active.
    activeLayers_ = document_->layerList();
    activeMarq_ = document_->marqueeList();
  }
  observe();
  horRuler_ = scroll_->horizontalRulerView();
  vertRuler_ = scroll_->verticalRulerView();
  // Comes after the active sets and rulers are in place: topActiveLayer() reads the former, and
  // the redisplay inside this call uses the latter when they are visible.
  setToProcessLayer(topActiveLayer());
  ToolPalette::setupTools(*this);
}

DocView::~DocView() {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  center.removeObserver(this);
  // The "ContextSwitch" observers registered in the document's name are not covered by the removal
  // above. They are found by window address, so this has to run while the window is known.
  forgetDocumentSwitch();
  auto& views = allViews();
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
  // The timer is a child of receiver_. Resetting receiver_ first would delete it and leave
  // clearTimer() deleting a dangling pointer.
  clearTimer();
  receiver_.reset();  // no connection reaches the view from here on
  if (window_) {
    window_->enableDisplay(false);
    // The widgets outlive the view in both branches below, so their pointers back to it are
    // cleared first.
    scroll_->setOwner(nullptr);
    view_->setOwner(nullptr);
    if (DocWindow::isReleasing()) {
      window_->hide();
      window_->deleteLater();  // it may be closing right now
    } else {
      window_->hide();  // kept: windows are no longer released at quit
    }
    window_->detachOwner();
  }
}

void DocView::setupWindow() {
  window_ = new DocWindow(this);
  window_->setObjectName("DocWindow");
  scroll_ = new BitmapScroll(window_);
  scroll_->setOwner(this);
  window_->setScroll(scroll_);
  view_ = scroll_->documentView();
  view_->setOwner(this);

  QWidget* bar = window_->controlBar();
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(4, 2, 4, 2);
  zoomPopUp_ = new QComboBox(bar);
  zoomPopUp_->setObjectName("zoomPopUp");
  // Tags are the zoom in thousandths; "Fit" asks to fit the document in the window.
  zoomPopUp_->addItem(qLocalized("ZoomToFit"), -2000);
  // The label uses integer division: tag 125 reads "12%", 1000 reads "100%" and 64000 reads
  // "6400%". The tag keeps the exact value.
  for (int tag : {125, 250, 500, 1000, 2000, 4000, 8000, 16000, 32000, 64000})
    zoomPopUp_->addItem(QString::asprintf("%d%%", tag / 10), tag);
  zoomPopUp_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  interpolate_ = new QCheckBox(qLocalized("SmoothDisplay"), bar);
  interpolate_->setObjectName("interpolate");
  auto* units = new QPushButton(qLocalized("RulerUnits"), bar);
  units->setObjectName("rulerUnits");
  units->setAutoDefault(false);
  killButton_ = new QPushButton(qLocalized("StopJobs"), bar);
  killButton_->setObjectName("killButton");
  killButton_->setAutoDefault(false);
  layout->addWidget(zoomPopUp_);
  layout->addWidget(interpolate_);
  layout->addWidget(units);
  layout->addStretch(1);
  layout->addWidget(killButton_);
  scroll_->setRulerControl(units);
  // A small image must not squeeze the controls below their own width.
  window_->setMinimumWidth(std::max(DocWindow::kMinimumWidth, layout->minimumSize().width()));
  scroll_->tile();

  // activated fires only on a user's choice, while toggled below also fires when code changes the
  // box. With receiver_ as context, all these connections end when it is destroyed.
  QObject::connect(zoomPopUp_, QOverload<int>::of(&QComboBox::activated), receiver_.get(), [this] { zoomChanged(); });
  QObject::connect(interpolate_, &QCheckBox::toggled, receiver_.get(), [this] { interpolateChanged(); });
  QObject::connect(units, &QPushButton::clicked, receiver_.get(), [this] { scroll_->changeUnits(); });
  QObject::connect(killButton_, &QPushButton::clicked, receiver_.get(), [this] { stopActions(); });
  window_->enableDisplay(true);
}

// Each observer is limited to this document, or to this window for context switches, so events of
// other documents do not arrive here.
void DocView::observe() {
  if (!document_) return;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  center.addObserver(this, "DocumentBusy", document_, [this](const Notification&) { docBusy(true); });
  center.addObserver(this, "DocumentIdle", document_, [this](const Notification&) { docBusy(false); });
  center.addObserver(this, "NewDocName", document_, [this](const Notification&) { newName(); });
  // The document is tested again because windowWillClose() clears it while this observer stays
  // registered until the destructor.
  center.addObserver(this, "DidChange", document_, [this](const Notification&) {
    if (window_ && document_) window_->setWindowModified(document_->isEdited());
  });
  center.addObserver(this, "DidRearrange", document_, [this](const Notification&) { didRearrange(); });
  // "ContextSwitch" names the window by its widget or by its context.
  QWidget* window = window_;
  // The second observer below is registered for the document, not the view, so it captures these
  // copies and never touches the view itself.
  Document* document = document_;
  // Remembered separately because forgetDocumentSwitch() must still be able to name the document
  // the observers were registered for.
  switchingDocument_ = document_;
  // With multiple inheritance the widget part and the context part of one window can have
  // different addresses. Senders are matched by address, so both are registered, and
  // forgetDocumentSwitch() must remove the same two.
  for (const void* sender : {static_cast<const void*>(window), static_cast<const void*>(static_cast<DocumentQuery*>(window_))}) {
    center.addObserver(this, "ContextSwitch", sender, [this](const Notification&) {
      // The tool state's part of the switch: the view redisplays with the shared tool.
      if (view_) view_->toolChanged();
    });
    center.addObserver(document_, "ContextSwitch", sender, [document, window](const Notification& n) {
      Notification byWidget = n;
      byWidget.object = window;  // the document knows its views' windows by widget
      document->activateContext(byWidget);
    });
  }
}

// Safe to repeat: the first call clears switchingDocument_, so the destructor's call after
// windowWillClose() does nothing.
void DocView::forgetDocumentSwitch() {
  if (switchingDocument_ && window_) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.removeObserver(switchingDocument_, "ContextSwitch", static_cast<QWidget*>(window_));
    center.removeObserver(switchingDocument_, "ContextSwitch", static_cast<DocumentQuery*>(window_));
  }
  switchingDocument_ = nullptr;
}

void DocView::docBusy(bool busy) {
  killButton_->setEnabled(busy);
  if (!busy && closeAfterSave_)
    // The save job's end runs on: the outcome is known on the next turn.
    QTimer::singleShot(0, receiver_.get(), [this] { finishSavedClose(); });
}

void DocView::newName() {
  if (!document_ || !window_) return;
  const QString name = QString::fromStdString(document_->documentName());
  window_->setWindowFilePath(name);
  // "[*]" is Qt's placeholder for the modified mark; without it setWindowModified() has nowhere to
  // show the state in the title.
  window_->setWindowTitle(QFileInfo(name).fileName() + "[*]");
}

// Queries

QWidget* DocView::window() const { return window_; }

void DocView::notifyMayChange() {
  if (document_) document_->notifyMayChange();
}

void DocView::notifyDidChange() {
  if (document_) document_->notifyDidChange();
}

void DocView::notifyDidRearrange() {
  if (document_) document_->notifyDidRearrange();
}

GroupObjectList DocView::allLayers() const { return document_ ? document_->layerList() : GroupObjectList(); }

GroupObjectList DocView::allTrueLayers() const { return onlyOf<Layer>(allLayers()); }

GroupObjectList DocView::activeTrueLayers() const { return onlyOf<Layer>(activeLayers_); }

GroupObjectList DocView::selectedTrueLayers() const { return onlyOf<Layer>(selLayers_); }

GroupObjectList DocView::allMarquees() const { return document_ ? document_->marqueeList() : GroupObjectList(); }

GroupObjectList DocView::selectedTrueMarquees() const { return onlyOf<Marquee>(selMarq_); }

// Active marquees in the document's list order, not in the order they were activated. Groups are
// left out.
GroupObjectList DocView::toProcessMarquees() const {
  GroupObjectList out;
  for (const auto& o : allMarquees())
    if (dynamic_cast<const Marquee*>(o.get()) && contains(activeMarq_, o.get())) out.push_back(o);
  return out;
}

// processLayer_ is a weak pointer, so a deleted layer expires by itself. The fallback is computed
// on each call and not stored, and it may change with the selection or the active set.
std::shared_ptr<Layer> DocView::toProcessLayer() {
  if (auto layer = processLayer_.lock()) return layer;
  return topActiveLayer();
}

QRectF DocView::boundingBox() const { return document_ ? document_->boundingBox() : QRectF(); }

bool DocView::isIdle() const { return !document_ || document_->isIdle(); }

void DocView::displayAll() {
  if (document_) document_->displayAll();
}

void DocView::displayView() {
  hMarkers_.clear();
  vMarkers_.clear();
  if (view_) view_->setNeedsDisplay(true);
  if (scroll_ && scroll_->rulersVisible()) {
    horRuler_->setMarkers(hMarkers_);
    vertRuler_->setMarkers(vMarkers_);
  }
}

bool DocView::isLayer(const GroupObject* object) {
  return dynamic_cast<const Layer*>(object) || dynamic_cast<const LayerGroup*>(object);
}

// Anything that is not a layer or layer group, null included, goes to the marquee sets. The result
// refers to the member itself, so changes made through it take effect directly.
GroupObjectList& DocView::setFor(const GroupObject* object, bool selection) {
  if (isLayer(object)) return selection ? selLayers_ : activeLayers_;
  return selection ? selMarq_ : activeMarq_;
}

// Three passes from strict to loose. With layers A, B, C, where B and C are active and C is
// selected, the answer is C; with nothing selected it is B; with nothing active it is A. Groups
// never qualify, and a document without layers gives null.
std::shared_ptr<Layer> DocView::topActiveLayer() const {
  // A selected visible layer first, in list order so the choice is defined.
  const GroupObjectList all = allLayers();
  for (const auto& o : all)
    if (dynamic_cast<const Layer*>(o.get()) && contains(selLayers_, o.get()) && contains(activeLayers_, o.get()))
      return std::static_pointer_cast<Layer>(o);
  for (const auto& o : all)
    if (dynamic_cast<const Layer*>(o.get()) && contains(activeLayers_, o.get()))
      return std::static_pointer_cast<Layer>(o);
  for (const auto& o : all)
    if (dynamic_cast<const Layer*>(o.get())) return std::static_pointer_cast<Layer>(o);
  return nullptr;
}

// Null clears the main layer. An object that is not a layer of this document, such as a group,
// leaves it unchanged, but the redisplay and the "LayerSelect" notice still happen.
void DocView::setToProcessLayer(const std::shared_ptr<GroupObject>& object) {
  if (!object)
    processLayer_.reset();
  else if (contains(allTrueLayers(), object.get()))
    processLayer_ = std::static_pointer_cast<Layer>(object);
  displayView();
  NotificationCenter::defaultCenter().postNotificationName("LayerSelect", this);
}

// Replaces the whole selection, layers and marquees alike; null simply clears both.
void DocView::selectLayer(const std::shared_ptr<GroupObject>& object) {
  selLayers_.clear();
  selMarq_.clear();
  if (object) addAll(setFor(object.get(), true), object->deepLayers());
}

// An empty list leaves the selection alone instead of clearing it. The first object replaces the
// old selection and the rest extend it. The list must not be one of this view's own selection
// sets, since selectLayer() clears those first.
void DocView::selectLayers(const GroupObjectList& objects) {
  if (objects.empty()) return;
  selectLayer(objects.front());
  for (size_t i = 1; i < objects.size(); ++i) toggleLayer(objects[i], true);
}

void DocView::toggleLayer(const std::shared_ptr<GroupObject>& object, bool on) {
  if (!object) return;
  GroupObjectList& set = setFor(object.get(), true);
  GroupRoot* parent = object->supergroup();
  if (on)
    addAll(set, object->deepLayers());
  else
    for (const auto& o : object->deepLayers()) removeFrom(set, o.get());
  // Objects at the top level need no further work; the steps below keep a selection inside one
  // parent group.
  if (object->level() == 0 || !parent) return;
  // The selection never spans two parent groups; a partly selected sibling
  // group loses its members.
  const GroupObjectList below = parent->deepSelectedLayersInContext(this);
  set.erase(std::remove_if(set.begin(), set.end(), [&below](const auto& o) { return !contains(below, o.get()); }),
            set.end());
  // Walks from the innermost group outward, so that each group's entry is settled before its own
  // parent is examined. A group is in the selection only while all of it is highlighted.
  for (GroupRoot* group = parent; group; group = group->supergroup()) {
    if (group->areAllHighlightedInContext(this))
      addTo(set, shared(group));
    else
      removeFrom(set, group);
  }
}

// The suspended list is cleared too, otherwise a later activateMarquees() would still hold the
// removed marquees.
void DocView::clearAllMarquees() {
  if (document_) document_->rootMarquee()->empty();
  activeMarq_.clear();
  selMarq_.clear();
  suspendedMarq_.clear();
}

// The first object decides whether the list counts as layers. The main layer is read before the
// active set grows, because its fallback depends on that set. If it is not in the list, the first
// object takes over.
void DocView::makeActive(const GroupObjectList& objects) {
  if (objects.empty()) return;
  const bool layers = isLayer(objects.front().get());
  const std::shared_ptr<Layer> main = layers ? toProcessLayer() : nullptr;
  for (const auto& o : objects) addTo(setFor(o.get(), false), o);
  if (layers && !contains(objects, main.get())) {
    setToProcessLayer(objects.front());
  }
}

// The main layer is read before the removal for the same reason. When it is hidden,
// topActiveLayer() picks a successor, which is the document's first layer if none stays active.
// The list must not be the active set itself, which shrinks during the loop.
void DocView::makeHidden(const GroupObjectList& objects) {
  if (objects.empty()) return;
  const bool layers = isLayer(objects.front().get());
  const std::shared_ptr<Layer> main = layers ? toProcessLayer() : nullptr;
  for (const auto& o : objects) removeFrom(setFor(o.get(), false), o.get());
  if (layers && contains(objects, main.get())) {
    processLayer_.reset();
    setToProcessLayer(topActiveLayer());
  }
}

void DocView::makeExclusive(const GroupObjectList& objects) {
  if (objects.empty()) return;
  const bool layers = isLayer(objects.front().get());
  setFor(objects.front().get(), false).clear();
  makeActive(objects);
  // makeActive() cannot make a group the main layer, so the old one may still be set although it
  // was just hidden. In that case a layer from the new active set is chosen.
  if (layers && !contains(objects, processLayer_.lock().get())) {
    processLayer_.reset();
    setToProcessLayer(topActiveLayer());
  }
}

void DocView::showOthers(const GroupObjectList& objects) {
  if (objects.empty()) return;
  const bool layers = isLayer(objects.front().get());
  // Everything of that kind becomes active first and the given objects are then hidden: with A, B,
  // C and a list of B, the result is A and C.
  setFor(objects.front().get(), false) = layers ? allLayers() : allMarquees();
  makeHidden(objects);
}

// Remembers the active marquees for activateMarquees() and then hides them. The flag records the
// suspension even when there was nothing to remember, which toggleMaskActivation() relies on.
void DocView::deactivateMarquees() {
  suspendedLayer_ = true;
  suspendedMarq_ = activeMarq_;
  makeHidden(GroupObjectList(suspendedMarq_));
  NotificationCenter::defaultCenter().postNotificationName("FullInspectorUpdate", this);
  displayView();
}

void DocView::activateMarquees() {
  const GroupObjectList all = allMarquees();
  // Marquees deleted during the suspension are dropped. Counting down keeps the indexes still to
  // be visited valid after an erase.
  for (size_t i = suspendedMarq_.size(); i-- > 0;)
    if (!contains(all, suspendedMarq_[i].get())) suspendedMarq_.erase(suspendedMarq_.begin() + ptrdiff_t(i));
  suspendedLayer_ = false;
  makeActive(suspendedMarq_);
  suspendedMarq_.clear();
  NotificationCenter::defaultCenter().postNotificationName("FullInspectorUpdate", this);
  displayView();
}

void DocView::toggleMaskActivation() {
  // Any active marquee means suspend. With none active and none remembered, the flag alone
  // alternates: the first call sets it and the next one clears it.
  if (!activeMarq_.empty() || (suspendedMarq_.empty() && !suspendedLayer_))
    deactivateMarquees();
  else
    activateMarquees();
}

void DocView::layerPlus(GroupObject* object) { addTo(activeLayers_, shared(object)); }

void DocView::marqueePlus(GroupObject* object) { addTo(activeMarq_, shared(object)); }

// Only forgets the object. No successor is stored or announced here; toProcessLayer() finds one
// when next asked.
void DocView::layerMinus(GroupObject* object) {
  removeFrom(activeLayers_, object);
  removeFrom(selLayers_, object);
  if (processLayer_.lock().get() == object) processLayer_.reset();
}

void DocView::marqueeMinus(GroupObject* object) {
  removeFrom(activeMarq_, object);
  removeFrom(selMarq_, object);
}

void DocView::setPaperColor(const std::optional<Color>& color) { paperColor_ = color; }

QImage DocView::imageWithSize(QSizeF size) {
  if (!document_) return QImage();
  return DisplayCache(size, document_->rootLayer(), this, true, false, 0).image();
}

std::optional<Color> DocView::colorAt(QPointF point) {
  // The main layer when its box holds the point, else the topmost layer under it.
  std::shared_ptr<Layer> layer = toProcessLayer();
  // The main layer is tested by its bounding box alone, while the others must be active and pass
  // their own hit test.
  if (!layer || !layer->boundingBox().contains(point)) {
    layer.reset();
    for (const auto& o : allLayers()) {
      auto candidate = std::dynamic_pointer_cast<Layer>(o);
      if (candidate && contains(activeLayers_, o.get()) && candidate->isPointInObject(point, zoom_)) {
        layer = candidate;
        break;
      }
    }
  }
  if (!layer || !layer->bitmap()) return std::nullopt;
  // The point is in document coordinates; the inverse of the layer's transform takes it to the
  // bitmap's own.
  const QPointF p = layer->transform().inverseTransform().transformPoint(point);
  return layer->bitmap()->colorAt(p);
}

void DocView::stopActions() {
  if (document_) document_->stopAllJobs();
  // Returns the keyboard focus to the document after a click on the stop button.
  view_->setFocus();
}

void DocView::showColors() {
  QColorDialog& panel = SharedColorPanel::panel();
  panel.show();
  panel.raise();
  view_->setFocus();
}

// The caller's point is written only on success; outside the visible area it keeps its old value.
bool DocView::getMouseCoordinates(QPointF& point) const {
  const QPointF p = view_->convertPointFromView(view_->mapFromGlobal(QCursor::pos()), view_);
  if (!visibleRect().contains(p)) return false;
  point = p;
  return true;
}

// The brush engine lives in the tools; any view ends it.
void DocView::purgePersistentBrush() { ToolEvents::purgePersistentBrush(); }

void DocView::clearEdited() {
  if (window_ && document_) window_->setWindowModified(document_->isEdited());
  // A document that has become clean can also complete a pending close. The work waits for the
  // next turn of the event loop, so the window does not close inside this call.
  if (closeAfterSave_ && document_ && !document_->isEdited())
    QTimer::singleShot(0, receiver_.get(), [this] { finishSavedClose(); });
}

void DocView::flushWindow() {}

void DocView::close() {
  if (window_) window_->close();  // the view may be gone when this returns
}

QPointF DocView::cascadeTopLeftFromPoint(QPointF point) {
  if (!window_) return point;
  // (0, 0) means leave the window where it is. The result is the corner for the next window: one
  // placed at (100, 100) gives (122, 122).
  if (point != QPointF(0, 0)) window_->move(point.toPoint());
  return QPointF(window_->pos()) + QPointF(22, 22);
}

// Window delegate

bool DocView::windowShouldClose() {
  if (terminating) return true;  // the application is quitting: every window closes
  if (!document_) return true;
  // While another view shows the document, closing this one loses nothing, so neither running jobs
  // nor unsaved changes hold it back.
  const bool only = document_->documentViews().size() <= 1;
  if (only && !document_->isIdle()) {
    beep();
    return false;
  }
  if (!(only && window_->isWindowModified())) return true;
  QMessageBox box(window_);
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(qLocalized("DocNotSaved1"));
  box.setText(qLocalized("DocNotSaved2").replace(
      "%@", QFileInfo(QString::fromStdString(document_->documentName())).fileName()));
  QPushButton* save = box.addButton(qLocalized("Save"), QMessageBox::AcceptRole);
  QPushButton* dontSave = box.addButton(qLocalized("DontSave"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(qLocalized("Cancel"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);  // closing the alert never discards the changes
  ModalDialogs::run(box);
  // The dialog runs an event loop, during which the document may have gone.
  if (!document_) return false;
  if (box.clickedButton() == dontSave) {
    document_->clearEdited();
    return true;
  }
  if (box.clickedButton() != save) return false;
  // The window stays until the save has succeeded; a failed or cancelled
  // save leaves window and document as they were. The saver may run the
  // event loop until its job ends: nothing closes the window meanwhile.
  if (!autosaver()) {
    beep();
    return false;
  }
  // Both flags are set before the saver runs, because the end of the job may be reported from
  // inside that call. closeAfterSave_ lets the report schedule a close, and asking_ makes
  // finishSavedClose() wait until the saver has returned.
  closeAfterSave_ = true;
  asking_ = true;
  const bool queued = autosaver()(*document_);
  asking_ = false;
  if (!queued) {
    closeAfterSave_ = false;
    return false;
  }
  // Covers a save that finished during the saver call, whose own attempt was turned away by
  // asking_.
  QTimer::singleShot(0, receiver_.get(), [this] { finishSavedClose(); });
  return false;
}

// Several events may schedule this for one save. The first call that finds the document idle
// clears the flag, and later ones return at once. A document still edited then means the save did
// not succeed, and the window stays.
void DocView::finishSavedClose() {
  if (asking_ || !closeAfterSave_ || !document_) return;
  if (!document_->isIdle()) return;  // the save is still queued: its end decides
  closeAfterSave_ = false;
  if (!document_->isEdited()) close();
}

void DocView::windowWillClose() {
  clearTimer();
  auto& views = allViews();
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
  forgetDocumentSwitch();
  // The member is cleared before the document is told, so anything that calls back into the view
  // finds no document. The local copy is needed for the final call.
  Document* document = document_;
  document_ = nullptr;
  // The document may free this view: nothing of it is used after.
  if (document) document->viewClosed(this);
}

void DocView::windowDidBecomeMain() {
  // The timer also serves as the mark of the main window, which isMain() reads, so a repeated call
  // must not create a second one.
  if (antsTimer_) return;
  antsTimer_ = new QTimer(receiver_.get());
  antsTimer_->setInterval(1000);
  QObject::connect(antsTimer_, &QTimer::timeout, receiver_.get(), [this] { drawMarquees(); });
  antsTimer_->start();
}

void DocView::windowDidResignMain() {
  clearTimer();
  purgePersistentBrush();
}

void DocView::windowWillMiniaturize() {
  const int side = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
  const QImage image = imageWithSize(QSizeF(side, side));
  // Without a document the image is null and the window keeps its current icon.
  if (!image.isNull()) window_->setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

bool DocView::isMain() const { return antsTimer_ != nullptr; }

void DocView::clearTimer() {
  delete antsTimer_;
  // Must be null again: isMain() tests it, and a second clearTimer() then deletes nothing.
  antsTimer_ = nullptr;
}

// DocView(GlobalFlags)

void DocView::setInterpolatesByDefault(bool flag) { gInterpolatesByDefault = flag; }

bool DocView::interpolatesByDefault() { return gInterpolatesByDefault; }

// Applies to the whole process, but only the active context's view is redrawn here;
// setOutlineMode() does the same.
void DocView::setObviousMode(bool flag) {
  gObviousMode = flag;
  displayActiveContext();
}

bool DocView::obviousMode() { return gObviousMode; }

void DocView::setOutlineMode(int mode) {
  gOutlineMode = mode;
  displayActiveContext();
}

int DocView::outlineMode() { return gOutlineMode; }

namespace {
bool gSynchronizesTools = true;
}  // namespace

void DocView::setSynchronizesTools(bool flag) { gSynchronizesTools = flag; }

bool DocView::synchronizesTools() { return gSynchronizesTools; }

void DocView::modifySelectionAccordingToSettings(Marquee& marquee) { ToolEvents::applyMarqueeSettings(marquee); }
