/*
 * Shows the scheduler's rows as a one-column Qt list and rebuilds them from a delegate while
 * keeping the user's selection. The vector cells_ is the shared state: the model reads it by
 * reference, the item delegate paints from it, and selection changes write highlight flags back
 * into it. reloadColumn() lets the delegate declare the rows still valid; otherwise rebuild()
 * fetches new cells, swaps them in, resets the model and selects the matching row again.
 */
#include "engine/jobs/SchedulerBrowser.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

// The rows as the list view sees them: one column over the browser's cells.
class SchedulerBrowser::Model : public QAbstractListModel {
 public:
  Model(const std::vector<SchedulerCell>& cells, QObject* parent) : QAbstractListModel(parent), cells_(cells) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount(QModelIndex())) return QVariant();
    const SchedulerCell& cell = cells_[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return QString::fromStdString(cell.displayText());
    if (role == Qt::SizeHintRole) return QSize(0, kRowHeight);
    return QVariant();
  }
  // The cells were made anew.
  void cellsReplaced() {
    // A reset drops the view's selection and indexes, which is why rebuild() notes the selected
    // row beforehand and restores it afterwards.
    beginResetModel();
    endResetModel();
  }

 private:
  // Refers to the browser's own vector, so rows moved into it by rebuild() are seen here without
  // being handed over.
  const std::vector<SchedulerCell>& cells_;
};

// Each row is drawn by its cell.
class SchedulerBrowser::CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(SchedulerBrowser* browser) : QStyledItemDelegate(browser), browser_(browser) {}

  // The base class's painting is bypassed and option.state is not passed on, so a row looks
  // selected only through the highlight flag that selectionChanged() sets in its cell.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (const SchedulerCell* cell = browser_->cellAtRow(index.row()))
      cell->drawInteriorWithFrame(*painter, option.rect, option.palette);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), kRowHeight);
  }

 private:
  SchedulerBrowser* browser_;
};

SchedulerBrowser::SchedulerBrowser(QWidget* parent) : BrowserColumn(parent), model_(new Model(cells_, this)) {
  setModel(model_);
  setItemDelegate(new CellDelegate(this));
  setUniformItemSizes(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex&) {
    if (action_) action_();
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
    if (doubleAction_) doubleAction_();
  });
}

SchedulerBrowser::~SchedulerBrowser() = default;

// Rebuilds without asking the delegate whether the present rows are still valid.
void SchedulerBrowser::loadColumnZero() { rebuild(); }

void SchedulerBrowser::reloadColumn(int column) {
  if (column != 0) return;  // a single column
  if (delegate_ && delegate_->browserIsColumnValid(*this, column)) return;
  rebuild();
}

// The tag and text are copied because selected points into cells_, whose old contents are gone
// after the move. Without a delegate the list becomes empty.
void SchedulerBrowser::rebuild() {
  int keptTag = 0;
  std::string keptValue;
  const SchedulerCell* selected = selectedCell();
  const bool keep = selected != nullptr;
  if (keep) {
    keptTag = selected->tag();
    keptValue = selected->stringValue();
  }

  std::vector<SchedulerCell> rows;
  if (delegate_) delegate_->browserCreateRowsForColumn(*this, 0, rows);
  cells_ = std::move(rows);
  model_->cellsReplaced();

  if (!keep) return;
  // Job rows share one tag, so their text must match too, and the first of several equal texts
  // wins. If no row matches, nothing stays selected.
  for (size_t row = 0; row < cells_.size(); ++row) {
    const SchedulerCell& cell = cells_[row];
    // A batch row's text carries its count, which changes; its tag names it.
    if (cell.tag() == keptTag && (keptTag != SchedulerCell::kJobTag || cell.stringValue() == keptValue)) {
      selectRow(static_cast<int>(row));
      return;
    }
  }
}

// The pointer leads into cells_ and holds only until the next rebuild.
const SchedulerCell* SchedulerBrowser::cellAtRow(int row) const {
  return row >= 0 && row < numberOfRows() ? &cells_[size_t(row)] : nullptr;
}

int SchedulerBrowser::selectedRow() const {
  const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  return rows.isEmpty() ? -1 : rows.front().row();
}

const SchedulerCell* SchedulerBrowser::selectedCell() const { return cellAtRow(selectedRow()); }

void SchedulerBrowser::selectRow(int row) {
  if (!cellAtRow(row)) {
    clearSelection();
    return;
  }
  const QModelIndex index = model_->index(row, 0);
  // This also triggers selectionChanged(), which marks the new cell as highlighted.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// The scroll offset is the origin: a 200 by 300 viewport scrolled down 120 pixels gives (0, 120,
// 200, 300). Passing that to scrollRectToVisible() after a reload restores the position.
QRect SchedulerBrowser::visibleRectOfColumn() const {
  return QRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
}

void SchedulerBrowser::scrollRectToVisible(const QRect& rect) {
  // The new rows have to be laid out before the scroll range admits the old position.
  doItemsLayout();
  updateGeometries();
  // The scroll bars clamp the values, so an old offset of 120 in a list that now scrolls only to
  // 80 ends at 80.
  horizontalScrollBar()->setValue(rect.x());
  verticalScrollBar()->setValue(rect.y());
}

void SchedulerBrowser::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  BrowserColumn::selectionChanged(selected, deselected);
  // Rows beyond the present cells are skipped, and a row is repainted only when highlight()
  // returns true.
  auto mark = [this](const QItemSelection& range, bool flag) {
    for (const QModelIndex& index : range.indexes())
      if (index.row() < numberOfRows() && cells_[size_t(index.row())].highlight(flag)) update(index);
  };
  mark(deselected, false);
  mark(selected, true);
}
