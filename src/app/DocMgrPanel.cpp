/*
 * Shows documents as a list in which each item carries an integer stamp beside its title, so
 * selection and double clicks are reported by stamp. Rows are replaced as a whole by setRows,
 * which carries the selection over, while the optional callbacks tell the owner about a double
 * click or the panel being shown.
 */
#include "app/DocMgrPanel.h"

#include <QBrush>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

#include <set>

namespace {

constexpr int stampRole = Qt::UserRole + 1;

}  // namespace

void centerPanelOnScreen(QWidget* panel) {
  const QScreen* screen = panel->screen();
  if (!screen) return;
  // The frame includes the title bar, so the whole window is centred in the area left free by
  // system bars.
  QRect frame = panel->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  panel->move(frame.topLeft());
}

DocMgrPanel::DocMgrPanel(QWidget* parent) : QWidget(parent, Qt::Window), list_(new QListWidget(this)) {
  setWindowTitle(tr("Documents"));
  setObjectName("DocManager");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setUniformItemSizes(true);
  list_->setObjectName("DocBrowserColumn0");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(list_);
  setMinimumSize(180, 160);
  resize(220, 300);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (item && onDoubleClick) onDoubleClick(item->data(stampRole).toInt());
  });
}

void DocMgrPanel::setRows(const std::vector<Row>& rows) {
  // Must be read before clear() destroys the items. If stamp 7 was selected and the new rows hold
  // 7 and 9, row 7 is selected again even if its title changed.
  const auto kept = selectedStamps();
  const std::set<int> selected(kept.begin(), kept.end());
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (const Row& row : rows) {
    auto* item = new QListWidgetItem(QString::fromStdString(row.title), list_);
    item->setData(stampRole, row.stamp);
    if (row.queued) item->setForeground(QBrush(Qt::blue));
    // Works because the item was created inside the list; selecting an item without a list has no
    // effect.
    item->setSelected(selected.count(row.stamp) != 0);
  }
}

int DocMgrPanel::rowCount() const { return list_->count(); }

std::vector<int> DocMgrPanel::selectedStamps() const {
  std::vector<int> stamps;
  for (int row = 0; row < list_->count(); ++row)
    if (list_->item(row)->isSelected()) stamps.push_back(list_->item(row)->data(stampRole).toInt());
  return stamps;
}

bool DocMgrPanel::setPath(const std::string& path) {
  std::string name = path;
  while (!name.empty() && name.front() == '/') name.erase(name.begin());
  // Cleared before the search, so an unknown name leaves nothing selected. A path of slashes alone
  // ends here as a success.
  list_->clearSelection();
  if (name.empty()) return true;
  const QString title = QString::fromStdString(name);
  // The first row with exactly this title wins when titles repeat.
  for (int row = 0; row < list_->count(); ++row)
    if (list_->item(row)->text() == title) {
      list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
      return true;
    }
  return false;
}

void DocMgrPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (onShow) onShow();
}
