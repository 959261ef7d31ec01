/*
 * Keeps an open image document consistent between its two object trees, its views, its undo
 * history and the job scheduler. A document is filled from a file or a bitmap first and given its
 * view after that; the first view makes it hold a reference to itself, and the closing of the last
 * one lets that go. Adding or removing an object changes the tree first, then tells the views,
 * then posts a notification. Jobs, undo() and redo() post "MayChange" beforehand and redraw or
 * notify once done; the edited flag is saved at job start and put back if the job is reverted.
 */
#include "document/documents/Document.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "document/documents/DocumentEnvironment.h"
#include "document/documents/DocumentJobs.h"
#include "document/documents/DocumentWindowController.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/layers/LayerGroup.h"
#include "document/selections/Marquee.h"
#include "document/selections/MarqueeGroup.h"
#include "kit/MemoryManagement.h"
#include "kit/StringPaths.h"
#include "platform/BitmapImageRep.h"
#include "platform/NotificationCenter.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

namespace {

// fetch_add hands out the value before the increment, so the first document gets stamp 1.
std::atomic<int> nextSerialNumber{1};

// The static inside the function is built on first use, so a maker can be installed even while
// other files' statics are still being initialized.
Document::ViewMaker& viewMaker() {
  static Document::ViewMaker maker;
  return maker;
}

// The application's string table; a missing entry shows its key.
std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

// Trailing slashes go first, so "/a/b.ovdoc/" gives "b.ovdoc". A lone "/" stays as it is, and a
// path without a slash is returned whole.
std::string lastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  return slash == std::string::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1);
}

// The first "%@" of a string-table format replaced by the argument.
std::string formatWith(const std::string& format, const std::string& argument) {
  const auto at = format.find("%@");
  if (at == std::string::npos) return format;
  // The 2 is the length of "%@"; a second placeholder would stay in the text.
  return format.substr(0, at) + argument + format.substr(at + 2);
}

// A dynamic_cast of a null pointer gives null, so these four tests answer false for a null object
// instead of failing.
bool isMarquee(const GroupObject* object) { return dynamic_cast<const Marquee*>(object) != nullptr; }
bool isMarqueeGroup(const GroupObject* object) { return dynamic_cast<const MarqueeGroup*>(object) != nullptr; }
bool isLayer(const GroupObject* object) { return dynamic_cast<const Layer*>(object) != nullptr; }
bool isLayerGroup(const GroupObject* object) { return dynamic_cast<const LayerGroup*>(object) != nullptr; }


// NSUnionRect: an empty rectangle adds nothing.
QRectF unionRect(const QRectF& a, const QRectF& b) {
  // QRectF::united ignores a rectangle only when both its sides are zero. One 0 wide and 5 high at
  // the origin would stretch (100,100,50,50) to (0,0,150,150); here the second comes back
  // unchanged.
  if (a.width() <= 0 || a.height() <= 0) return b;
  if (b.width() <= 0 || b.height() <= 0) return a;
  return a.united(b);
}

}  // namespace

Document::Document()
    : rootLayer_(HVMakeSharedInZone<LayerGroup>(zone())),
      rootMarquee_(HVMakeSharedInZone<MarqueeGroup>(zone())),
      uniqueStamp_(nextSerialNumber.fetch_add(1)),
      undo_(HVMakeSharedInZone<UndoHistory>(zone())),
      opened_(std::chrono::system_clock::now()) {
  // Must come before the localized() calls below, which ask whichever environment is installed at
  // that moment.
  DocumentEnvironment::installUnlessPresent();
  rootLayer_->setAnchor(QPointF(0, 0));
  rootMarquee_->setAnchor(QPointF(0, 0));
  rootLayer_->setName(localized("RootLayer"));
  rootMarquee_->setName(localized("RootMarquee"));
  DocumentJobs::current().createJobListFor(this);
}

Document::~Document() {
  NotificationCenter::defaultCenter().removeObserver(this);
  // A list that still exists is empty: a list with jobs holds its document.
  DocumentJobs::current().destroyJobListFor(this);
  HVRecycleZoneCreatedForObject(zone(), this);
}

// The view is made only after the file has been read, so it opens on a filled document. After a
// failed read the local pointer is the only owner, and the document goes away without having had a
// view.
std::shared_ptr<Document> Document::initFromFile(const std::string& path) {
  auto document = allocWithDedicatedZone<Document>();
  if (!document->setupFromFile(path)) return nullptr;
  document->spawnView();
  return document;
}

std::shared_ptr<Document> Document::initWithBitmap(const std::shared_ptr<OBitmap>& bitmap) {
  auto document = allocWithDedicatedZone<Document>();
  document->setupWithBitmap(bitmap);
  document->spawnView();
  return document;
}

namespace {

std::atomic<int64_t> readCap{0};

}  // namespace

int64_t Document::maxReadBytes() {
  const int64_t cap = readCap.load();
  // A negative value counts as no override too, just like 0.
  return cap > 0 ? cap : BitmapImageRep::kMaxBytes;
}

void Document::setMaxReadBytes(int64_t bytes) { readCap = bytes; }

bool Document::setupFromFile(const std::string& path) {
  // Both guards are locals of the whole method, so they cover the stream, the folder and the plain
  // image route alike.
  const BitmapZoneScope zoneScope(zone());
  // Layers, extra images and pages together: a few megabytes of file must
  // not become gigabytes of document.
  const BitmapImageRep::ReadBudget wholeDocument(maxReadBytes());
  if (lowercasePathExtension(path) == "ovdoc") {
    // With an error code the test does not throw; a path that cannot be examined counts as no
    // folder and goes on to the stream reader.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      // Clean, but neither revertable nor with an original name until saved.
      if (!initializeFromFileWrapper(path)) return false;
      name_ = path;
      return true;
    }
    if (!setupFromArchivedRepresentationInFile(path)) return false;
    name_ = path;
    // The stream reader leaves the name stored in the stream here. The path just opened replaces
    // it, so a file that was moved or renamed goes by its present place.
    originalName_ = path;
    edited_ = false;
    revertable_ = true;
    setDocumentName(path);
    return true;
  }
  const auto images = HVBitmap::imageRepsWithContentsOfFile<OBitmap>(path);
  name_ = path;
  if (images.empty()) return false;
  // Each side takes its own maximum: images of 100x50 and 40x80 give a document size of 100x80,
  // and every layer is centred in that.
  QSizeF size(0, 0);
  for (const auto& image : images)
    size = QSizeF(std::max(size.width(), image->size().width()), std::max(size.height(), image->size().height()));
  GroupObjectList layers;
  for (const auto& image : images) {
    auto layer = Layer::initWithBitmap(image, this);
    // An image that yields no layer is skipped; the others still load.
    if (!layer) continue;
    layer->centerForDocSize(size);
    layers.push_back(std::move(layer));
  }
  addLayers(layers);
  originalName_ = path;
  // A new document starts out edited and adding layers does not alter the flag, so it has to be
  // cleared here.
  edited_ = false;
  revertable_ = true;
  setDocumentName(path);
  return true;
}

void Document::setupWithBitmap(const std::shared_ptr<OBitmap>& bitmap) {
  auto layer = Layer::initWithBitmap(bitmap, this);
  if (layer) {
    addLayer(layer);
    layer->centerForDocSize(bitmap->size());
  }
  originalName_.clear();
}

void Document::post(const std::string& name) const {
  NotificationCenter::defaultCenter().postNotificationName(name, static_cast<const Document*>(this));
}

void Document::setDocumentName(const std::string& name) {
  // Stored before posting, because observers run inside the post and may ask for the name.
  name_ = name;
  post("NewDocName");
}

// Folders play no part: "/a/Beta.ovdoc" sorts after "/b/alpha.ovdoc", and equal file names in
// different folders compare as 0.
int Document::compare(const Document& other) const {
  const QString mine = QString::fromStdString(lastPathComponent(name_));
  const QString theirs = QString::fromStdString(lastPathComponent(other.name_));
  return mine.compare(theirs, Qt::CaseInsensitive);
}

void Document::setViewMaker(ViewMaker maker) { viewMaker() = std::move(maker); }

void Document::spawnViewAtWindow(DocumentWindowController* window) {
  if (const ViewMaker& make = viewMaker()) {
    if (auto view = make(*this)) {
      views_.push_back(view);
      // Taken once, with the first view. Locking the weak pointer gives null rather than throwing
      // when no shared pointer owns the document.
      if (!self_) self_ = weak_from_this().lock();
      if (window)
        view->activateAt(window->cascadeTopLeftFromPoint(QPointF(0, 0)));
      else
        view->activate();
    }
  }
  // Posted even when there is no maker or the maker returned no view.
  post("NewDocument");
}

void Document::viewClosed(DocumentWindowController* view) {
  std::shared_ptr<Document> release;  // first, so it goes last: it may free the document
  auto it = std::find_if(views_.begin(), views_.end(), [view](const auto& v) { return v.get() == view; });
  // A view that is not in the list is ignored, so a second report from the same view does nothing.
  if (it == views_.end()) return;
  const auto keepView = *it;  // alive until this method returns
  views_.erase(it);
  if (!views_.empty()) return;
  if (auto* environment = dynamic_cast<DocumentEnvironment*>(&LayerEnvironment::current()))
    environment->logDocument(*this);
  // Observers still find the trees, names and job list in place; those go only after this post.
  post("DocDied");
  DocumentJobs::current().destroyJobListFor(this);
  notifyMayChange();
  // Moving the reference into the local delays the release until the method returns, after
  // keepView has gone. If somebody else still owns the document it lives on, and a later view
  // makes it hold itself again.
  release = std::move(self_);
}

void Document::close() {
  // Closing the last view may free the document, so the loop must use only this copy and no
  // member.
  const auto views = views_;  // closing removes views from the list
  for (auto v = views.rbegin(); v != views.rend(); ++v) (*v)->close();
}

void Document::activateContext(const Notification& notification) {
  auto it = std::find_if(views_.begin(), views_.end(), [&notification](const auto& v) {
    return static_cast<const void*>(v->window()) == notification.object;
  });
  if (it == views_.end() || it == views_.begin()) return;
  // Copied before the erase, which invalidates the iterator. With views A, B, C and the window of
  // C, the order becomes C, A, B.
  auto view = *it;
  views_.erase(it);
  views_.insert(views_.begin(), std::move(view));
}

void Document::addLayer(const std::shared_ptr<GroupObject>& layer) {
  if (!layer || rootLayer_->containsLayer(layer.get(), true)) return;
  rootLayer_->insertLayer(layer, 0);
  for (const auto& view : views_) view->layerPlus(layer.get());
  // The sender is the layer itself, whereas the "MarqueePlus" and "MarqueeMinus" notices carry the
  // document.
  NotificationCenter::defaultCenter().postNotificationName("LayerPlus", layer.get());
}

void Document::addLayers(const GroupObjectList& layers) {
  for (const auto& layer : layers) addLayer(layer);
}

void Document::removeLayer(const std::shared_ptr<GroupObject>& layer) {
  if (!layer) return;
  // There is no membership test as in addLayer: views and observers are told in any case. The
  // object is used after the tree has dropped it, so the caller must pass a reference of its own.
  rootLayer_->removeLayer(layer.get(), true);
  for (const auto& view : views_) view->layerMinus(layer.get());
  NotificationCenter::defaultCenter().postNotificationName("LayerMinus", layer.get());
}

void Document::addMarquee(const std::shared_ptr<GroupObject>& marquee, bool active) {
  if (!marquee || rootMarquee_->containsLayer(marquee.get(), true)) return;
  rootMarquee_->insertLayer(marquee, 0);
  if (active)
    for (const auto& view : views_) view->marqueePlus(marquee.get());
  post("MarqueePlus");
}

void Document::removeMarquee(const std::shared_ptr<GroupObject>& marquee) {
  if (!marquee) return;
  rootMarquee_->removeLayer(marquee.get(), true);
  for (const auto& view : views_) view->marqueeMinus(marquee.get());
  post("MarqueeMinus");
}

// An object that is neither a Marquee nor a Layer is passed over silently, groups included;
// autoAddLayer is the way to add those.
void Document::addGroupObject(const std::shared_ptr<GroupObject>& object) {
  if (isMarquee(object.get()))
    addMarquee(object);
  else if (isLayer(object.get()))
    addLayer(object);
}

void Document::removeGroupObject(const std::shared_ptr<GroupObject>& object) {
  if (isMarquee(object.get()) || isMarqueeGroup(object.get()))
    removeMarquee(object);
  else if (isLayer(object.get()) || isLayerGroup(object.get()))
    removeLayer(object);
}

void Document::autoAddLayer(const std::shared_ptr<GroupObject>& object) {
  if (isMarquee(object.get()) || isMarqueeGroup(object.get()))
    addMarquee(object);
  else
    addLayer(object);
}

void Document::autoRemoveLayer(const std::shared_ptr<GroupObject>& object) {
  if (isMarquee(object.get()) || isMarqueeGroup(object.get()))
    removeMarquee(object);
  else
    removeLayer(object);
}

GroupObjectList Document::layerList() const { return rootLayer_->deepLayers(); }

GroupObjectList Document::marqueeList() const { return rootMarquee_->deepLayers(); }

std::vector<std::shared_ptr<Layer>> Document::pureLayerSet() const {
  std::vector<std::shared_ptr<Layer>> layers;
  for (const auto& object : layerList())
    if (auto layer = std::dynamic_pointer_cast<Layer>(object)) layers.push_back(std::move(layer));
  return layers;
}

QRectF Document::boundingBox() const { return unionRect(rootMarquee_->boundingBox(), rootLayer_->boundingBox()); }

QRectF Document::layerBoundingBox() const { return rootLayer_->boundingBox(); }

void Document::clearEdited() {
  edited_ = false;
  for (const auto& view : views_) view->clearEdited();
}

void Document::touch() {
  edited_ = true;
  for (const auto& view : views_) view->clearEdited();
}

void Document::displayAll() {
  for (const auto& view : views_) view->displayView();
}

void Document::displayAllRect(const QRectF& rect) {
  if (rect.width() == 0 && rect.height() == 0) return;
  for (const auto& view : views_) {
    view->displayRect(rect);
    view->flushWindow();
  }
}

void Document::displayScanLinesFrom(int first, int last, Layer* layer) {
  if (!layer || !layer->bitmap()) return;
  // Both ends are included, hence the + 1: rows 10 to 19 make a rectangle at y 10 with height 10,
  // as wide as the bitmap. The layer's transform then turns it into the document area to redraw.
  const QRectF rows(0, first, layer->bitmap()->pixelsWide(), last - first + 1);
  displayAllRect(layer->transform().transformRectangle(rows));
}

void Document::reflectChangedLayout() {
  for (const auto& view : views_) view->autosizeCanvas();
}

void Document::recache() {
  for (const auto& layer : pureLayerSet()) layer->recache();
}

void Document::notifyMayChange() { post("MayChange"); }

void Document::notifyDidChangeCleanly(bool clean) {
  edited_ = true;
  // A clean change skips the full redraw, but still marks the document edited and posts
  // "DidChange".
  if (!clean) displayAll();
  post("DidChange");
}

void Document::notifyDidChange() {
  notifyDidChangeCleanly(false);
  touch();
}

void Document::notifyDidRearrange() {
  displayAll();
  touch();
  post("FullInspectorUpdate");
  post("DidRearrange");
}

bool Document::isIdle() const { return !DocumentJobs::current().isOwnerBusy(this); }

void Document::addJob(const std::shared_ptr<Engine>& engine) {
  if (!engine) return;
  ++actionsRun_;
  DocumentJobs& jobs = DocumentJobs::current();
  // An engine that already belongs to a document keeps it.
  if (!jobs.engineDocument(*engine)) jobs.setEngineDocument(*engine, this);
  // Asked before the job is queued, since afterwards the document would count as busy; a job added
  // to a busy document posts nothing.
  if (isIdle()) post("DocumentBusy");
  jobs.addJob(engine, this);
}

void Document::jobWillStart(Engine*) {
  // Saved before observers of "MayChange" run. There is one slot for the flag, so a second job
  // must not start on this document before jobEnded has been called for the first.
  editedBeforeJob_ = edited_;
  notifyMayChange();
}

void Document::jobEnded(Engine* engine) {
  const DocumentJobs& jobs = DocumentJobs::current();
  if (engine && jobs.engineWasReverted(*engine)) {
    // The stopped job took back what it wrote: the document is as it was,
    // edited flag included; the views still redraw what they showed meanwhile.
    edited_ = editedBeforeJob_;
    if (!jobs.engineIsClean(*engine)) displayAll();
    post("DidChange");
  } else {
    // Without an engine the change counts as not clean, so the views are redrawn in full.
    notifyDidChangeCleanly(engine && jobs.engineIsClean(*engine));
  }
  if (isIdle()) post("DocumentIdle");
}

void Document::stopAllJobs() {
  DocumentJobs::current().stopAllJobsForOwner(this);
  if (isIdle()) post("DocumentIdle");
}

bool Document::canUndo() const { return undo_->canUndo(); }

bool Document::canRedo() const { return undo_->canRedo(); }

void Document::undo() {
  for (const auto& view : views_) view->purgePersistentBrush();
  notifyMayChange();
  undo_->performUndo();
  // The step may have changed the layers' content, so their caches are rebuilt before afterUndo
  // draws the views.
  recache();
  afterUndo();
}

void Document::redo() {
  for (const auto& view : views_) view->purgePersistentBrush();
  notifyMayChange();
  undo_->performRedo();
  recache();
  afterUndo();
}

// Runs the history step alone: no "MayChange", no recaching and no redraw, so a caller that needs
// these must do them itself.
void Document::quietUndo() { undo_->performUndo(); }

void Document::quietRedo() { undo_->performRedo(); }

void Document::afterUndo() {
  for (const auto& view : views_) view->displayView();
  post("FullInspectorUpdate");
}

void Document::groupObjectPlus(GroupObject* object) {
  const bool selection = isMarquee(object) || isMarqueeGroup(object);
  for (const auto& view : views_) selection ? view->marqueePlus(object) : view->layerPlus(object);
}

void Document::groupObjectMinus(GroupObject* object) {
  const bool selection = isMarquee(object) || isMarqueeGroup(object);
  for (const auto& view : views_) selection ? view->marqueeMinus(object) : view->layerMinus(object);
}

void Document::closeForRevert() {
  if (edited_) {
    const int answer = DocumentJobs::current().runAlertPanel(
        localized("REVERT1"), formatWith(localized("REVERT2"), lastPathComponent(name_)), localized("REVERT3"),
        localized("Cancel"), "");
    // Every answer but 1 keeps the document open, including the -2 that DocumentJobs gives when no
    // panel is available.
    if (answer != 1) return;
  }
  // Cleared before closing, so the views close as those of an unedited document.
  clearEdited();
  close();
}
