/*
 * Keeps one engine's parameter data for an entry and passes it between text, files, archives and
 * the inspector. Outside the archive, data comes in through setData(), which copies and titles it,
 * so callers name the entry first. Icons, previews and copies ask ActionManager for the data
 * beforehand, since the entry may hold none.
 */
#include "actionmanager/EngineEntry.h"

#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionManager.h"
#include "engine/core/ActionData.h"

OV_REGISTER_ARCHIVABLE(EngineEntry, 0, ObjMgrEntry)

void EngineEntry::initialize() {
  static const bool registered = [] {
    registerFileTypes({"ovengine"}, "EngineEntry");
    return true;
  }();
  (void)registered;
}

std::shared_ptr<EngineEntry> EngineEntry::entryWithDescriptionString(const std::string& text, bool asAction) {
  std::shared_ptr<EngineEntry> entry;
  std::shared_ptr<EngineData> data;
  if (asAction) {
    // Text that is not action data leaves the entry unset and is read again below as a plain
    // engine.
    data = ActionData::engineDataFromDescription(text);
    if (data && data->isActionData()) entry = std::make_shared<ActionEntry>();
  }
  if (!entry) {
    entry = std::make_shared<EngineEntry>();
    data = EngineData::engineDataFromDescription(text);
  }
  const std::string title = data ? data->title().value_or("") : "";
  if (!checkName(title)) return nullptr;
  // The name comes before the data, because setData() overwrites the title of its copy with
  // name().
  entry->ObjMgrEntry::setName(title);
  entry->setData(data);
  return entry;
}

void EngineEntry::setData(const std::shared_ptr<const EngineData>& data) {
  // Copied before it is titled, so the caller's object keeps its own title; null drops the held
  // data.
  data_ = data ? data->copy() : nullptr;
  if (data_) data_->setTitle(name());
}

std::shared_ptr<EngineData> EngineEntry::data() const { return data_ ? data_->copy() : nullptr; }

void EngineEntry::setName(const std::string& name) {
  ObjMgrEntry::setName(name);
  if (data_) data_->setTitle(name);
}

QImage EngineEntry::icon() {
  ActionManager::assignDataToEntry(this);
  if (data_) {
    QImage image = data_->icon();
    if (!image.isNull()) return image;
  }
  static const QImage engineType = resourceImage("EngineType");
  return engineType;
}

QImage EngineEntry::previewIcon() {
  ActionManager::assignDataToEntry(this);
  return data_ ? data_->previewIcon() : QImage();
}

bool EngineEntry::setupFromFile(const std::string& path) {
  // Data already held wins over the file, which is then not read.
  if (!data_) {
    // A file that cannot be read gives data without entries: nothing to hold.
    auto read = dataFromFile(path);
    if (read && read->dictionary().count() > 0) setData(read);
  }
  return data_ != nullptr;
}

bool EngineEntry::archiveToFile(const std::string& path) { return data_ && data_->writeEngineDataToFile(path); }

std::string EngineEntry::description() const { return data_ ? data_->stringForEngineData() : "{}"; }

std::shared_ptr<ObjMgrEntry> EngineEntry::copy() {
  ActionManager::assignDataToEntry(this);
  auto copy = ObjMgrEntry::copy();
  if (auto engine = std::dynamic_pointer_cast<EngineEntry>(copy)) engine->setData(data_);
  return copy;
}

std::shared_ptr<EngineData> EngineEntry::dataFromFile(const std::string& path) const {
  return EngineData::engineDataFromFile(path);
}

void EngineEntry::encodeWithCoder(Archiver& coder) const {
  ObjMgrEntry::encodeWithCoder(coder);
  coder.encodeObject(data_);
}

bool EngineEntry::initWithCoder(Unarchiver& coder) {
  // Must read in the order encodeWithCoder() writes; a new field has to go into both at the same
  // place.
  if (!ObjMgrEntry::initWithCoder(coder)) return false;
  data_ = coder.decodeObject<EngineData>();
  inEdit_ = 0;
  return !coder.failed();
}
