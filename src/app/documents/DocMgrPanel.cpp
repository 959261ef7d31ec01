/*
 * Builds the window that lists the documents and passes double clicks and the showing of the
 * window to callbacks. Rows enter the browser's first column with a stamp as their tag, and the
 * selection and double clicks are read back through that tag, so two rows may share a title;
 * setPath alone goes by title. The queue's on or off state has no field of its own here: the
 * browser's count of visible columns is that state.
 */
#include "app/documents/DocMgrPanel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/documents/DBBrowserCell.h"
#include "document/layers/LayerEnvironment.h"

namespace {

QString text(const char* key) { return QString::fromStdString(LayerEnvironment::current().localizedString(key)); }

}  // namespace

void centerPanelOnScreen(QWidget* panel) {
  const QScreen* screen = panel->screen();
  if (!screen) return;
  QRect frame = panel->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  panel->move(frame.topLeft());
}

DocMgrPanel::DocMgrPanel(QWidget* parent)
    : QWidget(parent, Qt::Window),
      browser_(new DocBrowser(this)),
      scheduleButton_(new QPushButton(text("BatchQueue"), this)),
      execButton_(new QPushButton(text("BatchExecute"), this)) {
  setWindowTitle(tr("Documents"));
  setObjectName("DocManager");
  // Its selected rows are what document commands work on while it is main.
  setProperty("becomesMain", true);
  scheduleButton_->setObjectName("scheduleButton");
  scheduleButton_->setCheckable(true);
  execButton_->setObjectName("execButton");
  execButton_->setEnabled(false);
  execButton_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(browser_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  buttons->addWidget(scheduleButton_, 1);
  buttons->addWidget(execButton_, 1);
  layout->addLayout(buttons);
  setMinimumSize(180, 160);
  resize(220, 300);
  // The callback is tested at each click, so it may be set after construction or left empty.
  connect(list(), &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (item && onDoubleClick) onDoubleClick(item->data(DBBrowserCell::tagRole).toInt());
  });
}

QListWidget* DocMgrPanel::list() const { return browser_->column(0); }

void DocMgrPanel::setRows(const std::vector<Row>& rows) {
  std::vector<DocBrowser::Row> cells;
  // Both flags go in inverted: a row with queued and branch both true becomes {title, stamp,
  // false, false}.
  for (const Row& row : rows) cells.push_back({row.title, row.stamp, !row.queued, !row.branch});
  browser_->setRows(0, cells);
}

int DocMgrPanel::rowCount() const { return list()->count(); }

std::vector<int> DocMgrPanel::selectedStamps() const { return browser_->selectedTags(0); }

bool DocMgrPanel::setPath(const std::string& path) {
  std::string name = path;
  while (!name.empty() && name.front() == '/') name.erase(name.begin());
  // The old selection goes before the search, so a title that is not found leaves nothing
  // selected.
  QListWidget* column = list();
  column->clearSelection();
  if (name.empty()) return true;
  const QString title = QString::fromStdString(name);
  for (int row = 0; row < column->count(); ++row)
    if (column->item(row)->text() == title) {
      column->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
      return true;
    }
  return false;
}

void DocMgrPanel::setScheduling(bool on) {
  // Without this test a repeated call would double or halve the sizes again.
  if (on == (browser_->maxVisibleColumns() == 2)) return;
  const QSize minimum = minimumSize();
  const QSize content = size();
  if (on) {
    setMinimumSize(minimum.width() * 2, minimum.height());
    browser_->setMaxVisibleColumns(2);
    execButton_->show();
    resize(content.width() * 2, content.height());
  } else {
    browser_->setMaxVisibleColumns(1);
    execButton_->hide();
    // The minimum must shrink before the resize: from 440 wide with a minimum of 360, a resize to
    // 220 would stop at 360.
    setMinimumSize(minimum.width() / 2, minimum.height());
    resize(content.width() / 2, content.height());
  }
}

void DocMgrPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (onShow) onShow();
}
