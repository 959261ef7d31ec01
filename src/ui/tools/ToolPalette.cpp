/*
 * Builds the column of tool buttons of a document view and keeps the view, the cursor and the
 * brush size in step with them. A tool choice marks one button and ends in toolChanged, which
 * reads the tool back from the buttons, hands it to the view and posts ToolChanged. Brush widths
 * take a second path through brushResizedTo, and a BrushResized notification makes palettes take
 * the brush pane's width. The last tool, the brush pane, the brush matrix and the cursors are
 * shared by all palettes. setupTools completes a palette: the constructor sets neither its events,
 * its brush matrix nor its tool.
 */
#include "ui/tools/ToolPalette.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "actionmanager/ChoiceMatrix.h"
#include "app/documents/DocMgr.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "engine/core/CropEngineClass.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineData.h"
#include "platform/Bundle.h"
#include "platform/ClassRegistry.h"
#include "platform/NotificationCenter.h"
#include "ui/tools/BrushMatrix.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"
#include "engine/modules/Interface.h"
#include "ui/tools/ToolBarButton.h"
#include "ui/tools/ToolEvents.h"

namespace {

constexpr int kBrushLines = 100;
constexpr int kLargestShownBrush = 50;  // wider brushes show the arrow image
constexpr QSize kButtonSize(30, 30);

// Written by selectTool alone; setupTools starts each new palette with it.
int gLastTool = ToolPalette::kBrush;
// Not owned here and null until a pane is installed, so the methods that call it test it first.
BrushPane* gBrushPane = nullptr;

// Answers a null image when the bundle has no such file; cursors then fall back to a system shape,
// and a missing arrow picture leaves the size button's icon blank.
QImage resourceImage(const char* name) {
  auto path = Bundle::mainBundle().pathForResource(name, "tiff");
  return path ? Interface::imageWithContentsOfFile(*path) : QImage();
}

// The palette's own pictures of the tools, drawn once.
QImage toolPicture(int tool) {
  // The size equals the icon size of the buttons; a number without a case below gives a clear
  // picture.
  QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  switch (tool) {
    case ToolPalette::kRectangle: p.drawRect(QRectF(4, 6, 16, 12)); break;
    case ToolPalette::kEllipse: p.drawEllipse(QRectF(3, 6, 18, 12)); break;
    case ToolPalette::kFreehand: {
      QPainterPath path(QPointF(5, 14));
      path.cubicTo(2, 4, 16, 2, 20, 9);
      path.cubicTo(23, 15, 12, 22, 8, 17);
      p.drawPath(path);
      break;
    }
    case ToolPalette::kBezier: {
      QPainterPath path(QPointF(3, 19));
      path.cubicTo(6, 2, 18, 22, 21, 5);
      p.drawPath(path);
      p.fillRect(QRectF(2, 18, 3, 3), Qt::black);
      p.fillRect(QRectF(20, 4, 3, 3), Qt::black);
      break;
    }
    case ToolPalette::kText: {
      QFont font = p.font();
      font.setPixelSize(16);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, "T");
      break;
    }
    case ToolPalette::kStar: {
      QPolygonF star;
      for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up, alternate between radius 10 and
        // radius 4: point 0 lies at (12, 2.5), and point 1 is an inner corner to its right.
        const double r = i % 2 ? 4.0 : 10.0, a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
      }
      p.drawPolygon(star);
      break;
    }
    case ToolPalette::kFill:
      p.drawPolygon(QPolygonF({QPointF(5, 11), QPointF(12, 4), QPointF(19, 11), QPointF(12, 18)}));
      p.drawLine(QPointF(19, 13), QPointF(20, 20));
      break;
    case ToolPalette::kBrush:
      p.drawLine(QPointF(5, 19), QPointF(18, 5));
      p.setBrush(Qt::black);
      p.drawEllipse(QPointF(5, 19), 2.5, 2.5);
      break;
    case ToolPalette::kArrow:
      p.setBrush(Qt::black);
      p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(7, 19), QPointF(11, 15), QPointF(14, 21), QPointF(16, 20),
                               QPointF(13, 14), QPointF(18, 14)}));
      break;
    case ToolPalette::kRotate:
      // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock: 280 degrees
      // from 30 end at 310 and leave a gap of 80 degrees at the right.
      p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 280 * 16);
      p.setBrush(Qt::black);
      p.drawPolygon(QPolygonF({QPointF(17, 3), QPointF(20, 9), QPointF(14, 9)}));
      break;
    case ToolPalette::kZoom:
      p.drawEllipse(QPointF(10, 10), 6, 6);
      p.setPen(QPen(Qt::black, 3));
      p.drawLine(QPointF(15, 15), QPointF(21, 21));
      break;
    case ToolPalette::kCrop:
      p.drawPolyline(QPolygonF({QPointF(7, 2), QPointF(7, 17), QPointF(22, 17)}));
      p.drawPolyline(QPolygonF({QPointF(2, 7), QPointF(17, 7), QPointF(17, 22)}));
      break;
    case ToolPalette::kHand:
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(6, 9, 12, 12), 3, 3);
      // The outer fingers, i = 0 and 3, begin 2 lower than the middle two, since i % 3 is 0 just
      // for them.
      for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(6 + i * 3, 3 + (i % 3 ? 0 : 2), 3, 8), 1.5, 1.5);
      break;
    default: break;
  }
  return image;
}

// The size button's picture of a cell: the bar at its own size, centred
// in the button's icon (bars wider than the icon are cut at its sides).
QImage sizeButtonPicture(const QImage& cell) {
  QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // A cell 50 wide is drawn from x = (24 - 50) / 2 = -13, so 13 pixels fall away at either side.
  // The temporary painter ends with this statement, before the image is returned.
  QPainter(&image).drawImage(QPoint((24 - cell.width()) / 2, (24 - cell.height()) / 2), cell);
  return image;
}

// The order of the tools fixes the order of the cells, and selectedTool and shallowSelectTool
// translate by that order, so a changed list needs a change in both.
ChoiceMatrix* makeToolMatrix(const std::vector<int>& tools, QWidget* parent) {
  auto* matrix = new ChoiceMatrix(int(tools.size()), QSize(28, 28), parent);
  for (int t : tools) matrix->addCell(QString(), toolPicture(t));
  matrix->hide();
  return matrix;
}

// One set for all palettes; cursors is indexed by CursorKind, so its size has to follow that enum.
struct Shared {
  BrushMatrix* brushMatrix = nullptr;
  QImage arrowImage;
  QCursor cursors[6];
};

Shared& shared() {
  // The initialiser runs once, on the first call, which needs an existing QApplication because it
  // makes a widget, pixmaps and cursors.
  static Shared* s = [] {
    auto* made = new Shared;  // kept for the process
    made->brushMatrix = BrushMatrix::newWithLines(kBrushLines);
    made->brushMatrix->hide();
    made->arrowImage = resourceImage("ArrowLine");
    struct CursorImage {
      const char* name;
      QPoint hot;
      Qt::CursorShape fallback;
    };
    // The rows stand in the order of CursorKind, as the loop stores row i in cursors[i]. The sixth
    // kind, the arrow, has no image and is set after the loop.
    const CursorImage cursorImages[] = {{"CrossCursor", {7, 7}, Qt::CrossCursor},   {"PenCursor", {0, 15}, Qt::PointingHandCursor},
                          {"FillCursor", {15, 15}, Qt::CrossCursor},  {"AirbrushCursor", {0, 15}, Qt::PointingHandCursor},
                          {"ZoomCursor", {4, 5}, Qt::CrossCursor}};
    for (int i = 0; i < 5; ++i) {
      const CursorImage& c = cursorImages[i];
      const QImage image = resourceImage(c.name);
      made->cursors[i] = image.isNull() ? QCursor(c.fallback) : QCursor(QPixmap::fromImage(image), c.hot.x(), c.hot.y());
    }
    made->cursors[ToolPalette::kArrowCursor] = QCursor(Qt::ArrowCursor);
    return made;
  }();
  return *s;
}

// The brush matrix's cells are tagged from 0; a width w is the cell w - 1.
int cellOfWidth(int w) { return std::clamp(w, 1, kBrushLines) - 1; }

}  // namespace

// Keeps the owner's address, so the owner must outlive the palette; the child widgets belong to
// the palette through Qt's parent links.
ToolPalette::ToolPalette(DocView& owner, QWidget* parent) : QWidget(parent), owner_(&owner) {
  setObjectName("ToolPalette");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 4, 2, 4);
  layout->setSpacing(2);
  auto make = [&](const char* name, int tool, ChoiceMatrix* matrix) {
    auto* b = new ToolBarButton(this, this);
    b->setObjectName(name);
    b->setFixedSize(kButtonSize);
    b->setIconSize(QSize(24, 24));
    b->setIcon(QIcon(QPixmap::fromImage(toolPicture(tool))));
    if (matrix) {
      b->setMatrix(matrix);
      b->setImageOnly(true);
    }
    layout->addWidget(b);
    return b;
  };
  marqueeMatrix_ = makeToolMatrix({kRectangle, kEllipse, kFreehand, kBezier, kText, kStar}, this);
  arrowMatrix_ = makeToolMatrix({kArrow, kRotate, kHand}, this);
  marqueeTools_ = make("marqueeTools", kRectangle, marqueeMatrix_);
  arrowTools_ = make("arrowTools", kArrow, arrowMatrix_);
  brushTools_ = make("brushTools", kBrush, nullptr);
  fillTool_ = make("fillTool", kFill, nullptr);
  zoomTool_ = make("zoomTool", kZoom, nullptr);
  cropTool_ = make("cropTool", kCrop, nullptr);
  layout->addSpacing(6);
  brushSize_ = new ToolBarButton(nullptr, this);
  brushSize_->setObjectName("brushSize");
  // Stands for a width and not for a tool, so it is never checked and resetAllTools leaves it out.
  brushSize_->setCheckable(false);
  brushSize_->setFixedSize(kButtonSize);
  brushSize_->setIconSize(QSize(24, 24));
  brushSize_->setImageOnly(true);
  layout->addWidget(brushSize_);
  cropButton_ = new QPushButton(this);
  cropButton_->setObjectName("cropButton");
  cropButton_->setFixedSize(kButtonSize);
  cropButton_->setIconSize(QSize(24, 24));
  cropButton_->setIcon(QIcon(QPixmap::fromImage(toolPicture(kCrop))));
  cropButton_->setAutoDefault(false);
  cropButton_->setFocusPolicy(Qt::NoFocus);
  // Starts hidden and outside the layout; updateButtons puts it into the size button's slot when
  // the crop tool becomes current.
  cropButton_->hide();
  layout->addStretch(1);
  QObject::connect(brushSize_, &MatrixCallButton::activated, this, [this] { brushSizeChanged(); });
  QObject::connect(cropButton_, &QPushButton::clicked, this, [this] { crop(); });
}

// The observers registered in setupTools hold this palette's bare address, so they must be gone
// before it is.
ToolPalette::~ToolPalette() { NotificationCenter::defaultCenter().removeObserver(this); }

ToolPalette* ToolPalette::setupTools(DocView& owner) {
  QWidget* place = owner.scrollView()->toolPalette();
  Shared& s = shared();
  auto* palette = new ToolPalette(owner, place);
  auto* layout = new QVBoxLayout(place);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(palette);
  place->setFixedWidth(kWidth);
  palette->events_ = new ToolEvents(*owner.bitmapView(), palette);
  // Without a brush pane the palette starts at width 1. The width is shown directly and not
  // through brushResizedTo, which would also reset the pane's brush.
  const int w = gBrushPane ? gBrushPane->brushWidth() : 1;
  palette->brushSize_->setMatrix(s.brushMatrix);
  palette->brushSize_->selectItemWithIndex(cellOfWidth(w));
  palette->showBrushImage(w);
  // Comes after the palette has its place in the scroll view, because with tool synchronisation
  // forView must find it there.
  palette->selectTool(gLastTool);
  // No sender is named, so posts from any object arrive, those of this palette included;
  // inspectorChangedBrush sorts them out.
  NotificationCenter::defaultCenter().addObserver(palette, "BrushResized", nullptr,
                                                  [palette](const Notification& n) { palette->inspectorChangedBrush(n.object); });
  // A base class part can lie at another address than the whole object, so the observer is
  // registered for the window and for its DocumentQuery part.
  const void* window = owner.docWindow();
  const void* context = static_cast<DocumentQuery*>(owner.docWindow());
  for (const void* sender : {window, context})
    NotificationCenter::defaultCenter().addObserver(palette, "ContextSwitch", sender, [palette](const Notification&) {
      // Posted in the name of this view, so this palette ignores it while the other observers of
      // BrushResized can act on it.
      NotificationCenter::defaultCenter().postNotificationName("BrushResized", palette->owner_);
      palette->owner_->scrollView()->viewport()->setCursor(palette->docCursor());
    });
  return palette;
}

ToolPalette* ToolPalette::forView(const DocView* owner) {
  // The loops over all views skip a null answer, so a view without a scroll view does not stop
  // them.
  if (!owner || !owner->scrollView()) return nullptr;
  return owner->scrollView()->toolPalette()->findChild<ToolPalette*>(QString(), Qt::FindDirectChildrenOnly);
}

void ToolPalette::setBrushPane(BrushPane* pane) { gBrushPane = pane; }
BrushPane* ToolPalette::brushPane() { return gBrushPane; }
int ToolPalette::lastTool() { return gLastTool; }
BrushMatrix* ToolPalette::brushMatrix() { return shared().brushMatrix; }
const QCursor& ToolPalette::cursor(CursorKind kind) { return shared().cursors[kind]; }

int ToolPalette::selectedTool() const {
  // The marquee tools are numbered 0 to 5 in the order of their cells, so the tag is the tool
  // itself. The clamp turns a tag below 0 into the rectangle.
  if (marqueeTools_->isChecked()) return std::clamp(marqueeMatrix_->selectedTag(), 0, 5);
  if (arrowTools_->isChecked()) {
    // Arrow, rotate and hand have the numbers 8, 9 and 12, so their tags need a table: tag 2 is
    // tool 12.
    static constexpr int kArrowTools[] = {kArrow, kRotate, kHand};
    return kArrowTools[std::clamp(arrowMatrix_->selectedTag(), 0, 2)];
  }
  if (brushTools_->isChecked()) return kBrush;
  if (zoomTool_->isChecked()) return kZoom;
  if (fillTool_->isChecked()) return kFill;
  if (cropTool_->isChecked()) return kCrop;
  // Reached while no button is checked, as after resetAllTools or for an unknown number given to
  // shallowSelectTool.
  return kArrow;
}

void ToolPalette::selectTool(int tool) {
  gLastTool = tool;
  if (DocView::synchronizesTools())
    selectToolEverywhere(tool);
  else
    shallowSelectTool(tool);
}

void ToolPalette::selectToolEverywhere(int tool) {
  for (DocView* view : DocView::views())
    if (ToolPalette* palette = forView(view)) palette->shallowSelectTool(tool);
}

// Changes this palette alone. kRotate, for example, checks arrowTools_ and picks item 1, which
// selectedTool turns back into kRotate.
void ToolPalette::shallowSelectTool(int tool) {
  resetAllTools();
  ToolBarButton* button = nullptr;
  int item = -1;
  if (tool >= kRectangle && tool <= kStar) {
    button = marqueeTools_;
    item = tool;
  } else if (tool == kArrow || tool == kRotate || tool == kHand) {
    button = arrowTools_;
    item = tool == kArrow ? 0 : tool == kRotate ? 1 : 2;
  } else if (tool == kFill) {
    button = fillTool_;
  } else if (tool == kBrush) {
    button = brushTools_;
  } else if (tool == kZoom) {
    button = zoomTool_;
  } else if (tool == kCrop) {
    button = cropTool_;
  }
  if (button) {
    button->setChecked(true);
    if (button->matrix()) button->selectItemWithIndex(item);
  }
  toolChanged();
}

// The callers here clear all six buttons and then check one, which keeps the tools exclusive.
// Nothing is announced, so toolChanged has to follow.
void ToolPalette::resetAllTools() {
  for (ToolBarButton* b : {marqueeTools_, brushTools_, arrowTools_, fillTool_, zoomTool_, cropTool_}) b->setChecked(false);
}

// Moves the check mark without telling the view; toolFinishedSelecting does that through
// toolChanged.
void ToolPalette::toolSelected(ToolBarButton* button) {
  resetAllTools();
  button->setChecked(true);
}

void ToolPalette::toolFinishedSelecting(ToolBarButton*) { toolChanged(); }

void ToolPalette::toolChanged() {
  // The view gets the tool before the notification goes out, so observers that ask the view find
  // the new one.
  owner_->setSelectedTool(selectedTool());
  NotificationCenter::defaultCenter().postNotificationName("ToolChanged", owner_);
  updateButtons();
  owner_->bitmapView()->setFocus();
  owner_->scrollView()->viewport()->setCursor(docCursor());
}

void ToolPalette::updateButtons() {
  const bool crop = selectedTool() == kCrop;
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // isHidden stays false for a button whose window is merely not shown yet, unlike a test of
  // isVisible, so the swap also works before the window opens. A repeated call with the same tool
  // swaps nothing.
  if (crop && cropButton_->isHidden()) {
    delete layout->replaceWidget(brushSize_, cropButton_);  // the item that held the other button
    brushSize_->hide();
    cropButton_->show();
  } else if (!crop && brushSize_->isHidden()) {
    delete layout->replaceWidget(cropButton_, brushSize_);
    cropButton_->hide();
    brushSize_->show();
  }
  // The crop frame is only sampled here, so updateButtons has to run again whenever the frame
  // changes.
  cropButton_->setEnabled(owner_->bitmapView()->hasCropFrame() && !owner_->bitmapView()->cropFrame().isNull());
  update();
}

QCursor ToolPalette::docCursor() const {
  switch (selectedTool()) {
    case kRectangle:
    case kEllipse:
    case kFreehand:
    case kBezier:
    case kStar:
    case kCrop: return cursor(kCrossCursor);
    case kFill: return cursor(kFillCursor);
    // Follows the pane's mode at the moment of the call; a later change of mode shows only when
    // the cursor is set again.
    case kBrush: return cursor(gBrushPane && gBrushPane->isAirbrushMode() ? kAirbrushCursor : kPenCursor);
    case kZoom: return cursor(kZoomCursor);
    // Text, arrow, rotate and hand share the plain arrow.
    default: return cursor(kArrowCursor);
  }
}

void ToolPalette::brushSizeChanged() {
  const int w = brushMatrix()->cellAtRow(std::max(0, brushMatrix()->selectedTag())).tag();
  if (DocView::synchronizesTools())
    brushResizedEverywhere(w);
  else
    brushResizedTo(w);
  owner_->bitmapView()->setFocus();
  // Goes out after the new size has been applied. The sender is the view, so this palette does not
  // answer its own post.
  NotificationCenter::defaultCenter().postNotificationName("BrushResized", owner_);
}

void ToolPalette::brushResizedTo(int width) {
  // cellOfWidth clamps too, but showBrushImage writes the number itself into the tool tip, so it
  // has to be in range first.
  width = std::clamp(width, 1, kBrushLines);
  brushSize_->selectItemWithIndex(cellOfWidth(width));
  if (gBrushPane) gBrushPane->resetToResizableBrush();
  showBrushImage(width);
}

void ToolPalette::brushResizedEverywhere(int width) {
  for (DocView* view : DocView::views())
    if (ToolPalette* palette = forView(view)) palette->brushResizedTo(width);
}

// The inverse of cellOfWidth: tag 0 is width 1 and tag 99 is width 100.
int ToolPalette::brushWidth() const { return brushSize_->tag() + 1; }

void ToolPalette::showBrushImage(int width) {
  // Width 50 still shows its own bar and width 51 the arrow image; the tool tip gives the number
  // in both cases.
  const QImage image = width <= kLargestShownBrush ? sizeButtonPicture(brushMatrix()->imageOfCell(cellOfWidth(width)))
                                                    : shared().arrowImage;
  brushSize_->setIcon(QIcon(QPixmap::fromImage(image)));
  brushSize_->setText(QString());
  brushSize_->setToolTip(QString::number(width));
}

void ToolPalette::inspectorChangedBrush(const void* sender) {
  // The view's own posts are ignored, and without a pane there is no width to read.
  if (sender == owner_ || !gBrushPane) return;
  if (!DocView::synchronizesTools()) {
    DocumentQuery* context = LayerEnvironment::current().activeContext();
    // Without synchronisation only the palette of the active context's view follows the pane.
    if (!context || context->viewController() != owner_) return;
  }
  brushResizedTo(gBrushPane->brushWidth());
}

void ToolPalette::crop() {
  BitmapView* view = owner_->bitmapView();
  Document* document = owner_->document();
  auto cropClass = ClassRegistry::shared().create<CropEngineClass>("CropEngine");
  auto layer = owner_->toProcessLayer();
  // The beep does not end the method: the crop frame is still reset below, as it is when there is
  // no layer or no engine.
  if (!cropClass) DocMgr::beep();
  if (cropClass && document && layer && view->hasCropFrame()) {
    if (auto data = cropClass->cropEngineDataForLayer(*layer, view->cropFrame())) {
      if (auto engine = data->engineForLevel(1)) {
        // The engine gets its context and document before it is handed over as a job.
        engine->setContext(owner_->docWindow());
        engine->setDocument(document);
        document->addJob(engine);
      }
    }
  }
  // Has to wait until here, because the engine data is made from the frame. updateButtons comes
  // after it, to sample the crop button's state anew.
  view->resetCropFrame();
  view->setFocus();
  updateButtons();
}
