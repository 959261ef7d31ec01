#pragma once
// The document manager's browser: column 0 lists the documents, column 1
// (shown only while the batch queue is) the queued actions of the queue
// document selected in column 0. Image files dropped on it become queue
// documents; Delete closes the documents selected in column 0 or, with
// rows of column 1 selected, takes those actions off the queue.
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class DocMgr;
class QListWidget;
class QMimeData;

class DocBrowser : public QWidget {
 public:
  struct Row {
    std::string title;
    int tag = 0;
    bool inDb = true;   // false: a queue document, shown in blue
    bool leaf = true;   // false: its queued actions open in column 1
  };

  explicit DocBrowser(QWidget* parent = nullptr);

  // Not retained: the manager owns the panel this browser lives in.
  void setOwner(DocMgr* owner) { owner_ = owner; }
  DocMgr* owner() const { return owner_; }

  QListWidget* column(int index) const;
  // 1 or 2; the second column shows only with 2.
  void setMaxVisibleColumns(int count);
  int maxVisibleColumns() const { return maxVisibleColumns_; }
  // Replaces the rows; the selection is kept for tags still listed.
  void setRows(int column, const std::vector<Row>& rows);
  // The tags of the selected rows, top to bottom.
  std::vector<int> selectedTags(int column) const;
  // 1 when rows of the shown column 1 are selected, else 0.
  int selectedColumn() const;
  // Selects exactly the rows of column 0 with these titles.
  void selectRowsWithTitles(const std::vector<std::string>& titles);
  std::vector<std::string> selectedTitles(int column) const;

  // Run on every change of the selection in column 0 (the browser's
  // action); unset while the queue is hidden.
  std::function<void()> action;
  // Column 1's rows for the selection of column 0.
  std::function<std::vector<Row>()> actionRows;

  // The dragged file names with an extension a document can be read from,
  // in pasteboard order.
  static std::vector<std::string> readablePaths(const QMimeData* data);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void column0Changed();
  void keyDown(int key);

  DocMgr* owner_ = nullptr;
  QListWidget* columns_[2];
  int maxVisibleColumns_ = 1;
};
