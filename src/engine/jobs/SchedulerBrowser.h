#pragma once
// The scheduler panel's job browser: one column of SchedulerCell rows that
// its delegate (the scheduler) makes afresh whenever the column is loaded.
// A click on a row sends the action, a double click the double action.
// The column never takes the keyboard focus (BrowserColumn). Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include <QRect>

#include "engine/jobs/SchedulerBrowserDelegate.h"
#include "engine/jobs/SchedulerCell.h"
#include "kit/BrowserColumn.h"

class SchedulerBrowser : public BrowserColumn {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 18;

  explicit SchedulerBrowser(QWidget* parent = nullptr);
  ~SchedulerBrowser() override;

  void setDelegate(SchedulerBrowserDelegate* delegate) { delegate_ = delegate; }  // not owned
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  void setDoubleAction(std::function<void()> action) { doubleAction_ = std::move(action); }

  // Makes the column from the delegate's rows.
  void loadColumnZero();
  // Makes the column again unless the delegate holds it valid. The row that
  // was selected stays selected when a row of the same kind (and, for a
  // job, the same stamp) is made again.
  void reloadColumn(int column);

  int numberOfRows() const { return static_cast<int>(cells_.size()); }
  const SchedulerCell* cellAtRow(int row) const;
  int selectedRow() const;  // -1 when none
  const SchedulerCell* selectedCell() const;
  // Selects the row (none for -1) without sending the action.
  void selectRow(int row);

  // The visible part of the column in content coordinates, and scrolling
  // the column so that a rectangle remembered from it is visible again.
  QRect visibleRectOfColumn() const;
  void scrollRectToVisible(const QRect& rect);

 protected:
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  class Model;
  class CellDelegate;

  void rebuild();

  SchedulerBrowserDelegate* delegate_ = nullptr;
  std::function<void()> action_;
  std::function<void()> doubleAction_;
  std::vector<SchedulerCell> cells_;
  Model* model_;  // owned by the view as its child
};
