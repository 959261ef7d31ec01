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
#include "kit/MatrixSelection.h"

namespace {

constexpr int kLeafRole = Qt::UserRole + 1;
constexpr int kTypeRole = Qt::UserRole + 2;

// Entries without a file in italics; folders with the branch arrow.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int type = index.data(kTypeRole).toInt();
    if (type != 0 && type != 1) option->font.setItalic(true);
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
    QStyledItemDelegate::paint(painter, opt, index);
    if (leaf) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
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
    size.setHeight(AMBrowser::kRowHeight);
    return size;
  }
};

}  // namespace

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
}

AMBrowser::~AMBrowser() {
  for (Column* column : columns_) delete column;
}

AMBrowserMatrix* AMBrowser::matrixInColumn(int column) const {
  return column >= 0 && column < numberOfColumns() ? columns_[column]->matrix : nullptr;
}

const AMBrowser::Cell* AMBrowser::cellAt(int column, int row) const {
  if (column < 0 || column >= numberOfColumns()) return nullptr;
  const auto& cells = columns_[column]->cells;
  return row >= 0 && row < static_cast<int>(cells.size()) ? &cells[row] : nullptr;
}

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
    c->title->setText(previous->currentIndex().data().toString());
  }
  layoutColumns();
}

void AMBrowser::removeColumnsAfter(int column) {
  while (numberOfColumns() > column + 1) {
    Column* last = columns_.back();
    columns_.pop_back();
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
  std::vector<std::string> kept;
  std::string current;
  if (auto* matrix = columns_[column]->matrix) {
    for (const auto& index : matrix->selectionModel()->selectedIndexes())
      kept.push_back(index.data().toString().toStdString());
    current = matrix->currentIndex().data().toString().toStdString();
  }
  removeColumnsAfter(column);
  fillColumn(column);
  auto* matrix = columns_[column]->matrix;
  for (const auto& name : kept)
    if (name != current) ::addSelectionOfName(matrix, name);
  if (!current.empty()) ::addSelectionOfName(matrix, current);
}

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
  const std::string path = pathToColumn(selectedColumn() + 1);
  return path.empty() ? "/" : path;
}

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
    if (found.isEmpty()) break;
    const QModelIndex index = found.first()->index();
    matrix->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    matrix->scrollTo(index);
    columnClicked(static_cast<int>(i));
    if (numberOfColumns() <= static_cast<int>(i) + 1) break;
  }
}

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
  laying_ = true;
  const int width = std::max(scroll_->viewport()->width(), kMinColumnWidth);
  const int shown = std::max(2, numberOfColumns());
  const int visible = std::clamp(std::min(shown, width / kMinColumnWidth), 1, kMaxVisibleColumns);
  const int spacing = stripLayout_->spacing();
  const int columnWidth = std::max(kMinColumnWidth, (width - (visible - 1) * spacing) / visible);
  const int height = scroll_->viewport()->height();
  for (auto* column : columns_) column->box->setFixedSize(columnWidth, height);
  const int n = std::max(1, numberOfColumns());
  strip_->resize(n * columnWidth + (n - 1) * spacing, height);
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
