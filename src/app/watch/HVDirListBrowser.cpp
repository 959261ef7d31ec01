/*
 * Lets the user edit a list of folder names held in filenames_, with the rows as a mere picture of
 * it. Adding, removing and dropping change filenames_ first and then rebuild the rows through
 * reloadColumn, which also refreshes the remove button. Panel choices and dropped items pass the
 * same isAcceptableDirectory test before addName stores them. The constructor loads the list under
 * the default key, so an owner that sets another key has to call readDefaults afterwards to show
 * that list.
 */
#include "app/watch/HVDirListBrowser.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <filesystem>

#include "kit/ModalDialogs.h"
#include "kit/StringPaths.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

HVDirListBrowser::HVDirListBrowser(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defaultDir_ = stringByExpandingTildeInPath("~");
  connect(this, &QListWidget::itemSelectionChanged, this, [this] { updateRemoveButton(); });
  readDefaults();
}

void HVDirListBrowser::setRemoveButton(QAbstractButton* button) {
  removeButton_ = button;
  updateRemoveButton();
}

// The extension must match an acceptable type exactly, case included. Names with a tilde are
// expanded before the disk is asked, and the error_code form makes a missing path answer false
// instead of throwing.
bool HVDirListBrowser::isAcceptableDirectory(const std::string& path) const {
  if (acceptableTypes_) {
    const std::string extension = pathExtension(path);
    if (std::find(acceptableTypes_->begin(), acceptableTypes_->end(), extension) == acceptableTypes_->end())
      return false;
  }
  std::error_code error;
  return std::filesystem::is_directory(stringByExpandingTildeInPath(path), error);
}

void HVDirListBrowser::addName(const std::string& path) {
  // Comparing abbreviated names makes a folder under the home directory one entry, whether it
  // comes as a full path or with a tilde. The rows stay as they are until the caller runs
  // reloadColumn.
  const std::string name = stringByAbbreviatingWithTildeInPath(path);
  if (std::find(filenames_.begin(), filenames_.end(), name) != filenames_.end()) return;
  filenames_.push_back(name);
  std::sort(filenames_.begin(), filenames_.end());
}

void HVDirListBrowser::add() {
  QFileDialog panel(this);
  if (addTitle_) panel.setWindowTitle(QString::fromStdString(*addTitle_));
  panel.setFileMode(QFileDialog::Directory);
  panel.setOption(QFileDialog::ShowDirsOnly, false);
  panel.setDirectory(QString::fromStdString(defaultDir_));
  if (ModalDialogs::run(panel) == QDialog::Accepted) {
    for (const QString& chosen : panel.selectedFiles())
      if (isAcceptableDirectory(chosen.toStdString())) addName(chosen.toStdString());
    defaultDir_ = panel.directory().absolutePath().toStdString();
  }
  reloadColumn();
}

void HVDirListBrowser::remove() {
  // The items stay valid through the loop because the rows are rebuilt only after it. Each
  // selected row erases one name equal to its text.
  for (const QListWidgetItem* item : selectedItems()) {
    auto it = std::find(filenames_.begin(), filenames_.end(), item->text().toStdString());
    if (it != filenames_.end()) filenames_.erase(it);
  }
  reloadColumn();
}

void HVDirListBrowser::ok() {
  saveDefaults();
  if (QWidget* w = window(); w && w != this) w->close();
}

void HVDirListBrowser::saveDefaults() {
  PlistValue list = PlistValue::Array{};
  for (const std::string& name : filenames_) list.addObject(PlistValue(name));
  UserDefaults::standardUserDefaults().setObject(PropertyList::toText(list), defaultName_);
}

// Missing text, unreadable text and a value that is no array all give an empty list; entries that
// are not strings are skipped.
std::vector<std::string> HVDirListBrowser::directories() const {
  std::vector<std::string> out;
  const std::optional<std::string> text = UserDefaults::standardUserDefaults().stringForKey(defaultName_);
  if (!text) return out;
  const std::optional<PlistValue> list = PropertyList::fromText(*text);
  if (!list || !list->isArray()) return out;
  for (size_t i = 0; i < list->count(); ++i)
    if (list->objectAtIndex(i).isString()) out.push_back(list->objectAtIndex(i).asString());
  return out;
}

void HVDirListBrowser::readDefaults() {
  filenames_ = directories();
  reloadColumn();
}

void HVDirListBrowser::setDirectories(const std::vector<std::string>& folders) {
  filenames_ = folders;
  reloadColumn();
}

void HVDirListBrowser::reloadColumn() {
  clear();
  for (const std::string& name : filenames_) addItem(QString::fromStdString(name));
  // clear() has dropped the selection, so the button is set again here.
  updateRemoveButton();
}

void HVDirListBrowser::updateRemoveButton() {
  if (removeButton_) removeButton_->setEnabled(!selectedItems().isEmpty());
}

// The drag and drop handlers share this filter, so a drag is welcomed by the same test that its
// drop applies. One acceptable folder dragged with two plain files yields just the folder.
std::vector<std::string> HVDirListBrowser::acceptableIn(const QMimeData* data) const {
  std::vector<std::string> out;
  if (!data || !data->hasUrls()) return out;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && isAcceptableDirectory(url.toLocalFile().toStdString()))
      out.push_back(url.toLocalFile().toStdString());
  return out;
}

void HVDirListBrowser::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptableIn(event->mimeData()).empty()) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void HVDirListBrowser::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptableIn(event->mimeData()).empty()) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void HVDirListBrowser::dropEvent(QDropEvent* event) {
  const std::vector<std::string> folders = acceptableIn(event->mimeData());
  for (const std::string& folder : folders) addName(folder);
  if (folders.empty()) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  reloadColumn();
}
