/*
 * Collects brush files from folders and shows them as a grid of icons, one of which is selected.
 * The walker's delegate method turns each readable file into an icon in a map sorted by path, and
 * reload lays that map out as cells. A cell's tag is its position in the map, which links a click
 * to a path and so to the brush. Brushes themselves are not kept: each request reads the file
 * again.
 */
#include "ui/inspectors/BrushIconMatrix.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "document/masks/BitmapBrushShape.h"
#include "document/masks/EllipticBrushShape.h"
#include "document/masks/RectangularBrushShape.h"
#include "kit/HVMeasurementUnit.h"
#include "platform/PropertyList.h"
#include "raster/OBitmap.h"
#include "ui/inspectors/BitmapShapeInspector.h"

namespace {

std::string extensionOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder name, so "/a.b/round" has no extension. The
  // comparison made with the result is case-sensitive.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

double pointsOf(const PlistValue& text) {
  return HVMeasurementUnit(text.asString()).valueInUnit(HVMeasurementUnit::point, 72.0);
}

std::vector<std::string> brushFileTypes() {
  std::vector<std::string> types = HVBitmap::imageFileTypes();
  for (const char* t : {"ovbrush", "eps", "epsf", "ps"}) types.emplace_back(t);
  return types;
}

}  // namespace

BrushIconMatrix::BrushIconMatrix(QWidget* parent) : QWidget(parent) {
  walker_.setDelegate(this);
  walker_.setFileTypes(brushFileTypes());
  walker_.setRecursive(false);
  reload();
}

void BrushIconMatrix::initForDirectories(const std::vector<std::string>& directories) {
  directories_ = directories;
  walker_.walkTrees(directories_);
  reload();
}

bool BrushIconMatrix::fileFound(const std::string& path) {
  // A known path keeps its icon, so walking the same folder again reads only files that are new.
  if (icons_.count(path)) return true;
  if (auto brush = brushWithParameterFileName(path))
    if (auto footprint = brush->imageWithSize(NSSize{kIconSide, kIconSide}))
      icons_[path] = BitmapShapeInspector::imageOfFootprint(*footprint);
  return true;
}

std::unique_ptr<BrushShape> BrushIconMatrix::brushWithParameterFileName(const std::string& path) {
  const std::string extension = extensionOf(path);
  if (extension != "ovbrush") {
    // EPS goes through Ghostscript, which the bitmap class runs with -dSAFER.
    const bool postscript = extension == "eps" || extension == "epsf" || extension == "ps";
    std::shared_ptr<OBitmap> bitmap = postscript ? HVBitmap::bitmapFromEPSFile<OBitmap>(path)
                                                 : HVBitmap::imageRepWithContentsOfFile<OBitmap>(path);
    if (!bitmap) return nullptr;
    return std::make_unique<BitmapBrushShape>(bitmap);
  }
  const std::optional<PlistValue> list = PropertyList::readFile(path);
  if (!list || !list->isDictionary()) return nullptr;
  // Text that does not start with a number gives 0 and therefore an elliptic brush; any non-zero
  // number gives a rectangular one.
  const long kind = std::strtol(list->objectForKey("BrushType").asString().c_str(), nullptr, 10);
  std::unique_ptr<RectangularBrushShape> brush =
      kind == 0 ? std::make_unique<EllipticBrushShape>() : std::make_unique<RectangularBrushShape>();
  brush->setWidth(pointsOf(list->objectForKey("BrushWidth")));
  brush->setHeight(pointsOf(list->objectForKey("BrushHeight")));
  brush->setSmoothstep(pointsOf(list->objectForKey("BrushSmooth")));
  return brush;
}

void BrushIconMatrix::reload() {
  const int n = static_cast<int>(icons_.size());
  // Rounds up to whole rows: 7 icons give (7 + 5) / 6 = 2 rows, so 12 cells, the last 5 of them
  // disabled.
  const int rows = (n + kColumns - 1) / kColumns;
  cells_.assign(size_t(rows * kColumns), BrushShapeCell());
  int i = 0;
  for (const auto& [path, icon] : icons_) {
    BrushShapeCell& cell = cells_[size_t(i)];
    cell.setIcon(icon);
    cell.setTag(i);
    cell.setEnabled(true);
    ++i;
  }
  for (; i < rows * kColumns; ++i) {
    cells_[size_t(i)].setTag(i);
    cells_[size_t(i)].setEnabled(false);
  }
  // A selection past the end is dropped, and with no selection the first icon is taken. Only an
  // empty matrix ends up with -1.
  if (selected_ >= n) selected_ = -1;
  setFixedSize(kColumns * kCellSide, rows * kCellSide);
  if (selected_ < 0 && n > 0) selectCellWithTag(0);
  for (auto& cell : cells_) cell.setState(cell.tag() == selected_);
  update();
}

void BrushIconMatrix::selectCellWithTag(int tag) {
  selected_ = tag >= 0 && tag < static_cast<int>(icons_.size()) ? tag : -1;
  for (auto& cell : cells_) cell.setState(cell.tag() == selected_);
  update();
}

std::string BrushIconMatrix::pathOfTag(int tag) const {
  if (tag < 0 || tag >= static_cast<int>(icons_.size())) return {};
  // Tags follow path order, so a tag is valid only until an icon is added or removed.
  return std::next(icons_.begin(), tag)->first;
}

std::unique_ptr<BrushShape> BrushIconMatrix::brushShape() {
  const std::string path = pathOfTag(selected_);
  if (path.empty()) return nullptr;
  std::unique_ptr<BrushShape> brush = brushWithParameterFileName(path);
  if (!brush) {
    // The file went or no longer reads: it leaves the matrix.
    icons_.erase(path);
    // Clearing the selection lets reload choose the first remaining file. This call still returns
    // null; the next one reads the newly selected file.
    selected_ = -1;
    reload();
  }
  return brush;
}

void BrushIconMatrix::pressed1() {
  if (!inspector_) return;
  std::unique_ptr<BrushShape> brush = brushShape();
  std::optional<BitmapImageRep> image;
  // The preview uses the brush's own size, whereas the icons are all rendered for a 28 by 28
  // square.
  if (brush) image = brush->imageWithSize(NSSize{float(brush->width()), float(brush->height())});
  inspector_->setImage(image ? BitmapShapeInspector::imageOfFootprint(*image) : QImage());
}

void BrushIconMatrix::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (const BrushShapeCell& cell : cells_) {
    const int i = cell.tag();
    cell.drawInteriorWithFrame(painter, QRect((i % kColumns) * kCellSide, (i / kColumns) * kCellSide, kCellSide, kCellSide),
                               *this);
  }
}

void BrushIconMatrix::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // Negative positions must go before the division, which truncates towards zero: -5 / 34 would
  // count as column 0.
  if (event->button() != Qt::LeftButton || p.x() < 0 || p.y() < 0) return;
  const int column = p.x() / kCellSide, row = p.y() / kCellSide;
  if (column >= kColumns || row >= numberOfRows()) return;
  // A click at (70, 40) gives column 2 and row 1, hence cell 1 * 6 + 2 = 8.
  const BrushShapeCell& cell = cellAt(row, column);
  if (!cell.isEnabled()) return;
  selectCellWithTag(cell.tag());
  // This can drop an unreadable file and rebuild cells_, so the cell reference must not be used
  // from here on. The action runs last and sees the final selection.
  pressed1();
  if (action_) action_();
}
