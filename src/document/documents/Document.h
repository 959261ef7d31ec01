#pragma once
// The editable image document: the object every window, job, save, undo step
// and inspector goes through. It owns the layer tree and the selection tree,
// the undo history, its window controllers, its names and its edit state,
// and it is the owner under which the scheduler keeps its job list. Every
// change is announced on the default notification centre, synchronously.
//
// Main thread only. Make documents with allocWithDedicatedZone<Document>()
// (or the factories below): everything a document creates lives in its zone,
// and the scheduler keeps a document with jobs alive through its shared
// owner. From its first view to the closing of its last one the document
// holds itself.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/HVFileWrapper.h"
#include "platform/Notification.h"
#include "platform/PropertyList.h"

class DocumentWindowController;
class Engine;
class GroupObject;
class Layer;
class LayerGroup;
class MarqueeGroup;
class OBitmap;
class UndoHistory;

using GroupObjectList = std::vector<std::shared_ptr<GroupObject>>;

class Document : public HVFileWrapper, public std::enable_shared_from_this<Document> {
 public:
  using Date = std::chrono::system_clock::time_point;
  using ViewMaker = std::function<std::shared_ptr<DocumentWindowController>(Document&)>;

  // An empty, edited document with its two roots and its job list.
  Document();
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // A document in a zone of its own read from the file, with its first
  // view; nil when the file cannot be read.
  static std::shared_ptr<Document> initFromFile(const std::string& path);
  // The bytes of bitmaps one document may make while it is read: its
  // layers, extra images and pages together, the cap of one bitmap (as the
  // pages of one multi-image file). A test lowers it; 0 restores the cap.
  static int64_t maxReadBytes();
  static void setMaxReadBytes(int64_t bytes);
  // A document of one layer over the bitmap, with its first view.
  static std::shared_ptr<Document> initWithBitmap(const std::shared_ptr<OBitmap>& bitmap);
  // Reads the file by its type; false when it holds no readable image.
  bool setupFromFile(const std::string& path);
  // One layer over the bitmap, centred on the bitmap's size; stays edited.
  void setupWithBitmap(const std::shared_ptr<OBitmap>& bitmap);

  // Names and identity.
  std::string name() const override { return name_; }
  virtual const std::string& documentName() const { return name_; }
  void setDocumentName(const std::string& name);  // posts "NewDocName"
  const std::string& originalName() const { return originalName_; }
  int nextCopyCounter() { return ++copyCounter_; }
  int uniqueStamp() const { return uniqueStamp_; }
  const PlistValue& defaultExportSettings() const { return exportSettings_; }
  void setDefaultExportSettings(const PlistValue& settings) { exportSettings_ = settings; }
  // By the last path components of the names, ignoring case; negative when
  // this document comes first.
  int compare(const Document& other) const;
  virtual bool isVisibleInDocManager() const { return true; }
  int actionsRun() const { return actionsRun_; }
  Date creationTime() const { return opened_; }

  // Views. The windows install the maker that builds a document's view;
  // without one a document gets no view.
  static void setViewMaker(ViewMaker maker);
  void spawnView() { spawnViewAtWindow(nullptr); }
  // A new view, shown cascaded from the given view's window when there is
  // one; posts "NewDocument".
  void spawnViewAtWindow(DocumentWindowController* window);
  // Sent by a view whose window closed.
  void viewClosed(DocumentWindowController* view);
  virtual void close();  // every view, last first
  const std::vector<std::shared_ptr<DocumentWindowController>>& documentViews() const { return views_; }
  // Observer of "ContextSwitch": the view of that window becomes the first.
  void activateContext(const Notification& notification);

  // Object trees.
  const std::shared_ptr<LayerGroup>& rootLayer() const { return rootLayer_; }
  const std::shared_ptr<MarqueeGroup>& rootMarquee() const { return rootMarquee_; }
  void addLayer(const std::shared_ptr<GroupObject>& layer);  // on top; nothing when already in the tree
  void addLayers(const GroupObjectList& layers);             // the last ends on top
  void removeLayer(const std::shared_ptr<GroupObject>& layer);
  // A selection or a selection group, on top; the views are told only of an
  // active one, "MarqueePlus" is posted either way.
  void addMarquee(const std::shared_ptr<GroupObject>& marquee, bool active);
  void addMarquee(const std::shared_ptr<GroupObject>& marquee) { addMarquee(marquee, true); }
  void removeMarquee(const std::shared_ptr<GroupObject>& marquee);
  void addGroupObject(const std::shared_ptr<GroupObject>& object);
  void removeGroupObject(const std::shared_ptr<GroupObject>& object);
  void autoAddLayer(const std::shared_ptr<GroupObject>& object);
  void autoRemoveLayer(const std::shared_ptr<GroupObject>& object);
  // The root first, then every group and object below it in tree order.
  GroupObjectList layerList() const;
  GroupObjectList marqueeList() const;
  // The layers of the layer tree, groups left out, in tree order.
  std::vector<std::shared_ptr<Layer>> pureLayerSet() const;
  QRectF boundingBox() const;  // document points
  QSizeF boundingSize() const { return boundingBox().size(); }
  QRectF layerBoundingBox() const;

  // Edit state, display and notifications.
  bool isEdited() const { return edited_; }
  void clearEdited();
  void touch();
  bool isRevertable() const { return revertable_; }
  void makeRevertable() { revertable_ = true; }
  void displayAll();
  void displayAllRect(const QRectF& rect);
  // Rows first to last (pixel rows of the layer's bitmap, from the bottom).
  void displayScanLinesFrom(int first, int last, Layer* layer);
  void reflectChangedLayout();
  void recache();
  void notifyMayChange();
  virtual void notifyDidChangeCleanly(bool clean);
  void notifyDidChange();
  void notifyDidRearrange();
  void purgeCaches() {}

  // Jobs.
  bool isIdle() const;
  // Posts "DocumentBusy" when idle, then queues the job.
  void addJob(const std::shared_ptr<Engine>& engine);
  void jobWillStart(Engine* engine);
  virtual void jobEnded(Engine* engine);
  // Batch and hidden kinds of document override these; an open document
  // is never launched as a batch and ignores a failed setup.
  virtual void launchBatch() {}
  virtual void setupFailed() {}
  void stopAllJobs();

  // --- Document(UndoHelp) ---
  UndoHistory& undoHistory() { return *undo_; }
  bool canUndo() const;
  bool canRedo() const;
  void undo();
  void redo();
  void quietUndo();
  void quietRedo();
  void afterUndo();
  // Told by object-tree undo: the views only, no notification.
  void groupObjectPlus(GroupObject* object);
  void groupObjectMinus(GroupObject* object);

  // --- Document(Archiving) ---
  // The whole document, undo history included, as one archive stream; the
  // flag is accepted and not used (the bitmaps' TIFF compression is the
  // class-wide archiving setting of OBitmap). Empty when a part cannot be
  // archived.
  std::vector<uint8_t> archivedRepresentationWithCompression(bool compression) const;
  std::vector<uint8_t> archivedRepresentation() const { return archivedRepresentationWithCompression(true); }
  // Writes the stream to the file through a temporary file beside it, so the
  // previous file stays whole until the new one is complete; it becomes
  // "<name>~.ovdoc" with keepBackup, and always when it is the folder form.
  // Any other folder of that name is refused.
  bool writeArchivedRepresentationToFile(const std::string& path, bool compression, bool keepBackup = false) const;
  // Takes name, trees and undo history from a stream; false, and nothing
  // changed, when the stream cannot be read completely.
  bool setupFromArchivedRepresentationInData(const std::vector<uint8_t>& data);
  // The same from a file; on success originalName is the name in the stream.
  bool setupFromArchivedRepresentationInFile(const std::string& path);

  // --- Document(NewDocumentArchiving) ---
  // The folder form: the trees' hierarchies as property lists, a TIFF file
  // per layer, an archive file per selection, no undo history. The folder is
  // written complete under a temporary name beside the target and only then
  // takes its place; a previous version stays beside it as "<name>~.ovdoc".
  // A folder of that name that is not a document of ours is refused, and so
  // is a backup name held by one. The compression flag chooses LZW or no compression for the layer files.
  bool archiveToFileNamed(const std::string& path, bool compressed) const;
  // Reads the folder's trees and extra images and clears the edited flag;
  // false, and nothing changed, when an object file is missing or damaged,
  // or a property list does not read or does not describe a tree.
  bool initializeFromFileWrapper(const std::string& folder);

  // --- Document(Private) ---
  // Asks first when edited; closes the document unless the user cancels.
  void closeForRevert();

 protected:
  void post(const std::string& name) const;

 private:
  // Images of the folder's own that are not object files become layers at
  // the bottom; false when one cannot be read.
  bool addOrphanedLayersAtPath(const std::string& folder);

  std::shared_ptr<LayerGroup> rootLayer_;
  std::shared_ptr<MarqueeGroup> rootMarquee_;
  std::vector<std::shared_ptr<DocumentWindowController>> views_;  // index 0: the most recently active
  std::string name_;
  std::string originalName_;
  int copyCounter_ = 0;
  int uniqueStamp_ = 0;
  PlistValue exportSettings_;
  std::shared_ptr<UndoHistory> undo_;
  bool edited_ = true;
  bool revertable_ = false;
  Date opened_;
  int actionsRun_ = 0;
  bool editedBeforeJob_ = true;  // restored when the running job is stopped
  // The reference the creator handed over, held while the document has views.
  std::shared_ptr<Document> self_;
};
