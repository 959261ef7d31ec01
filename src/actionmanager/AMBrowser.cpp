/*
 * Shows a tree of folders as lists side by side and accepts drops on them. Selecting a single
 * folder removes the columns to its right and adds one, filled by provider_ for the path that the
 * current items spell out. That path is not stored but read back from the lists, so a column's
 * current item must be set before the next one is filled. For drops, dropOperation decides what is
 * possible and performDrop carries it out through owner_.
 */
#include "actionmanager/AMBrowser.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "actionmanager/AMBrowserMatrix.h"
#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionManager.h"
#include "actionmanager/ActionReferenceSource.h"
#include "actionmanager/ActionTree.h"
#include "app/io/IOManager.h"
#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "kit/StringPaths.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include "actionmanager/OAMPrefs.h"
#include "kit/MatrixSelection.h"

namespace {

constexpr int kLeafRole = Qt::UserRole + 1;
constexpr int kTypeRole = Qt::UserRole + 2;
// The width the branch arrow takes at the right of a folder's row.
constexpr int kBranchWidth = 6;
// One flag for all browsers. Setting it repaints nothing, so a visible list follows at its next
// paint.
bool abbreviateFlag = true;

// Entries without a file in italics; folders with the branch arrow.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->font = AMBrowser::cellFont();
    // The metrics are a copy taken from a font, so they have to be made anew after each font
    // change, here and for italics below. Otherwise the text would be measured in the wrong font.
    option->fontMetrics = QFontMetrics(option->font);
    const int type = index.data(kTypeRole).toInt();
    if (type != 0 && type != 1) {
      option->font.setItalic(true);
      option->fontMetrics = QFontMetrics(option->font);
    }
    if (AMBrowser::abbreviatesByDeletingPrefix()) {
      const QFontMetricsF metrics(option->font);
      option->text = AMBrowser::abbreviatedName(option->text, option->rect.width(), kBranchWidth,
                                                [&](const QString& s) { return metrics.horizontalAdvance(s); });
    }
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool leaf = index.data(kLeafRole).toBool();
    // The row's background across the whole row, the text clear of the arrow.
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, view);
    if (!leaf) opt.rect.adjust(0, 0, -12, 0);
    // The text as initStyleOption made it, abbreviated for this width.
    if (AMBrowser::abbreviatesByDeletingPrefix()) {
      const QFontMetricsF metrics(opt.font);
      // Starts again from the model's full name, as opt.text may already begin with two dots. The
      // width is the whole row's; the room for the arrow is taken off inside abbreviatedName.
      opt.text = AMBrowser::abbreviatedName(index.data().toString(), option.rect.width(), kBranchWidth,
                                            [&](const QString& s) { return metrics.horizontalAdvance(s); });
      // Keeps the style from putting its own ellipsis into a name that is already shortened.
      opt.textElideMode = Qt::ElideNone;
    }
    if (const QWidget* w = opt.widget) opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    else QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, nullptr);
    if (leaf) return;
    // The view draws the following rows with the same painter, so pen, brush and hint must be put
    // back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // In a row whose right edge is 199 the tip is at 195 and the base at 190, clear of the text,
    // which ends at 187.
    const QPointF tip(r.right() - 4, r.center().y() + 0.5);
    const QPolygonF arrow{{tip.x() - 5, tip.y() - 4}, tip, {tip.x() - 5, tip.y() + 4}};
    painter->setPen(Qt::NoPen);
    painter->setBrush(option.state & QStyle::State_Selected ? option.palette.highlightedText()
                                                             : option.palette.text());
    painter->drawPolygon(arrow);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Equal heights are what allow addColumn to turn on uniform item sizes.
    size.setHeight(AMBrowser::kRowHeight);
    return size;
  }
};

}  // namespace

void AMBrowser::setAbbreviatesByDeletingPrefix(bool abbreviate) { abbreviateFlag = abbreviate; }

bool AMBrowser::abbreviatesByDeletingPrefix() { return abbreviateFlag; }

// Takes characters off the front until the text is narrower than the width less two branch widths.
// With a measure of 1 per character, width 20 and branch 6 the limit is 8: "Background" has 10,
// "..ground" is exactly 8 and still too wide, "..round" with 7 is returned. An empty name, or one
// of which nothing fits, gives just the two dots, even where those are too wide.
QString AMBrowser::abbreviatedName(const QString& name, double width, double branch,
                                   const std::function<double(const QString&)>& measure) {
  QString remaining = name;
  QString candidate = name;
  while (!remaining.isEmpty()) {
    if (measure(candidate) < width - 2 * branch) return candidate;
    remaining.remove(0, 1);
    candidate = ".." + remaining;
  }
  return "..";
}

QFont AMBrowser::cellFont() { return OAMPrefs::sharedInstance()->browserFont(); }

// A record for one list. The box is the Qt parent of the title and the matrix, and the matrix that
// of the model, so the record itself owns no widget. The cells stand in the same order as the
// model's rows, which lets cellAt look them up by row number.
struct AMBrowser::Column {
  QWidget* box = nullptr;
  QLabel* title = nullptr;
  AMBrowserMatrix* matrix = nullptr;
  QStandardItemModel* model = nullptr;
  std::vector<Cell> cells;
};

AMBrowser::AMBrowser(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("browserScroll");
  // layoutColumns sets the strip's size itself; a resizable widget would be fitted to the viewport
  // and never scroll.
  scroll_->setWidgetResizable(false);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  strip_ = new QWidget;
  stripLayout_ = new QHBoxLayout(strip_);
  stripLayout_->setContentsMargins(0, 0, 0, 0);
  stripLayout_->setSpacing(1);
  scroll_->setWidget(strip_);
  // The columns follow the height the scroll area gives them.
  scroll_->viewport()->installEventFilter(this);
  layout->addWidget(scroll_);
  setMinimumSize(2 * kMinColumnWidth, 4 * kRowHeight);
  setAcceptDrops(true);
}

AMBrowser::~AMBrowser() {
  // Only the records are freed here; the widgets go with their Qt parents.
  for (Column* column : columns_) delete column;
}

AMBrowserMatrix* AMBrowser::matrixInColumn(int column) const {
  return column >= 0 && column < numberOfColumns() ? columns_[column]->matrix : nullptr;
}

// The pointer leads into the column's own vector, so it is good only until that column is filled
// again or removed. Out of range gives null.
const AMBrowser::Cell* AMBrowser::cellAt(int column, int row) const {
  if (column < 0 || column >= numberOfColumns()) return nullptr;
  const auto& cells = columns_[column]->cells;
  return row >= 0 && row < static_cast<int>(cells.size()) ? &cells[row] : nullptr;
}

// Appends a column without rows or title; fillColumn has to follow.
void AMBrowser::addColumn() {
  auto* column = new Column;
  const int index = numberOfColumns();
  column->box = new QWidget(strip_);
  auto* layout = new QVBoxLayout(column->box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  column->title = new QLabel(column->box);
  column->title->setAlignment(Qt::AlignCenter);
  column->title->setFrameShape(QFrame::StyledPanel);
  column->title->setMinimumHeight(kRowHeight + 2);
  column->matrix = new AMBrowserMatrix(column->box);
  column->matrix->setObjectName(QString("browserColumn%1").arg(index));
  column->matrix->setSelectionMode(QAbstractItemView::ExtendedSelection);
  column->matrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
  column->matrix->setUniformItemSizes(true);
  column->matrix->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->matrix->setTextElideMode(Qt::ElideMiddle);
  column->matrix->setItemDelegate(new CellDelegate(column->matrix));
  column->model = new QStandardItemModel(column->matrix);
  column->matrix->setModel(column->model);
  layout->addWidget(column->title);
  layout->addWidget(column->matrix);
  stripLayout_->addWidget(column->box);
  columns_.push_back(column);
  // The captured index stays right because columns are added and removed only at the right end.
  // The columns are rebuilt before the action is sent, so its receiver already sees the new path.
  connect(column->matrix, &QAbstractItemView::clicked, this, [this, index] {
    columnClicked(index);
    sendAction();
  });
  connect(column->matrix, &QAbstractItemView::doubleClicked, this, [this] {
    if (doubleAction_) doubleAction_();
  });
  column->box->show();
}

void AMBrowser::fillColumn(int column) {
  Column* c = columns_[column];
  const std::string folder = pathToColumn(column);
  // For column 0 the path is empty and the provider is asked for "/". Without a provider the
  // column is simply empty.
  c->cells = provider_ ? provider_(column, folder.empty() ? "/" : folder) : std::vector<Cell>();
  filling_ = true;
  c->model->clear();
  for (const auto& cell : c->cells) {
    auto* item = new QStandardItem(QString::fromStdString(cell.name));
    item->setData(cell.leaf, kLeafRole);
    item->setData(cell.type, kTypeRole);
    item->setEditable(false);
    c->model->appendRow(item);
  }
  filling_ = false;
  if (column == 0) {
    c->title->setText(title0_);
  } else {
    const auto* previous = columns_[column - 1]->matrix;
    // The title is the folder's name, taken from the current item to the left, which must
    // therefore be set before this call.
    c->title->setText(previous->currentIndex().data().toString());
  }
  layoutColumns();
}

// Keeps columns 0 to the given one; -1 removes them all.
void AMBrowser::removeColumnsAfter(int column) {
  while (numberOfColumns() > column + 1) {
    Column* last = columns_.back();
    columns_.pop_back();
    // A box may still be handling an event, so its deletion waits for the event loop. Hiding it
    // takes it out of view and layout at once, and the record can go now.
    last->box->deleteLater();
    last->box->hide();
    delete last;
  }
  layoutColumns();
}

void AMBrowser::loadColumnZero() {
  removeColumnsAfter(-1);
  addColumn();
  fillColumn(0);
}

void AMBrowser::reloadColumn(int column) {
  if (column < 0) return;
  if (column >= numberOfColumns()) {
    while (numberOfColumns() <= column) addColumn();
  }
  // Filling clears the model and with it all indexes, and rows may come back in another order. The
  // selection is therefore remembered by name.
  std::vector<std::string> kept;
  std::string current;
  if (auto* matrix = columns_[column]->matrix) {
    for (const auto& index : matrix->selectionModel()->selectedIndexes())
      kept.push_back(index.data().toString().toStdString());
    current = matrix->currentIndex().data().toString().toStdString();
  }
  // Columns to the right are dropped and not rebuilt, even if the same folder is selected again
  // afterwards.
  removeColumnsAfter(column);
  fillColumn(column);
  auto* matrix = columns_[column]->matrix;
  for (const auto& name : kept)
    if (name != current) ::addSelectionOfName(matrix, name);
  if (!current.empty()) ::addSelectionOfName(matrix, current);
}

// Joins the current items of the columns left of the given one. With Blur selected in column 0 and
// Soft in column 1, column 2 gives "/Blur/Soft", column 1 "/Blur" and column 0 an empty string. A
// current item can outlive its selection, so the path ends at the first column where it isn't
// selected.
std::string AMBrowser::pathToColumn(int column) const {
  std::string path;
  for (int i = 0; i < column && i < numberOfColumns(); ++i) {
    const auto index = columns_[i]->matrix->currentIndex();
    if (!index.isValid() || !columns_[i]->matrix->selectionModel()->isSelected(index)) break;
    path += "/" + index.data().toString().toStdString();
  }
  return path;
}

std::string AMBrowser::path() const {
  // With nothing selected selectedColumn is -1, the loop in pathToColumn doesn't run, and the root
  // is returned.
  const std::string path = pathToColumn(selectedColumn() + 1);
  return path.empty() ? "/" : path;
}

// Searches from the right, because the columns further left keep their folders selected as part of
// the path.
int AMBrowser::selectedColumn() const {
  for (int i = numberOfColumns() - 1; i >= 0; --i)
    if (columns_[i]->matrix->selectionModel()->hasSelection()) return i;
  return -1;
}

std::vector<std::string> AMBrowser::selectedCells() const {
  std::vector<std::string> out;
  const int column = selectedColumn();
  if (column < 0) return out;
  auto indexes = columns_[column]->matrix->selectionModel()->selectedRows();
  // Qt doesn't promise any order for selected rows; sorting returns the names from top to bottom.
  std::sort(indexes.begin(), indexes.end(), [](const auto& a, const auto& b) { return a.row() < b.row(); });
  for (const auto& index : indexes) out.push_back(index.data().toString().toStdString());
  return out;
}

void AMBrowser::addSelectionOfName(const std::string& name) {
  const int column = selectedColumn();
  if (column >= 0) ::addSelectionOfName(columns_[column]->matrix, name);
}

void AMBrowser::setPath(const std::string& path) {
  if (numberOfColumns() == 0) loadColumnZero();
  removeColumnsAfter(0);
  columns_[0]->matrix->selectionModel()->clear();
  std::vector<std::string> names;
  // Empty pieces are skipped, so "/Blur//Soft/" gives Blur and Soft. Start may equal the path's
  // length after a final slash, where substr still validly returns an empty string.
  for (size_t start = 0; start <= path.size();) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!name.empty()) names.push_back(name);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    auto* matrix = columns_[i]->matrix;
    const auto found = columns_[i]->model->findItems(QString::fromStdString(names[i]), Qt::MatchExactly);
    // An unknown name ends the walk; the part of the path found so far stays selected.
    if (found.isEmpty()) break;
    const QModelIndex index = found.first()->index();
    matrix->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    matrix->scrollTo(index);
    // Opens the column in which the next name is looked for. It sends no action, so setting a path
    // from code doesn't run action_.
    columnClicked(static_cast<int>(i));
    // A leaf opens no further column, and the next round would reach past the end of columns_.
    if (numberOfColumns() <= static_cast<int>(i) + 1) break;
  }
}

// Opens a next column only when exactly one row is selected and it is a folder. With a leaf,
// several rows or none, this column becomes the last.
void AMBrowser::columnClicked(int column) {
  removeColumnsAfter(column);
  auto* matrix = columns_[column]->matrix;
  const auto selected = matrix->selectionModel()->selectedRows();
  if (selected.size() != 1) return;
  const Cell* cell = cellAt(column, selected.first().row());
  if (!cell || cell->leaf) return;
  // Not the view's setCurrentIndex: with a modifier key held it would
  // toggle the selection it is asked to keep.
  matrix->selectionModel()->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
  addColumn();
  fillColumn(column + 1);
}

void AMBrowser::sendAction() {
  if (action_) action_();
}

void AMBrowser::layoutColumns() {
  // Resizing the strip can show or hide the scroll bar, which resizes the viewport. The flag stops
  // eventFilter from entering here again.
  laying_ = true;
  const int width = std::max(scroll_->viewport()->width(), kMinColumnWidth);
  // Room for two columns is planned even when there is just one, so a lone column doesn't fill a
  // wide browser.
  const int shown = std::max(2, numberOfColumns());
  const int visible = std::clamp(std::min(shown, width / kMinColumnWidth), 1, kMaxVisibleColumns);
  const int spacing = stripLayout_->spacing();
  // The visible columns share the width left after the gaps. If the minimum were 100, the gap 1
  // and three columns allowed, a viewport of 350 with three columns would give (350 - 2) / 3 = 116
  // each. Further columns get the same width and are reached by scrolling.
  const int columnWidth = std::max(kMinColumnWidth, (width - (visible - 1) * spacing) / visible);
  const int height = scroll_->viewport()->height();
  for (auto* column : columns_) column->box->setFixedSize(columnWidth, height);
  const int n = std::max(1, numberOfColumns());
  strip_->resize(n * columnWidth + (n - 1) * spacing, height);
  // Brings the rightmost column, the one opened last, into view.
  scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->maximum());
  laying_ = false;
}

void AMBrowser::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutColumns();
}

bool AMBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize && !laying_) layoutColumns();
  return QWidget::eventFilter(watched, event);
}

// --- drops ---

namespace {

std::vector<std::string> localFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) {
      // Final slashes are cut so that a folder's path compares equal to the same path written
      // without one; a lone "/" stays.
      std::string file = url.toLocalFile().toStdString();
      while (file.size() > 1 && file.back() == '/') file.pop_back();
      files.push_back(file);
    }
  return files;
}

// A missing format and data that can't be decoded both give an empty list, so callers need to test
// only for that.
std::vector<std::string> texts(const QMimeData* data, const char* type) {
  if (!data->hasFormat(type)) return {};
  return EntryMimeData::decodeArray(data->data(type)).value_or(std::vector<std::string>{});
}

bool hasExtensionIn(const std::string& path, const std::vector<std::string>& extensions) {
  return pathExtensionIsOneOf(path, extensions);
}

}  // namespace

int AMBrowser::draggingColumn(const QPoint& point) const {
  // Columns scrolled out of sight still have a position, so a point outside the viewport is
  // refused first. A point in the gap between two columns also gives -1.
  const QRect visible(scroll_->viewport()->mapTo(this, QPoint(0, 0)), scroll_->viewport()->size());
  if (!visible.contains(point)) return -1;
  for (int i = 0; i < numberOfColumns(); ++i) {
    const QWidget* box = columns_[i]->box;
    if (QRect(box->mapTo(this, QPoint(0, 0)), box->size()).contains(point)) return i;
  }
  return -1;
}

// The kinds of data are tried in a fixed order, and the first that matches decides: references to
// entries, files, action texts, engine texts. Once references are offered with a move allowed, the
// answer comes from that branch alone.
Qt::DropAction AMBrowser::dropOperation(const QMimeData* data, Qt::DropActions allowed, int column) const {
  if (!data || !owner_ || column < 0) return Qt::IgnoreAction;
  if (data->hasFormat(kOMXReferenceType) && (allowed & Qt::MoveAction)) {
    const auto* entries = qobject_cast<const EntryMimeData*>(data);
    ActionManager* source = entries ? entries->owner() : nullptr;
    const auto paths = texts(data, kOMXReferenceType);
    // Data dragged in from another process is no EntryMimeData, so it has no source manager and
    // its references are refused.
    if (!source || paths.empty()) return Qt::IgnoreAction;
    auto folder = owner_->directoryInColumn(column);
    if (!owner_->canMoveEntries(paths, folder.get())) return Qt::IgnoreAction;
    // Inside one manager entries are moved. Between two they are copied where the drag allows it,
    // otherwise moved.
    return (allowed & Qt::CopyAction) && source != owner_ ? Qt::CopyAction : Qt::MoveAction;
  }
  const std::string set = stringByExpandingTildeInPath(owner_->tree().diskPath());
  const auto files = localFiles(data);
  const auto registered = ObjMgrEntry::registeredFileTypes();
  // This loop covers all files before documents are considered, so one file of a registered type
  // makes the whole drop a copy, even behind a readable document. The file that holds this
  // browser's own set is passed over in both loops.
  for (const auto& file : files)
    if (hasExtensionIn(file, registered) && stringByExpandingTildeInPath(file) != set) return Qt::CopyAction;
  for (const auto& file : files)
    if (hasExtensionIn(file, IOManager::readableDocuments()) && stringByExpandingTildeInPath(file) != set)
      return Qt::LinkAction;
  if (!texts(data, kActionType).empty()) return Qt::CopyAction;
  if (!texts(data, kEngineType).empty()) return Qt::CopyAction;
  return Qt::IgnoreAction;
}

bool AMBrowser::performDrop(const QMimeData* data, Qt::DropActions allowed, int column) {
  // Decided afresh from the same arguments; past the next line owner_ is known to be set and the
  // column not negative.
  const Qt::DropAction operation = dropOperation(data, allowed, column);
  if (operation == Qt::IgnoreAction) return false;
  const auto* entries = qobject_cast<const EntryMimeData*>(data);
  ActionManager* source = entries ? entries->owner() : nullptr;
  if (operation == Qt::MoveAction && source) {
    // Prefers the paths decoded while the drag was moving. A copy between managers doesn't come
    // through here but goes on to the files or texts in the same data.
    const auto paths = dragRef_ ? *dragRef_ : texts(data, kOMXReferenceType);
    return owner_->moveEntries(paths, column, source);
  }
  const auto files = localFiles(data);
  if (!files.empty()) {
    if (operation == Qt::LinkAction) {
      for (const auto& file : files) {
        // Documents are opened and the tree is left alone. Without a running application the hook
        // is used if one is set; the drop counts as done either way.
        if (Orvella3* app = Orvella3::application())
          app->openFile(file);
        else if (const auto& open = Orvella3Hooks::shared().openDocuments)
          open({file});
      }
      return true;
    }
    return owner_->copyFiles(files, column);
  }
  // Action texts win when both kinds are present, and the flag also tells
  // entryWithDescriptionString which kind it gets. A text that yields no entry is left out.
  const bool actions = !texts(data, kActionType).empty();
  ObjMgrEntryList made;
  for (const auto& text : texts(data, actions ? kActionType : kEngineType))
    if (auto entry = EngineEntry::entryWithDescriptionString(text, actions)) made.push_back(entry);
  return owner_->copyEntries(made, column);
}

void AMBrowser::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void AMBrowser::dragMoveEvent(QDragMoveEvent* event) {
  // Move events come in a stream, so the references are decoded once for each drag. Leaving and
  // dropping both clear them; otherwise the next drag would be carried out with the old paths.
  if (event->mimeData()->hasFormat(kOMXReferenceType) && !dragRef_)
    dragRef_ = texts(event->mimeData(), kOMXReferenceType);
  const Qt::DropAction operation =
      dropOperation(event->mimeData(), event->possibleActions(), draggingColumn(event->position().toPoint()));
  if (operation == Qt::IgnoreAction) return event->ignore();
  event->setDropAction(operation);
  event->accept();
}

void AMBrowser::dragLeaveEvent(QDragLeaveEvent* event) {
  dragRef_.reset();
  QWidget::dragLeaveEvent(event);
}

void AMBrowser::dropEvent(QDropEvent* event) {
  const int column = draggingColumn(event->position().toPoint());
  // Worked out before performDrop, which can change the tree and with it the answer.
  const Qt::DropAction operation = dropOperation(event->mimeData(), event->possibleActions(), column);
  const bool done = performDrop(event->mimeData(), event->possibleActions(), column);
  dragRef_.reset();
  if (!done) return event->ignore();
  // Qt reports this action back to the drag's source, so it has to be the one that was carried
  // out.
  event->setDropAction(operation);
  event->accept();
}
