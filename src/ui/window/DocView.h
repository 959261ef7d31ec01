#pragma once
// The controller of one document window. A document may have several
// windows; each has its own DocView, which keeps what belongs to the window
// rather than to the document: the layers and selections shown and selected
// here, the main layer operations work on, the zoom, the canvas and the
// screen image. It builds and owns the window (DocWindow) with its scroll
// view (BitmapScroll), bitmap view (BitmapView), rulers and controls, is the
// window's delegate, and answers the context queries that engines,
// inspectors and tools ask of the active window.
//
// The document owns its views (Document::documentViews); the view does not
// retain its document. Main thread only.
//
// Coordinate spaces: document space (points of the trees, y up), view space
// (zoom × (p − canvas origin), y up from the bitmap view's bottom edge) and
// screen-image space (pixels of the screen image, origin at the visible
// rectangle's origin). Screen points (window placement) are Qt's global
// coordinates, y down.
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/documents/DocumentWindowController.h"
#include "document/layers/LayerContext.h"
#include "document/selections/MarqueeQuery.h"
#include "platform/Color.h"
#include "raster/HVAffineTransform.h"
#include "ui/window/CanvasContext.h"

class BitmapScroll;
class BitmapView;
class DocWindow;
class HVDisplayBitmap;
class OBitmap;
class Pasteboard;
class QCheckBox;
class QComboBox;
class QImage;
class QPainter;
class QPushButton;
class QTimer;
class RulerView;
struct Notification;

// DocumentWindowController comes first so that a DocView, its Context and
// its DocumentQuery share one address (notifications name the view by it).
class DocView : public DocumentWindowController, public LayerContext, public MarqueeQuery, public CanvasContext {
 public:
  // Makes the window with its controls; the document's trees are shown in
  // full, nothing is selected, the main layer is the topmost layer.
  explicit DocView(Document* document);
  ~DocView() override;
  DocView(const DocView&) = delete;
  DocView& operator=(const DocView&) = delete;

  // Makes every new document open its windows as DocViews (the document's
  // view maker), also without the application object (tests); the
  // application has them from its start. Without a widget application no
  // view is made.
  static void installViewMaker();
  // Every live view in creation order.
  static const std::vector<DocView*>& views();

  // --- DocumentQuery / Context ---
  Document* document() const override { return document_; }
  DocumentQuery* viewController() override { return this; }
  const GroupObjectList& selectedLayers() const override { return selLayers_; }
  void notifyMayChange() override;
  void makeActive(const GroupObjectList& objects) override;
  void makeExclusive(const GroupObjectList& objects) override;
  // A mask action's new selection takes the marquee pane's style, as drawn ones do.
  void modifySelectionAccordingToSettings(Marquee& marquee) override;
  std::shared_ptr<Layer> toProcessLayer() override;

  GroupObjectList allLayers() const;
  GroupObjectList allTrueLayers() const;
  const GroupObjectList& activeLayers() const override { return activeLayers_; }
  GroupObjectList activeTrueLayers() const;
  GroupObjectList selectedTrueLayers() const;
  GroupObjectList allMarquees() const;
  const GroupObjectList& activeMarquees() const override { return activeMarq_; }
  const GroupObjectList& selectedMarquees() const override { return selMarq_; }
  GroupObjectList selectedTrueMarquees() const;
  // The visible selections in list order: those an operation works through.
  GroupObjectList toProcessMarquees() const;
  // The object with everything below it becomes the only selection; nil
  // empties both selection sets.
  void selectLayer(const std::shared_ptr<GroupObject>& object);
  void toggleLayer(const std::shared_ptr<GroupObject>& object, bool on);
  void clearAllMarquees();
  void toggleMaskActivation();
  void notifyDidChange();
  void notifyDidRearrange();
  QRectF visibleRect() const override;  // document points
  QRectF boundingBox() const;
  bool isIdle() const;
  void displayAll();
  void displayView() override;
  double currentZoom() const { return zoom_; }
  // The chosen tool; the tool palette sets it (0 until it does).
  int selectedTool() const override { return selectedTool_; }
  void setSelectedTool(int tool) { selectedTool_ = tool; }
  // The crop tool hides the selections.
  bool areMarqueesHidden() const { return selectedTool_ == kCropTool; }

  // --- DocumentWindowController ---
  QWidget* window() const override;
  DocWindow* docWindow() const { return window_; }
  QPointF cascadeTopLeftFromPoint(QPointF point) override;
  void activate() override;
  void activateAt(QPointF topLeft) override;
  void close() override;
  void displayRect(const QRectF& rect) override;
  void flushWindow() override;
  void clearEdited() override;
  void autosizeCanvas() override;
  void purgePersistentBrush() override;
  void layerPlus(GroupObject* object) override;
  void layerMinus(GroupObject* object) override;
  void marqueePlus(GroupObject* object) override;
  void marqueeMinus(GroupObject* object) override;

  // --- the rest of the core ---
  void setPaperColor(const std::optional<Color>& color);
  const std::optional<Color>& paperColor() const { return paperColor_; }
  // Layers and layer groups belong to the layer sets, the rest to the selection sets.
  static bool isLayer(const GroupObject* object);
  std::shared_ptr<Layer> topActiveLayer() const;
  // A layer of this document, or nil; anything else keeps the main layer.
  void setToProcessLayer(const std::shared_ptr<GroupObject>& layer);
  void selectLayers(const GroupObjectList& objects);
  void makeHidden(const GroupObjectList& objects);
  void showOthers(const GroupObjectList& objects);
  void deactivateMarquees();
  void activateMarquees();
  bool isSuspended() const { return suspendedLayer_; }
  // The whole layer tree fitted into the size.
  QImage imageWithSize(QSizeF size);
  // The colour under a document point; nothing when no layer is there.
  std::optional<Color> colorAt(QPointF point);
  void stopActions();
  // The shared colour panel to the front.
  void showColors();
  // The mouse position in document coordinates, when it lies in the visible rectangle.
  bool getMouseCoordinates(QPointF& point) const;
  BitmapView* bitmapView() const { return view_; }
  BitmapScroll* scrollView() const { return scroll_; }
  QPushButton* killButton() const { return killButton_; }
  QComboBox* zoomPopUp() const { return zoomPopUp_; }
  QCheckBox* interpolateSwitch() const { return interpolate_; }
  RulerView* horizontalRuler() const { return horRuler_; }
  RulerView* verticalRuler() const { return vertRuler_; }

  // Window delegate.
  bool windowShouldClose();
  void windowWillClose();
  void windowDidBecomeMain();
  void windowDidResignMain();
  // The miniwindow shows the document at the platform's icon size.
  void windowWillMiniaturize();
  bool isMain() const;
  // How the Save answer of the close question saves: the document
  // manager's autosave, which queues a save of the document (false when it
  // cannot). The window closes only once the document is saved.
  using Autosaver = std::function<bool(Document&)>;
  static void setAutosaver(Autosaver autosaver);

  // --- DocView(GlobalFlags) ---
  static void setInterpolatesByDefault(bool flag);
  static bool interpolatesByDefault();
  static void setObviousMode(bool flag);
  static bool obviousMode();
  static void setOutlineMode(int mode);
  static int outlineMode();
  // A tool chosen in one window applies to all.
  static void setSynchronizesTools(bool flag);
  static bool synchronizesTools();

  // --- DocView(Display): the screen image ---
  static void setDefaultCanvasColors(const std::optional<Color>& color1, const std::optional<Color>& color2);
  void setKeepsCache(bool keep) { keepCache_ = keep; }
  bool keepsCache() const { return keepCache_; }
  // Document space to screen-image space.
  HVAffineTransform displayTransform() const;
  void layerDisplayCallback(Layer& layer) override;
  // The whole drawing of the bitmap view; the rectangle is in view space.
  void drawVisibleLayersRect(QPainter& painter, const QRectF& rect);
  // Document space to the bitmap view's painter coordinates.
  void translateForMarquees(QPainter& painter) const;
  void drawMarqueesLight(QPainter& painter);
  // Redraws only the selection outlines over the last screen image.
  void drawMarquees();
  void resetCache();
  void willChangeFrame() { resetCache(); }
  void interpolateChanged();
  const HVDisplayBitmap* screenImage() const { return displayBitmap_.get(); }

  // --- DocView(Canvas): zoom, canvas and window fitting ---
  static void setDoesAutozoom(bool flag);
  static bool doesAutozoom();
  static void setHasDynamicScrollers(bool flag);
  static bool hasDynamicScrollers();
  static void setHidesOnDeactivate(bool flag);
  static bool hidesOnDeactivate();
  static QPointF cascadePoint();
  // The next window opens centred again, as the first of the run did.
  static void restartCascade();
  void activateAt(QPointF topLeft, double forcedZoom);
  void orderFront();
  QSizeF correctFrameSize(QSizeF size) const;
  QSizeF optimalWindowSizeForForcedZoom(double zoom) const;
  void zoomChanged();
  void zoomToFactor(double factor, bool force);
  void zoomToFactor(double factor, bool force, QPointF center);
  void zoomToSelection(const QRectF& rect);
  void toggleZoom();
  void toggleRulers();
  void fullWindow();
  void setZoomPopupTo(int thousandths);
  QPointF centerPoint() const;
  void scrollToCenter();
  void scrollToCenterAt(double x, double y);
  QSizeF canvasSizeForWindowFrameSize(QSizeF frameSize) const;
  void minimizeCanvasForWindowFrame(const QRectF& frame, bool display);
  void minimizeCanvasAndDisplay(bool display);
  void windowWillSetFrame(const QRectF& frame);
  void didRearrange();
  QRectF canvas() const override { return canvas_; }
  double lastZoom() const { return lastZoom_; }
  QPointF lastCenter() const { return lastCenter_; }
  bool isFirstActivation() const { return firstActivation_; }

  // --- DocView(Drop): dropped, pasted and served things become edits ---
  // Image files the file manager reads plus the native object and parameter files.
  static const std::vector<std::string>& droppableExtensions();
  // Droppable and not the document's own file.
  bool isDroppableFile(const std::string& path) const;
  // Adds (removes) the objects under one undo step and selects them.
  bool snapshotAddedObjects(const GroupObjectList& objects);
  bool removeLayers(const GroupObjectList& objects);
  bool fileDragged(const std::string& path, QPointF at);
  // A new layer centred on the point (HVCenterPoint: the visible centre).
  bool bitmapDragged(std::shared_ptr<OBitmap> bitmap, QPointF at);
  // A new layer from the pasteboard's TIFF or PostScript, where a copied
  // layer was (10 further when copied from this document).
  bool pasteboardDragged(Pasteboard& pasteboard, QPointF at);
  // Objects new to the document, centred on the visible centre or the point.
  bool layersDragged(const GroupObjectList& objects);
  bool layersDragged(const GroupObjectList& objects, QPointF at);
  // Objects dragged from an object list: moved within the document, or
  // taken from the other document.
  bool layersMoved(const GroupObjectList& objects, QPointF at, DocView* from);
  // A parameter dictionary run as a job of the document; NO without an engine.
  bool actionDragged(const std::string& text);
  bool actionFileDragged(const std::string& path);

  static constexpr int kCropTool = 11;

 private:
  void setupWindow();
  void observe();
  const GroupObjectList* setFor(const GroupObject* object, bool selection) const;
  GroupObjectList& setFor(const GroupObject* object, bool selection);
  void finishSavedClose();
  void docBusy(bool busy);
  void newName();
  void clearTimer();
  void forgetDocumentSwitch();

  Document* document_ = nullptr;  // not retained; nil once the window has closed
  Document* switchingDocument_ = nullptr;  // registered for this window's "ContextSwitch"
  std::optional<Color> paperColor_;
  std::weak_ptr<Layer> processLayer_;  // not retained
  GroupObjectList activeLayers_, selLayers_, activeMarq_, selMarq_;
  GroupObjectList suspendedMarq_;
  bool suspendedLayer_ = false;
  bool firstActivation_ = true;
  HVAffineTransform transform_;
  std::shared_ptr<HVDisplayBitmap> displayBitmap_;
  bool keepCache_ = false;
  // The selection timer asked for the outlines alone.
  bool overlayOnly_ = false;
  int selectedTool_ = 0;
  bool closeAfterSave_ = false;
  bool asking_ = false;  // inside the close question's save

  DocWindow* window_ = nullptr;  // owned; freed with the view unless windows stop releasing
  BitmapScroll* scroll_ = nullptr;
  BitmapView* view_ = nullptr;
  QPushButton* killButton_ = nullptr;
  QComboBox* zoomPopUp_ = nullptr;
  QCheckBox* interpolate_ = nullptr;
  RulerView* horRuler_ = nullptr;
  RulerView* vertRuler_ = nullptr;
  std::vector<float> hMarkers_, vMarkers_;
  // Context of the view's Qt connections and timers: they end with it.
  std::unique_ptr<QObject> receiver_;
  QTimer* antsTimer_ = nullptr;  // 1.0 s selection redraw while main

  QPointF lastCenter_;
  QRectF canvas_;
  double lastZoom_ = 2.0;
  double zoom_ = 1.0;
};
