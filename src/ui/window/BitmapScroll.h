#pragma once
// The scroll view of a document window: the bitmap view as its viewport,
// two rulers, and the tool palette beside the document area. It computes
// frame and content sizes with palette and rulers included, and announces
// scrolling ("DocScrolled", the window as object) unless it is quiet.
//
// The scroll bars are always shown, so the size computations hold for any
// document.
#include <QAbstractScrollArea>
#include <QPointF>
#include <QSizeF>

class BitmapView;
class DocView;
class RulerView;

class BitmapScroll : public QAbstractScrollArea {
 public:
  // Rule thickness of both rulers, and the room each reserves for markers.
  static constexpr double kRuleThickness = 16.0;
  static constexpr double kHorizontalMarkerThickness = 30.0;
  static constexpr double kVerticalMarkerThickness = 15.0;

  // Quiet from creation until the window first opens.
  explicit BitmapScroll(QWidget* parent = nullptr);

  void setOwner(DocView* owner) { owner_ = owner; }
  DocView* owner() const { return owner_; }
  BitmapView* documentView() const { return view_; }
  RulerView* horizontalRulerView() const { return horRuler_; }
  RulerView* verticalRulerView() const { return vertRuler_; }
  // The tool palette's place; its width counts in the size computations.
  QWidget* toolPalette() const { return tools_; }
  // The control that is enabled only while the rulers are visible.
  void setRulerControl(QWidget* control) { ruler_ = control; }

  static void setHasRulersByDefault(bool flag);
  static bool hasRulersByDefault();
  bool rulersVisible() const { return rulersVisible_; }
  void setRulersVisible(bool visible);

  void setQuiet(bool quiet) { quiet_ = quiet; }
  bool isQuiet() const { return quiet_; }
  void setScrollsDynamically(bool flag);

  // Lays out rulers, palette and viewport; the ruler control follows the rulers.
  void tile();
  // Both rulers take the unit of the document preferences.
  void changeUnits();
  // Rulers and viewport follow a scroll; "DocScrolled" unless quiet.
  void reflectScrolledClipView();
  // The rulers show the document position under them anew.
  void updateRulers();
  // The visible rectangle of the bitmap view gets this origin (view space).
  void scrollClipTo(QPointF origin);
  // The scroll bars follow the bitmap view's frame.
  void documentFrameChanged();
  // A frame change: quiet meanwhile; the owner drops its screen image first.
  void setFrame(const QRect& frame);

  // Frame and content sizes with palette and rulers included; each inverts the other.
  QSizeF contentSizeForFrameSize(QSizeF frameSize) const;
  QSizeF frameSizeForContentSize(QSizeF contentSize) const;

 protected:
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  // Width and height of the frame and scroll bars around the viewport.
  QSizeF chrome() const;
  QSizeF rulerExtent() const;

  DocView* owner_ = nullptr;  // not retained
  BitmapView* view_ = nullptr;
  RulerView* horRuler_ = nullptr;
  RulerView* vertRuler_ = nullptr;
  QWidget* corner_ = nullptr;
  QWidget* tools_ = nullptr;
  QWidget* ruler_ = nullptr;
  bool rulersVisible_ = true;
  bool quiet_ = true;
};
