/*
 * Shows documents and their queued actions in two lists and passes the user's input on to the
 * owning DocMgr. A new selection in column 0 refills column 1 through the actionRows callback and
 * then runs action. Rows are replaced with the list's signals blocked, so a refill does not pass
 * for a selection made by the user. Drops are reduced to readable local files, and an event filter
 * on both lists catches the delete keys.
 */
#include "app/documents/DocBrowser.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>
#include <set>

#include "app/documents/DBBrowserCell.h"
#include "app/documents/DocMgr.h"
#include "app/io/IOManager.h"

namespace {

// Branch rows end in the browser's arrow, as in any column browser.
class BranchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (index.data(DBBrowserCell::leafRole).toBool()) return;
    // In a row 100 pixels wide the box covers x 86 to 95: a strip 10 wide that stops 4 short of
    // the right edge.
    const QRect box = option.rect.adjusted(option.rect.width() - 14, 0, -4, 0);
    const QPointF c = box.center();
    const QPolygonF arrow({c + QPointF(-3, -4), c + QPointF(3, 0), c + QPointF(-3, 4)});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option.state & QStyle::State_Selected ? option.palette.highlightedText()
                                                            : option.palette.text());
    painter->drawPolygon(arrow);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Keeps the title clear of the arrow. Leaf rows get the room too, because the lists use
    // uniform item sizes.
    size.rwidth() += 16;
    return size;
  }
};

bool hasReadableExtension(const std::string& path) { return IOManager::isReadableDocument(path); }

}  // namespace

DocBrowser::DocBrowser(QWidget* parent) : QWidget(parent) {
  setObjectName("DocBrowser");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  for (int i = 0; i < 2; ++i) {
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("DocBrowserColumn%1").arg(i));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new BranchDelegate(list));
    list->installEventFilter(this);
    layout->addWidget(list);
    columns_[i] = list;
  }
  columns_[1]->hide();
  setAcceptDrops(true);
  connect(columns_[0], &QListWidget::itemSelectionChanged, this, [this] { column0Changed(); });
}

// An index other than 1 means column 0, so the result is not null for a wrong index.
QListWidget* DocBrowser::column(int index) const { return columns_[index == 1 ? 1 : 0]; }

void DocBrowser::setMaxVisibleColumns(int count) {
  maxVisibleColumns_ = count >= 2 ? 2 : 1;
  columns_[1]->setVisible(maxVisibleColumns_ == 2);
  if (maxVisibleColumns_ == 1) columns_[1]->clear();
}

void DocBrowser::setRows(int index, const std::vector<Row>& rows) {
  QListWidget* list = column(index);
  // The selection is noted before the clear and matched by tag, so a document stays selected when
  // sorting moves its row. Tags in column 1 are positions, so a caller that removes actions has to
  // clear the selection first.
  const auto kept = selectedTags(index);
  const std::set<int> selected(kept.begin(), kept.end());
  {
    const QSignalBlocker quiet(list);
    list->clear();
    for (const Row& row : rows) {
      auto* cell = new DBBrowserCell;
      cell->setInDb(row.inDb);
      cell->setTag(row.tag);
      cell->setLeaf(row.leaf);
      cell->setStringValue(row.title);
      list->addItem(cell);
      // Must follow addItem: an item that is in no list cannot be selected.
      cell->setSelected(selected.count(row.tag) != 0);
    }
  }
  // The blocked signals kept column0Changed from running, so column 1 is refilled here. The
  // recursion ends there, as its index is 1.
  if (index == 0 && maxVisibleColumns_ == 2 && actionRows) setRows(1, actionRows());
}

std::vector<int> DocBrowser::selectedTags(int index) const {
  std::vector<int> tags;
  const QListWidget* list = column(index);
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected()) tags.push_back(list->item(row)->data(DBBrowserCell::tagRole).toInt());
  return tags;
}

std::vector<std::string> DocBrowser::selectedTitles(int index) const {
  std::vector<std::string> titles;
  const QListWidget* list = column(index);
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected()) titles.push_back(list->item(row)->text().toStdString());
  return titles;
}

int DocBrowser::selectedColumn() const {
  return maxVisibleColumns_ == 2 && !selectedTags(1).empty() ? 1 : 0;
}

void DocBrowser::selectRowsWithTitles(const std::vector<std::string>& titles) {
  // Titles are matched as a set: two rows with the same title are both selected, and a title that
  // is not listed is ignored.
  const std::set<std::string> wanted(titles.begin(), titles.end());
  QListWidget* list = columns_[0];
  const QSignalBlocker quiet(list);
  for (int row = 0; row < list->count(); ++row)
    list->item(row)->setSelected(wanted.count(list->item(row)->text().toStdString()) != 0);
  // One change for the whole selection.
  column0Changed();
}

void DocBrowser::column0Changed() {
  // Column 1 is refilled first, so action already sees the rows of the new selection.
  if (maxVisibleColumns_ == 2 && actionRows) setRows(1, actionRows());
  if (action) action();
}

std::vector<std::string> DocBrowser::readablePaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const std::string path = url.toLocalFile().toStdString();
    if (hasReadableExtension(path)) paths.push_back(path);
  }
  return paths;
}

void DocBrowser::dragEnterEvent(QDragEnterEvent* event) {
  if (readablePaths(event->mimeData()).empty()) return event->ignore();
  // Forced to a copy, so that a source offering a move does not take its files away after the
  // drop.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void DocBrowser::dragMoveEvent(QDragMoveEvent* event) {
  if (readablePaths(event->mimeData()).empty()) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void DocBrowser::dropEvent(QDropEvent* event) {
  const auto paths = readablePaths(event->mimeData());
  if (paths.empty() || !owner_) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  owner_->addVirtualDocuments(paths);
}

bool DocBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == columns_[0] || watched == columns_[1])) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
      keyDown(key);
      // Returning true keeps the key from the list itself.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DocBrowser::keyDown(int) {
  if (!owner_) return;
  // Neither call passes a selection along; the manager works out for itself which documents or
  // actions are meant.
  if (selectedColumn() == 0)
    owner_->close();
  else
    owner_->deleteSelectedActions();
}
