/*
 * Searches the active manager's tree by name. A step flattens the tree into full paths, sorts them
 * and scans from just past the selected entry, and a hit becomes the window's new selection. No
 * position is kept between steps: the selection itself marks where to go on, and the paths are
 * gathered afresh, so edits to the tree are picked up.
 */
#include "actionmanager/ActionFinder.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "actionmanager/ActionManager.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/ObjMgrDirectory.h"
#include "app/documents/DocMgr.h"
#include "document/layers/LayerEnvironment.h"
#include "platform/WindowFrameAutosave.h"

namespace {
QString text(const std::string& key) {
  return QString::fromStdString(LayerEnvironment::current().localizedString(key));
}

// "/Blur/Soft" gives "Soft"; a path without a slash is taken whole.
std::string lastComponent(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

ActionFinder* ActionFinder::sharedInstance() {
  // Made on first use and never deleted here, so the pointer may be kept.
  static ActionFinder* finder = new ActionFinder;
  return finder;
}

ActionFinder::ActionFinder() {
  auto* panel = new QWidget(nullptr, Qt::Tool);
  panel_ = panel;
  panel->setObjectName("actionFinder");
  panel->setWindowTitle(text("FindActionTitle"));
  auto* layout = new QVBoxLayout(panel);
  auto* form = new QFormLayout;
  string_ = new QLineEdit(panel);
  string_->setObjectName("findString");
  string_->setMinimumWidth(220);
  form->addRow(text("FindActionLabel"), string_);
  layout->addLayout(form);
  auto* row = new QHBoxLayout;
  sensitive_ = new QCheckBox(text("FindActionCase"), panel);
  sensitive_->setObjectName("findSensitive");
  button_ = new QPushButton(text("FindActionNext"), panel);
  button_->setObjectName("findButton");
  button_->setDefault(true);
  row->addWidget(sensitive_);
  row->addStretch(1);
  row->addWidget(button_);
  layout->addLayout(row);
  connect(button_, &QPushButton::clicked, this, [this] { next(); });
  connect(string_, &QLineEdit::returnPressed, this, [this] { next(); });
  panel->adjustSize();
  setFrameAutosaveName(panel, "ActionFinder");
}

void ActionFinder::openPanel() {
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
}

void ActionFinder::appendEntriesIn(const ObjMgrDirectory& folder, std::vector<std::string>& names) {
  for (const auto& child : folder.entries()) names.push_back(child->fullPath());
  for (const auto& child : folder.entries())
    if (auto sub = std::dynamic_pointer_cast<ObjMgrDirectory>(child)) appendEntriesIn(*sub, names);
}

// Only last components are compared, so a folder's name does not match everything inside it. With
// five paths and start 3, it looks at 3 and 4, then from 0 on. A start equal to names.size() makes
// the first scan empty and goes straight to the wrap.
int ActionFinder::findInNames(const std::vector<std::string>& names, size_t start, const std::string& text,
                              bool caseSensitive) {
  const QString needle = QString::fromStdString(text);
  const auto cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  auto scan = [&](size_t from) -> int {
    for (size_t i = from; i < names.size(); ++i)
      if (QString::fromStdString(lastComponent(names[i])).contains(needle, cs)) return static_cast<int>(i);
    return -1;
  };
  int found = scan(start);
  if (found < 0 && start != 0) found = scan(0);
  return found;
}

void ActionFinder::next() {
  const std::string needle = string_->text().toStdString();
  ActionManager* manager = ActionManager::activeManager();
  if (needle.empty() || !manager) return DocMgr::beep();
  std::vector<std::string> allNames;
  appendEntriesIn(*manager->tree().rootEntry(), allNames);
  // This order decides what "next" means: "/A/x" comes before "/B", whatever level they are on.
  std::sort(allNames.begin(), allNames.end());
  size_t start = 0;
  if (manager->hasSelection()) {
    if (auto selected = manager->selectedEntry()) {
      const auto at = std::find(allNames.begin(), allNames.end(), selected->fullPath());
      // One past the selection, so an entry at index 4 starts the scan at 5 and does not find
      // itself first. When it is the sole match, the wrap finds it again.
      if (at != allNames.end()) start = static_cast<size_t>(at - allNames.begin()) + 1;
    }
  }
  const int found = findInNames(allNames, start, needle, sensitive_->isChecked());
  if (found < 0) {
    DocMgr::beep();
    string_->setFocus();
    return;
  }
  button_->setFocus();
  if (auto entry = manager->entryNamed(allNames[found])) manager->selectEntries({entry});
}
