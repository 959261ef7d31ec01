#pragma once
// The grid editor of an action graph. Saved actions dragged in from the
// action manager become steps in the cells of the grid; a control-drag
// connects a step's input (upper half of the target cell: primary, lower
// half: secondary) to another step or to the "Source" strip above the grid,
// or a step to the "Result" strip below it; a shift-click clears a step's
// inputs; dragging a step moves it to another cell or, dropped outside the
// view, removes it; a double click opens the step in the action inspector.
//
// The view is not flipped: every coordinate below is in points from the
// bottom left of the view, y upwards, as the graph's rows count from the
// bottom. Data flows downwards: an input counts only when it comes from the
// source or from a higher row (see usefulActionNumbers).
//
// Every change the user makes is checked against the graph rules first: a
// gesture that would leave an invalid graph (a cycle, too many steps) is
// refused with a beep.
#include "ProcessParameters.h"
#include "kit/NSGeometry.h"
#include "platform/PropertyList.h"

#include <QFont>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ActionEntry;
class QDrag;
class QPainter;

class ProcessActionView : public QWidget {
 public:
  static constexpr int kCellWidth = 60;
  static constexpr int kCellHeight = 50;
  static constexpr int kStripHeight = 20;  // of the view's height, inset by 3 at top and bottom

  // A view of the given size in points; its grid takes as many whole cells
  // as fit between the strips.
  explicit ProcessActionView(QSize frame, QWidget* parent = nullptr);
  ~ProcessActionView() override;

  // --- layout ---
  void retile();
  // 0 or less gives the default counts; the view grows or shrinks by whole cells.
  void setNumRows(int rows, int columns);
  void getNumRows(int* rows, int* columns, NSSize* box) const;
  // Adds n columns (direction bit 0 set) or rows (negative n removes); with
  // bit 1 set on the left or bottom side, moving the steps with the grid.
  void resizeBy(int n, int direction);
  // Moves every step, its inputs and the final step; what leaves the grid is dropped.
  void offsetCoordinatesBy(int columns, int rows);
  int finalActionDataIndex() const { return graph_.finalAction; }
  void setFinalActionDataIndex(int tag) { graph_.finalAction = tag; }
  // The "Mapping" form: step dictionaries under their tags' texts and the
  // two input dictionaries. A nil or malformed value gives an empty graph.
  void setActions(const PlistValue& mapping);
  PlistValue actions() const;
  // The texts of the tags of the steps the final step depends on.
  std::vector<std::string> usefulActionNumbers() const;

  // --- hit testing (view coordinates, y upwards) ---
  int tagForRow(int row, int column) const;
  static void getRow(int* row, int* column, int tag);
  int tagForPoint(NSPoint point) const;
  NSRect boxForTag(int tag) const;
  // The step or source an input of the cell comes from: -2 the source, -1
  // no input (or an input from an empty cell); for -3 the final step.
  int sourceForBox(int tag, bool primary) const;
  bool holdsStep(int tag) const;
  const NSRect& grid() const { return grid_; }
  const NSRect& sourceStrip() const { return source_; }
  const NSRect& destinationStrip() const { return destination_; }
  // A view point from a widget position, and back.
  NSPoint viewPoint(QPointF widget) const;
  QPointF widgetPoint(NSPoint point) const;

  // --- editing ---
  // Connects from's output to an input of `to` (or makes from the final
  // step when `to` is the result); answers NO (after a beep) when the graph
  // would not be valid.
  bool makeConnectionFrom(int from, int to, bool primary);
  void clearSourcesForTag(int tag);
  void replaceReferencesTo(int oldTag, int newTag);

  // The pasteboard types the view takes.
  static std::vector<std::string> types();

  // Runs a drag of a step out of the view and answers its result; QDrag::exec
  // when there is none. A test puts a scripted drag manager here (inline, for
  // tests that load the module rather than link it).
  using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions offered)>;
  void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }

  // The title font (the base font at size 8) and the height of its box.
  static const QFont& titleFont();
  static int fontHeight();

  // --- drawing (ProcessActionView+Drawing.cpp) ---
  // Where a cell shows its icon (the image's bottom left, view coordinates).
  NSPoint compositeOriginForBoxNumber(int tag, QSize image) const;
  static QImage iconForEntry(ActionEntry& entry);

  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The graph as the view edits it: the steps by tag and the two input
  // dictionaries in their "Mapping" form.
  struct Graph {
    std::map<int, std::shared_ptr<ActionEntry>> steps;
    PlistValue inputs;
    int finalAction = -1;
  };
  static PlistValue mappingOf(const Graph& graph);
  static int inputOf(const Graph& graph, int tag, bool primary);
  static std::vector<std::string> usefulOf(const Graph& graph);
  static bool usefulActions(const Graph& graph, std::set<int>& useful, std::set<int>& visiting,
                            std::map<int, bool>& known, int tag);
  static void replaceReferences(Graph& graph, int oldTag, int newTag);
  // Installs the graph when it keeps to the graph rules; a beep and NO otherwise.
  bool commit(Graph graph);

  void pressAt(QMouseEvent* event, bool doubleClick);
  void dragStepAway(int tag, QPointF press);
  void trackConnection(QPointF widget);
  bool canDropAt(int tag) const;
  void updateBox(int tag);

  void drawRect(QPainter& p, const QRectF& dirty) const;
  void drawBoxNumber(QPainter& p, int tag) const;
  void drawTitle(QPainter& p, const std::string& text, const NSRect& cell) const;
  void drawArrowFrom(QPainter& p, int from, int to, bool dragging, bool primary) const;

  Graph graph_;
  std::shared_ptr<ActionEntry> dragRef_;
  bool valid_ = false;
  int currDrag_ = -1;
  int orgRef_ = -1;
  bool iAccepted_ = false;
  NSRect grid_{}, source_{}, destination_{};
  int nRows_ = 0, nCols_ = 0;
  DragRunner dragRunner_;
  bool draggingAway_ = false;  // a step of this view is being dragged

  // The control-drag in progress: its origin, the cell under the pointer
  // and which input the pointer chooses there.
  struct Connecting {
    bool active = false;
    int from = -1;
    int to = -1;
    bool primary = true;
    bool drawn = false;
  } connecting_;
};
