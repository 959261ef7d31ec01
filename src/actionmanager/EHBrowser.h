#pragma once
// The action history: one list for the whole application of the parameter
// dictionaries most recently applied to documents, newest first, at most
// 20 once new items arrive; kept in "ActionHistory" between sessions. Every
// action-manager window shows it in one of these browsers: a click sends
// the single action (the window selects the item's saved entry), a double
// click the double action, and an item drags as its engine-data text.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/BrowserColumn.h"

class EngineData;
class QStandardItemModel;

class EHBrowser : public BrowserColumn {
  Q_OBJECT

 public:
  static constexpr int kLimit = 20;

  explicit EHBrowser(QWidget* parent = nullptr);
  ~EHBrowser() override;

  // Records an applied item (a copy of it) and reloads every browser.
  static void addEngineData(const std::shared_ptr<EngineData>& data);
  static const std::vector<std::shared_ptr<EngineData>>& history();
  static void refreshAll();
  // Replaces the history by the file's items; NO (and an empty history)
  // for a file that cannot be read or parsed; a missing file is empty.
  static bool setupFromFile(const std::string& path);
  // Writes the history atomically; whether it was written.
  static bool archiveToFile(const std::string& path);
  static void clearHistory();

  // Joins the browsers that reload with the history; reloads.
  void registerSelf();
  void unregisterSelf();
  void reloadColumnZero();
  // The item of the selected row; nil when none.
  std::shared_ptr<EngineData> selectedItem() const;
  void setAction(std::function<void(const EngineData&)> action) { action_ = std::move(action); }
  void setDoubleAction(std::function<void()> action) { doubleAction_ = std::move(action); }
  // Without a window's double action: the selected item in an inspector
  // that applies it only.
  void pressed2();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void dragItem(const EngineData& item, const QPoint& at);

  QStandardItemModel* model_ = nullptr;
  std::function<void(const EngineData&)> action_;
  std::function<void()> doubleAction_;
  bool registered_ = false;
};
