#pragma once
// The document manager's panel: the browser listing the documents by name
// (several rows selectable at once, each carrying the document's unique
// stamp, queue documents in blue) and the queue switch. With the switch on
// the panel doubles its width for the second column (the queued actions)
// and shows Execute beside the switch. A double click hands the row's stamp
// to the manager. The panel is an ordinary window so that it can become the
// main window: the manager's selection rule depends on it.
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/documents/DocBrowser.h"

class QListWidget;
class QPushButton;

// Centres a panel on its screen, as the application's modal panels open.
void centerPanelOnScreen(QWidget* panel);

class DocMgrPanel : public QWidget {
  Q_OBJECT

 public:
  struct Row {
    std::string title;
    int stamp = 0;
    bool queued = false;  // a queue document
    bool branch = false;  // its queued actions open in the second column
  };

  explicit DocMgrPanel(QWidget* parent = nullptr);

  // Replaces the rows of the first column; the selection is kept for
  // stamps still listed.
  void setRows(const std::vector<Row>& rows);
  int rowCount() const;
  // The stamps of the selected rows, top to bottom.
  std::vector<int> selectedStamps() const;
  // "/" selects nothing; "/name" (or "name") selects the first row of that
  // title alone. False when no row has it.
  bool setPath(const std::string& path);
  QListWidget* list() const;
  DocBrowser* browser() const { return browser_; }
  QPushButton* scheduleButton() const { return scheduleButton_; }
  QPushButton* execButton() const { return execButton_; }

  // The queue shown or hidden: the width doubles or halves (the minimum
  // too), the second column and Execute come or go.
  void setScheduling(bool on);

  std::function<void(int stamp)> onDoubleClick;
  // Showing the panel (windowDidExpose:).
  std::function<void()> onShow;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  DocBrowser* browser_;
  QPushButton* scheduleButton_;
  QPushButton* execButton_;
};
