/*
 * Keeps one history of applied engine data for the whole program and shows it in any number of
 * browsers. A change goes to the shared list, and refreshAll then rebuilds the rows of the
 * registered browsers, so a browser shows later changes only after registerSelf. Rows store an
 * index into the list, which is why each change to the list has to be followed by a rebuild.
 */
#include "actionmanager/EHBrowser.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardItemModel>

#include <algorithm>
#include <filesystem>

#include "actionmanager/AMBrowser.h"
#include "actionmanager/ActionReferenceSource.h"
#include "actionmanager/EngineInspector.h"
#include "app/documents/DocMgr.h"
#include "app/io/IOManager.h"
#include "app/shell/Orvella3Hooks.h"
#include "engine/core/ActionData.h"
#include "kit/MouseDragged.h"
#include "platform/PropertyList.h"

namespace {

constexpr int kItemRole = Qt::UserRole + 1;

// The list is made on the first call, so it does not matter in which order the program's static
// objects are set up.
std::vector<std::shared_ptr<EngineData>>& items() {
  static std::vector<std::shared_ptr<EngineData>> list;
  return list;
}

std::vector<EHBrowser*>& browsers() {
  static std::vector<EHBrowser*> list;
  return list;
}

// Applied items reach the history; the application reads and writes it.
const bool hooksRegistered = [] {
  DocMgr::setActionHistory([](const std::shared_ptr<EngineData>& data) { EHBrowser::addEngineData(data); });
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  hooks.readActionHistory = [](const std::string& path) { EHBrowser::setupFromFile(path); };
  hooks.writeActionHistory = [](const std::string& path) {
    if (!EHBrowser::archiveToFile(path)) qWarning("The action history could not be written to %s", path.c_str());
  };
  return true;
}();

}  // namespace

EHBrowser::EHBrowser(QWidget* parent) : BrowserColumn(parent) {
  (void)hooksRegistered;
  model_ = new QStandardItemModel(this);
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextElideMode(Qt::ElideLeft);
}

EHBrowser::~EHBrowser() { unregisterSelf(); }

const std::vector<std::shared_ptr<EngineData>>& EHBrowser::history() { return items(); }

void EHBrowser::addEngineData(const std::shared_ptr<EngineData>& data) {
  if (!data) return;
  auto& list = items();
  // The history keeps its own copy: the caller may change its object later.
  const auto equal = [&](const std::shared_ptr<EngineData>& item) { return item->isEqual(*data); };
  // An item equal to the new one is taken out first, so applying it again moves it to the front.
  // The list cannot grow that way, and only a new item can push the last one out.
  if (std::any_of(list.begin(), list.end(), equal)) {
    list.erase(std::remove_if(list.begin(), list.end(), equal), list.end());
    list.insert(list.begin(), data->copy());
  } else {
    list.insert(list.begin(), data->copy());
    if (list.size() > static_cast<size_t>(kLimit)) list.pop_back();
  }
  refreshAll();
}

void EHBrowser::refreshAll() {
  for (EHBrowser* browser : browsers()) browser->reloadColumnZero();
}

void EHBrowser::clearHistory() {
  items().clear();
  refreshAll();
}

// The old history is dropped before reading. A missing file is no error and leaves it empty; a
// file that is not an array gives false. Elements that are no dictionary or describe no engine
// data are skipped, and the rest keep the file's order, newest first as archiveToFile wrote them.
bool EHBrowser::setupFromFile(const std::string& path) {
  items().clear();
  bool ok = true;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    const auto value = PropertyList::readFile(path);
    if (!value || !value->isArray()) {
      ok = false;
    } else {
      for (const auto& element : value->asArray()) {
        if (!element.isDictionary()) continue;
        if (auto data = ActionData::engineDataFromDescription(PropertyList::toText(element))) items().push_back(data);
      }
    }
  }
  refreshAll();
  return ok;
}

bool EHBrowser::archiveToFile(const std::string& path) {
  PlistValue array(PlistValue::Array{});
  for (const auto& item : items()) array.addObject(item->dictionary());
  try {
    return PropertyList::writeFile(array, path);
  } catch (...) {
    return false;
  }
}

// The flag keeps a browser from being listed twice. The rows are rebuilt on each call, which
// catches up on changes made while the browser was not registered.
void EHBrowser::registerSelf() {
  if (!registered_) {
    browsers().push_back(this);
    registered_ = true;
  }
  reloadColumnZero();
}

// Harmless for a browser that is not listed. The destructor relies on it: a pointer left in the
// list would be used by the next refreshAll.
void EHBrowser::unregisterSelf() {
  auto& list = browsers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  registered_ = false;
}

void EHBrowser::reloadColumnZero() {
  // Clearing the model also drops the selection, so after any change to the history nothing is
  // selected.
  model_->clear();
  setFont(AMBrowser::cellFont());
  for (size_t i = 0; i < items().size(); ++i) {
    auto* row = new QStandardItem(QString::fromStdString(items()[i]->title().value_or("")));
    row->setData(static_cast<int>(i), kItemRole);
    row->setEditable(false);
    model_->appendRow(row);
  }
}

std::shared_ptr<EngineData> EHBrowser::selectedItem() const {
  const QModelIndex index = currentIndex();
  // The current row can remain current without being selected, so both are asked. The range check
  // below covers a row whose index the list no longer has.
  if (!index.isValid() || !selectionModel()->isSelected(index)) return nullptr;
  const int row = index.data(kItemRole).toInt();
  return row >= 0 && row < static_cast<int>(items().size()) ? items()[row] : nullptr;
}

void EHBrowser::mousePressEvent(QMouseEvent* event) {
  // The base class goes first because it moves the selection to the pressed row, which
  // selectedItem then reads. The shared pointer keeps the item alive if the history changes during
  // the drag. The action runs after a drag as well as after a plain click.
  BrowserColumn::mousePressEvent(event);
  auto item = selectedItem();
  if (!item || event->button() != Qt::LeftButton) return;
  if (waitForMouseDrag(this, *event)) dragItem(*item, event->position().toPoint());
  if (action_) action_(*item);
}

void EHBrowser::mouseDoubleClickEvent(QMouseEvent* event) {
  BrowserColumn::mouseDoubleClickEvent(event);
  // A set doubleAction_ replaces the inspector that pressed2 opens.
  if (!selectedItem()) return;
  if (doubleAction_)
    doubleAction_();
  else
    pressed2();
}

void EHBrowser::dragItem(const EngineData& item, const QPoint& at) {
  auto* mime = new QMimeData;
  mime->setData(QString::fromStdString(item.dragType()), EntryMimeData::encodeArray({item.stringForEngineData()}));
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  const QImage icon = item.icon();
  if (!icon.isNull()) {
    drag->setPixmap(QPixmap::fromImage(icon));
    // Holds the image 16 points from its left edge and 16 above its bottom: for an icon 48 high
    // that is (16, 32).
    drag->setHotSpot(QPoint(16, icon.height() - 16));
  }
  (void)at;
  // The result is not looked at, so an item stays in the history even when the target chose a
  // move.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void EHBrowser::pressed2() {
  auto item = selectedItem();
  if (!item) return;
  // The file may have come from anywhere: only engines of loaded modules.
  if (!IOManager::isAcceptableFromOutside(*item)) return DocMgr::beep();
  // The inspector gets a copy, so changes made there do not reach the history's own item.
  EngineInspector::inspectImmediateData(item->copy());
}
