#pragma once
// What the scheduler panel's job browser asks of its delegate: the rows of
// its column, made afresh whenever the column is loaded.
#include <vector>

class SchedulerBrowser;
class SchedulerCell;

class SchedulerBrowserDelegate {
 public:
  virtual ~SchedulerBrowserDelegate() = default;
  // Fills the column: the matrix arrives empty and leaves with the rows.
  virtual void browserCreateRowsForColumn(SchedulerBrowser& sender, int column, std::vector<SchedulerCell>& matrix) = 0;
  // A column held valid is kept as it is when reloaded.
  virtual bool browserIsColumnValid(SchedulerBrowser& sender, int column) = 0;
};
