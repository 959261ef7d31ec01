/*
 * Turns one list of dragged entries into whichever form a drop destination asks for. The types on
 * offer are fixed when the drag data is made; each later request goes through retrieveData, which
 * needs the window to be still open, since engine data and file names come from it. Engine data
 * and entry paths travel as property list arrays of strings, which the receiving side reads back
 * with decodeArray.
 */
#include "actionmanager/ActionReferenceSource.h"

#include <QUrl>

#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionManager.h"
#include "engine/core/EngineData.h"
#include "platform/PropertyList.h"

std::vector<std::string> ActionReferenceSource::typesForEntries(const ObjMgrEntryList& entries) {
  bool action = false, engine = false;
  for (const auto& entry : entries) {
    if (std::dynamic_pointer_cast<ActionEntry>(entry)) action = true;
    if (std::dynamic_pointer_cast<EngineEntry>(entry)) engine = true;
  }
  std::vector<std::string> types;
  if (action) types.push_back(kActionType);
  if (engine) types.push_back(kEngineType);
  types.push_back(kOMXReferenceType);
  types.push_back(kFilenamesType);
  return types;
}

EntryMimeData::EntryMimeData(QWidget* view, ActionManager* owner, ObjMgrEntryList entries,
                             std::vector<std::string> types)
    : view_(view), owner_(owner), entries_(std::move(entries)), types_(std::move(types)) {}

// The view is held as a widget, so the cast crosses to its other base; nil once the view is gone.
ActionReferenceSource* EntryMimeData::source() const {
  return view_ ? dynamic_cast<ActionReferenceSource*>(view_.data()) : nullptr;
}

ActionManager* EntryMimeData::owner() const { return qobject_cast<ActionManager*>(owner_.data()); }

QStringList EntryMimeData::formats() const {
  QStringList list;
  for (const auto& type : types_) list << QString::fromStdString(type);
  return list;
}

bool EntryMimeData::hasFormat(const QString& type) const { return formats().contains(type); }

QByteArray EntryMimeData::encodeArray(const std::vector<std::string>& items) {
  PlistValue array(PlistValue::Array{});
  for (const auto& item : items) array.addObject(item);
  return QByteArray::fromStdString(PropertyList::toText(array));
}

// A single item that is no string rejects the whole array, while an empty array is valid and gives
// an empty list.
std::optional<std::vector<std::string>> EntryMimeData::decodeArray(const QByteArray& data) {
  const auto value = PropertyList::fromText(data.toStdString());
  if (!value || !value->isArray()) return std::nullopt;
  std::vector<std::string> items;
  for (const auto& item : value->asArray()) {
    if (!item.isString()) return std::nullopt;
    items.push_back(item.asString());
  }
  return items;
}

QVariant EntryMimeData::retrieveData(const QString& type, QMetaType preferred) const {
  ActionManager* manager = owner();
  // Without its window, or for a type not offered, the base class answers.
  if (!manager || !hasFormat(type)) return QMimeData::retrieveData(type, preferred);
  const std::string kind = type.toStdString();
  std::vector<std::string> items;
  if (kind == kActionType || kind == kEngineType) {
    // The entries' files must be read first, as an entry without data is skipped below. The array
    // can therefore be shorter than the selection.
    manager->recLoadEntries(entries_);
    for (const auto& entry : entries_) {
      auto engine = std::dynamic_pointer_cast<EngineEntry>(entry);
      if (!engine || !engine->dataReference()) continue;
      if (kind == kActionType && !std::dynamic_pointer_cast<ActionEntry>(entry)) continue;
      items.push_back(engine->dataReference()->stringForEngineData());
    }
    return encodeArray(items);
  }
  if (kind == kOMXReferenceType) {
    for (const auto& entry : entries_) items.push_back(entry->fullPath());
    return encodeArray(items);
  }
  // What remains is the file name type: one encoded URL per entry, each ended by CR LF as a URI
  // list requires.
  QList<QUrl> urls;
  for (const auto& entry : entries_)
    urls << QUrl::fromLocalFile(QString::fromStdString(manager->fileNameForObjectEntry(entry.get())));
  QByteArray list;
  for (const auto& url : urls) list += url.toEncoded() + "\r\n";
  return list;
}
