#pragma once
// An editable list of folders in one column: folders are added through an
// open panel or by dragging them in, selected ones removed, and the list is
// kept in the user defaults under the owner's key ("ProcessDirs" unless set)
// as the property-list text of an array of tilde-abbreviated paths. The
// shown list reaches the defaults only through saveDefaults (or ok).
#include <QListWidget>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

class HVDirListBrowser : public QListWidget {
 public:
  explicit HVDirListBrowser(QWidget* parent = nullptr);

  void setDefaultName(const std::string& name) { defaultName_ = name; }
  const std::string& defaultName() const { return defaultName_; }
  void setAddTitle(const std::optional<std::string>& title) { addTitle_ = title; }
  const std::optional<std::string>& addTitle() const { return addTitle_; }
  // Extensions a folder must have; none accepts any folder.
  void setAcceptableTypes(const std::optional<std::vector<std::string>>& types) { acceptableTypes_ = types; }
  const std::optional<std::vector<std::string>>& acceptableTypes() const { return acceptableTypes_; }
  void setDefaultOpenDirectory(const std::string& folder) { defaultDir_ = folder; }
  const std::string& defaultOpenDirectory() const { return defaultDir_; }
  // Enabled only while rows are selected.
  void setRemoveButton(QAbstractButton* button);

  bool isAcceptableDirectory(const std::string& path) const;
  // Keeps one entry per folder, sorted.
  void addName(const std::string& path);
  // The shown list, tilde-abbreviated.
  const std::vector<std::string>& filenames() const { return filenames_; }

  // The commands.
  void add();
  void remove();
  void ok();

  void saveDefaults();
  void readDefaults();
  // The list as last saved; setDirectories shows a list without storing it.
  std::vector<std::string> directories() const;
  int numDirectories() const { return int(directories().size()); }
  void setDirectories(const std::vector<std::string>& folders);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void reloadColumn();
  void updateRemoveButton();
  std::vector<std::string> acceptableIn(const QMimeData* data) const;

  QPointer<QAbstractButton> removeButton_;
  std::string defaultName_ = "ProcessDirs";
  std::optional<std::string> addTitle_;
  std::string defaultDir_;
  std::vector<std::string> filenames_;
  std::optional<std::vector<std::string>> acceptableTypes_;
};

// The list as interface files place it: texts from the "Main" table.
class DirListBrowser : public HVDirListBrowser {
 public:
  using HVDirListBrowser::HVDirListBrowser;
  static std::string stringFileName() { return "Main"; }
};
