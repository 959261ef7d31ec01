#pragma once
// The document manager's panel: one column listing the documents by name,
// several rows selectable at once. Each row carries the document's unique
// stamp; queue documents show in blue. A double click hands the row's stamp
// to the manager. The panel is an ordinary window so that it can become the
// main window: the manager's selection rule depends on it.
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QListWidget;

// Centres a panel on its screen, as the application's modal panels open.
void centerPanelOnScreen(QWidget* panel);

class DocMgrPanel : public QWidget {
  Q_OBJECT

 public:
  struct Row {
    std::string title;
    int stamp = 0;
    bool queued = false;  // a queue document
  };

  explicit DocMgrPanel(QWidget* parent = nullptr);

  // Replaces the rows; the selection is kept for stamps still listed.
  void setRows(const std::vector<Row>& rows);
  int rowCount() const;
  // The stamps of the selected rows, top to bottom.
  std::vector<int> selectedStamps() const;
  // "/" selects nothing; "/name" (or "name") selects the first row of that
  // title alone. False when no row has it.
  bool setPath(const std::string& path);
  QListWidget* list() const { return list_; }

  std::function<void(int stamp)> onDoubleClick;
  // Showing the panel (windowDidExpose:).
  std::function<void()> onShow;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QListWidget* list_;
};
