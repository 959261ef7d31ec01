#pragma once
// Where mouse and key input of a document window becomes editing: a left
// press is dispatched on the window's current tool, keys choose tools and
// move the selection, and every tool that follows the mouse goes through the
// one tracking loop. Feedback of a drag (rubber bands, outlines) is drawn in
// an overlay over the bitmap view and erased before the next step.
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/objects/GroupObject.h"
#include "ui/tools/TrackingLoop.h"
#include "ui/window/CoverView.h"

class ActionData;
class BezierMarquee;
class CropFrame;
class BitmapView;
class DocView;
class GroupObject;
class GOUndoEntry;
class Marquee;
class QKeyEvent;
class QLineEdit;
class TextMarquee;
class QMimeData;
class Pasteboard;
class QMouseEvent;

// The overlay the tracking callbacks draw their feedback in.
class FeedbackView : public CoverView {
 public:
  explicit FeedbackView(QWidget* parent = nullptr) : CoverView(parent) {}
  using Drawing = std::function<void(QPainter&)>;
  // Document coordinates; the overlay repaints the area (view coordinates).
  void draw(const QRectF& viewArea, Drawing drawing);
  void clear();
  bool isDrawing() const { return static_cast<bool>(drawing_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Drawing drawing_;
  QRect area_;
};

class ToolEvents : public QObject {
 public:
  ToolEvents(BitmapView& view, QObject* parent);

  // The selection panes' settings for a new selection; a pane installs them.
  static void setMarqueeSettings(std::function<void(Marquee&)> apply);
  static void applyMarqueeSettings(Marquee& marquee);

  BitmapView& view() const { return *view_; }
  DocView* owner() const;
  TrackingState& state() { return state_; }
  FeedbackView* feedback() const { return feedback_; }
  // The tracking source of the next press; the window's Qt events when unset.
  using SourceMaker = std::function<std::unique_ptr<TrackingSource>(QWidget* view, Qt::MouseButton button)>;
  static void setSourceMaker(SourceMaker maker);

  void mouseDown(QMouseEvent* event);
  // The right button: the layer menu, or with the "rightMouse" preference
  // an arrow-tool press.
  void rightMouseDown(QMouseEvent* event);
  void keyDown(QKeyEvent* event);
  // The shared loop over the press; callback once per step.
  QPointF genericEventLoop(const std::function<void()>& callback, QMouseEvent* press, double delay, bool coalesce,
                           const std::function<bool(QPointF)>& leaves = {});
  // Feedback over a document area: cached, then drawn in document coordinates.
  void drawFeedback(const QRectF& documentArea, const std::function<void(QPainter&)>& drawing);

  // Selection tools.
  std::shared_ptr<GOUndoEntry> autoRemoveMarqueesAndAdd(const std::shared_ptr<GroupObject>& marquee, bool shift);
  void newBezier(QMouseEvent* event);
  void newFreehand(QMouseEvent* event);
  void bezierEvent(QMouseEvent* event);
  void newFill(QMouseEvent* event);
  void selectAll();
  // A knob of a highlighted selection (with `bezier`, path knobs of bezier
  // selections only) or layer under the press location.
  bool checkKnobHit(int& knob, std::shared_ptr<GroupObject>& object, bool bezier) const;

  // The colour-range tolerances of the fill pane, (full, zero) per channel.
  struct FillTolerances {
    double hueFull = 0.05, hueZero = 0.15;
    double saturationFull = 0.1, saturationZero = 0.3;
    double brightnessFull = 0.1, brightnessZero = 0.3;
    double alphaFull = 0.1, alphaZero = 0.3;
  };
  static void setFillTolerances(const FillTolerances& tolerances);
  static FillTolerances fillTolerances();

  // Hit tests shared by the tools (document points).
  std::shared_ptr<GroupObject> topLayerUnderMouseAt(QPointF point) const;
  std::shared_ptr<GroupObject> layerUnderMouseAt(QPointF point) const;
  std::shared_ptr<GroupObject> objectUnderMouseAt(QPointF point) const;
  GroupObjectList sortedActiveLayersAtPoint(QPointF point) const;
  // Moves the main layer through the active layers; nothing when the main
  // layer is not among them.
  void cycleMainLayer(int step);

  // Arrow and rotate tools: a bounds knob of a highlighted object resizes
  // (rotates), anything else selects by click and moves by drag.
  void arrowEvent(QMouseEvent* event);
  void objectDragEvent(QMouseEvent* event);
  static void moveObjects(const GroupObjectList& objects, double dx, double dy);
  static void recalcBounds(const GroupObjectList& objects);
  static QRectF unionDisplayRectOfObjects(const GroupObjectList& objects);
  static bool containsLayer(const GroupObjectList& objects);
  void redrawTransformObject(GroupObject& object, const QRectF& rect);
  // The arrow keys: the selected objects of the active window, one undo step.
  void moveSelectionBy(double dx, double dy);
  // A double click opens the pane of the object's kind; the inspector installs it.
  using PaneOpener = std::function<void(const std::shared_ptr<GroupObject>& object)>;
  static void setPaneOpener(PaneOpener opener);

  // Brush tool: paints with the selected action through the brush; with
  // Shift a straight line. One engine can serve several strokes (the
  // persistent brush); purgePersistentBrush ends it, closing its undo step.
  void brush(QMouseEvent* event);
  void line(QMouseEvent* event);
  static void purgePersistentBrush();
  static bool hasActivePersistentBrush();
  // Where the brush finds its action: the active action manager's selection
  // unless set.
  using ActionSource = std::function<std::shared_ptr<ActionData>()>;
  static void setActionSource(ActionSource source);

  // Text tool: the typed string becomes a text selection when editing ends
  // (Return, a click elsewhere, the next text press).
  void newText(QMouseEvent* event);
  void textDidEndEditing();
  QLineEdit* fieldEditor() const { return fe_; }

  // Drops onto the view: the operation offered for a drag (IgnoreAction:
  // none; a colour's generic operation is MoveAction), and the drop itself.
  Qt::DropAction dragOperation(const QMimeData& data, Qt::DropActions offered, const QObject* source) const;
  bool performDrop(const QMimeData& data, Qt::DropAction action, QPointF local);
  // Edit commands of the window; performEditCommand answers NO for other names.
  void copy();
  void cut();
  void paste();
  static bool performEditCommand(DocView* view, const std::string& name);
  // Services from the window: the selected objects as TIFF for a service
  // (NO unless TIFF is asked for), and its answer as a new layer that
  // replaces the selected layers (or at the centre when none is selected).
  bool writeSelectionToPasteboard(Pasteboard& pasteboard, const std::vector<std::string>& types);
  bool readSelectionFromPasteboard(Pasteboard& pasteboard);
  static ToolEvents* forView(const DocView* view);

  // View tools: a zoom click doubles (Alt halves), a zoom drag zooms to the
  // rectangle; the hand scrolls one to one; the crop tool draws or adjusts
  // the view's crop frame.
  void zoom(QMouseEvent* event);
  void hand(QMouseEvent* event);
  void crop(QMouseEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void resizeObject(const std::shared_ptr<Marquee>& marquee, QMouseEvent* event);
  void bezierKnobDrag(const std::shared_ptr<BezierMarquee>& marquee, int knob, QMouseEvent* event);
  void drawOutline(Marquee& marquee);
  void drawResizing(Marquee& marquee);
  void hideAndRedisplay(GroupObject& object);
  // Meta + click: the press, drags and release go to the plug-in panels.
  void customClick(QMouseEvent* event);
  bool dragEvent(QEvent* event);
  void prepareFieldEditorAt(QPointF local);
  void placeFieldEditor();
  void resignFieldEditor();
  void knobDrag(const std::shared_ptr<GroupObject>& object, int knob, QMouseEvent* event);
  bool moveByDrag(QMouseEvent* event, bool selectionChanged);
  // A move that left the view: the objects offered as a drag-and-drop.
  void dragObjectsOut(const GroupObjectList& objects, bool layers);
  void prepareRulerLines(const GroupObjectList& objects);
  void drawRulerLines(const GroupObjectList& objects);
  void resetRulerLines();
  bool makeBrushEngine(const ActionData& data, bool recordInHistory);
  void brushCallback();
  void lineCallback();
  void zoomCallback();
  void dragHandCallback();
  void cropCallback();

  BitmapView* view_;  // not retained: the view owns the window around it
  FeedbackView* feedback_;
  TrackingState state_;
  QPointF anchor_;
  int callbackInt_ = -1;
  bool tracking_ = false;
  QMouseEvent* press_ = nullptr;  // the press on its way to the entry point
  int pressTool_ = -1;  // the tool when that press arrived
  QPointF location2_;  // a second point kept by a tool (the last step of a move)
  // Brush stroke: the area painted since the last redisplay, the area last
  // redisplayed (a line: its rubber band), when that was, airbrush mode, the
  // phase of the line's dashes.
  QRectF callbackRect_, callbackRect2_;
  double lastRedisplay_ = 0;
  bool callbackBool_ = false;
  // Text editing: the editor (owned by the edit view), the selection being
  // written, the press point in view coordinates, the editor's last frame.
  QLineEdit* fe_ = nullptr;
  std::shared_ptr<TextMarquee> inEditText_;
  QPointF editPoint_;
  QRectF lastEditingFrame_;
  std::shared_ptr<CropFrame> cropDrag_;  // the frame a crop drag adjusts
  std::vector<float> hMarks_, vMarks_;  // ruler lines of a move: edges per object, -1 for none
};
