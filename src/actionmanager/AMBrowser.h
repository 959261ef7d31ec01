#pragma once
// The action manager's column browser: column 0 lists the top folder of the
// set, and each folder selected alone opens the next column with its
// children. The rows of a column come from the delegate (the window) each
// time the column is loaded. A click sends the action, a double click the
// double action. Several rows of one column may be selected.
//
// The browser's path is "/" followed by the names selected from column 0
// to the last column with a selection, joined with "/" (the current row of
// a column with several selected). Main thread only.
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class AMBrowserMatrix;
class ActionManager;
class QMimeData;
class QLabel;
class QScrollArea;
class QHBoxLayout;

class AMBrowser : public QWidget {
  Q_OBJECT

 public:
  // One row: the entry's name, whether it opens no column, and its type
  // (0: the entry has a file; 3: it has none and shows in italics).
  struct Cell {
    std::string name;
    bool leaf = true;
    int type = 0;
  };

  static constexpr int kMinColumnWidth = 85;
  static constexpr int kMaxVisibleColumns = 8;
  static constexpr int kRowHeight = 18;

  explicit AMBrowser(QWidget* parent = nullptr);
  ~AMBrowser() override;

  // The window whose set this browser shows (not owned).
  void setOwner(ActionManager* owner) { owner_ = owner; }
  ActionManager* owner() const { return owner_; }
  // The visible column under the point (browser coordinates); -1 when none.
  int draggingColumn(const QPoint& point) const;
  // What a drop of the data over the column would do: a move of entries
  // (MoveAction), a copy of entries, files or engine texts (CopyAction),
  // opening documents (LinkAction) or nothing (IgnoreAction).
  Qt::DropAction dropOperation(const QMimeData* data, Qt::DropActions allowed, int column) const;
  // Carries the drop out; whether it succeeded.
  bool performDrop(const QMimeData* data, Qt::DropActions allowed, int column);

  // The cells: names too wide for their column lose their beginning
  // ("..ame") when the switch is on; the platform clips them otherwise.
  static void setAbbreviatesByDeletingPrefix(bool abbreviate);
  static bool abbreviatesByDeletingPrefix();
  // The name as drawn in a cell of width `width` beside a branch image of
  // `branch`, measured with `measure`.
  static QString abbreviatedName(const QString& name, double width, double branch,
                                 const std::function<double(const QString&)>& measure);
  // The font of the entry and history browsers, from the preferences.
  static QFont cellFont();

  // The rows of a column from the full path of the folder it lists.
  void setRowsProvider(std::function<std::vector<Cell>(int column, const std::string& folder)> provider) {
    provider_ = std::move(provider);
  }
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  void setDoubleAction(std::function<void()> action) { doubleAction_ = std::move(action); }
  void setTitleOfColumn0(const QString& title) { title0_ = title; }

  // Column 0 made afresh, every other column gone.
  void loadColumnZero();
  // The column made afresh (columns after it go), keeping the selection
  // of rows whose names are still there.
  void reloadColumn(int column);

  std::string path() const;
  // Selects along the path, opening the columns on the way; stops at the
  // first name a column does not have. Sends no action.
  void setPath(const std::string& path);
  // The last column with a selection; -1 when none.
  int selectedColumn() const;
  // The names selected in the selected column, in row order.
  std::vector<std::string> selectedCells() const;
  // Adds the row of that name in the selected column to the selection.
  void addSelectionOfName(const std::string& name);
  void sendAction();
  // The path of the names selected in the columns before this one ("/" for column 0).
  std::string pathToColumn(int column) const;

  int numberOfColumns() const { return static_cast<int>(columns_.size()); }
  AMBrowserMatrix* matrixInColumn(int column) const;
  // The cell of a row, for tests and the window.
  const Cell* cellAt(int column, int row) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Column;
  void addColumn();
  void fillColumn(int column);
  void removeColumnsAfter(int column);
  // A click in a column: later columns go; a single folder opens its column.
  void columnClicked(int column);
  void layoutColumns();

  ActionManager* owner_ = nullptr;
  // The references of the drag over the browser, read once per drag.
  std::optional<std::vector<std::string>> dragRef_;
  std::function<std::vector<Cell>(int, const std::string&)> provider_;
  std::function<void()> action_;
  std::function<void()> doubleAction_;
  QString title0_ = "/";
  QScrollArea* scroll_ = nullptr;
  QWidget* strip_ = nullptr;
  QHBoxLayout* stripLayout_ = nullptr;
  std::vector<Column*> columns_;
  bool filling_ = false;
  bool laying_ = false;
};
