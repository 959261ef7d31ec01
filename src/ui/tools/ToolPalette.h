#pragma once
// The tool palette of a document window, and the tool state: the current
// tool is read from the on states of the palette's buttons. It maps between
// the thirteen tool numbers and the buttons, chooses the document cursor,
// shows the brush size (swapped for the crop button while the crop tool is
// current), starts the crop job, and with tool synchronisation makes every
// window take the same tool and brush size.
//
// Tools: 0 rectangle, 1 ellipse, 2 freehand, 3 bezier, 4 text, 5 star
// marquee, 6 fill, 7 brush, 8 arrow, 9 rotate, 10 zoom, 11 crop, 12 hand.
#include <QCursor>
#include <QWidget>

class BrushMatrix;
class ChoiceMatrix;
class DocView;
class QPushButton;
class ToolBarButton;
class ToolEvents;

// What the palette asks of the brush pane; the pane installs itself.
class BrushPane {
 public:
  virtual ~BrushPane() = default;
  virtual int brushWidth() const = 0;
  virtual bool isAirbrushMode() const = 0;
  virtual void resetToResizableBrush() = 0;
};

class ToolPalette : public QWidget {
 public:
  enum Tool { kRectangle = 0, kEllipse, kFreehand, kBezier, kText, kStar, kFill, kBrush, kArrow, kRotate, kZoom, kCrop, kHand };
  static constexpr int kToolCount = 13;
  static constexpr int kWidth = 34;

  // Builds the palette of a view into its scroll view's palette place and
  // chooses the last tool chosen with selectTool (the brush at first).
  static ToolPalette* setupTools(DocView& owner);
  static ToolPalette* forView(const DocView* owner);
  ~ToolPalette() override;

  static void setBrushPane(BrushPane* pane);
  static BrushPane* brushPane();
  static int lastTool();

  DocView* owner() const { return owner_; }
  ToolEvents* events() const { return events_; }
  int selectedTool() const;
  void selectTool(int tool);
  static void selectToolEverywhere(int tool);  // +selectTool:
  void shallowSelectTool(int tool);
  void resetAllTools();
  void toolSelected(ToolBarButton* button);
  void toolFinishedSelecting(ToolBarButton* button);
  void toolChanged();
  void updateButtons();
  QCursor docCursor() const;
  bool areMarqueesHidden() const { return selectedTool() == kCrop; }
  void brushSizeChanged();
  void brushResizedTo(int width);
  static void brushResizedEverywhere(int width);  // +brushResizedTo:
  int brushWidth() const;
  void crop();

  ToolBarButton* marqueeTools() const { return marqueeTools_; }
  ToolBarButton* arrowTools() const { return arrowTools_; }
  ToolBarButton* brushTools() const { return brushTools_; }
  ToolBarButton* fillTool() const { return fillTool_; }
  ToolBarButton* zoomTool() const { return zoomTool_; }
  ToolBarButton* cropTool() const { return cropTool_; }
  ToolBarButton* brushSize() const { return brushSize_; }
  QPushButton* cropButton() const { return cropButton_; }
  ChoiceMatrix* marqueeMatrix() const { return marqueeMatrix_; }
  ChoiceMatrix* arrowMatrix() const { return arrowMatrix_; }
  static BrushMatrix* brushMatrix();

  // The cursors of the tools, made once from the application's images.
  enum CursorKind { kCrossCursor, kPenCursor, kFillCursor, kAirbrushCursor, kZoomCursor, kArrowCursor };
  static const QCursor& cursor(CursorKind kind);

 private:
  explicit ToolPalette(DocView& owner, QWidget* parent);
  void inspectorChangedBrush(const void* sender);
  void showBrushImage(int width);

  DocView* owner_;  // not retained: the view owns the window and so the palette
  ToolEvents* events_ = nullptr;
  ToolBarButton* marqueeTools_ = nullptr;
  ToolBarButton* arrowTools_ = nullptr;
  ToolBarButton* brushTools_ = nullptr;
  ToolBarButton* fillTool_ = nullptr;
  ToolBarButton* zoomTool_ = nullptr;
  ToolBarButton* cropTool_ = nullptr;
  ToolBarButton* brushSize_ = nullptr;
  QPushButton* cropButton_ = nullptr;
  ChoiceMatrix* marqueeMatrix_ = nullptr;
  ChoiceMatrix* arrowMatrix_ = nullptr;
};
