#pragma once
// A saved engine (".ovengine"): one parameter dictionary, the entry's own
// copy, titled with the entry's name. Entries read from a set start without
// data; icons, previews and copies load it through the window that holds the
// entry (ActionManager::assignDataToEntry), and every shelf write drops it.
#include "actionmanager/ObjMgrEntry.h"

class EngineData;

class EngineEntry : public ObjMgrEntry {
 public:
  EngineEntry() = default;
  static void initialize();  // registers "ovengine"

  // The data made from the text: an ActionEntry with ActionData for action
  // data when sent to ActionEntry, else an EngineEntry with EngineData;
  // named after the data's title. Nil (and a beep) when that title could not
  // be the name of a file in its folder.
  static std::shared_ptr<EngineEntry> entryWithDescriptionString(const std::string& text, bool asAction = false);

  // Keeps a copy titled with the entry's name.
  void setData(const std::shared_ptr<const EngineData>& data);
  // A copy of the held data; nil when none is loaded.
  std::shared_ptr<EngineData> data() const;
  // The held data itself, for reading.
  const std::shared_ptr<EngineData>& dataReference() const { return data_; }
  // Renames the held data too.
  void setName(const std::string& name) override;

  void incInEdit() { ++inEdit_; }
  void decInEdit() { --inEdit_; }
  bool isInEdit() const { return inEdit_ != 0; }

  std::string fileExtension() const override { return "ovengine"; }
  bool hasPhysicalRepresentation() const override { return true; }
  // Loads the data first; "EngineType" when the data gives no icon.
  QImage icon() override;
  QImage previewIcon() override;
  // Reads the file unless data is held; YES when data is held afterwards.
  bool setupFromFile(const std::string& path) override;
  bool archiveToFile(const std::string& path) override;
  void clearDynamicData() override { data_.reset(); }
  // The data's text; "{}" without data.
  std::string description() const;
  // Loads the data first; the copy holds a copy of it.
  std::shared_ptr<ObjMgrEntry> copy() override;

  // The base values, then the data; the edit count is not kept.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  // Data of the kind this entry holds, from a parameter file.
  virtual std::shared_ptr<EngineData> dataFromFile(const std::string& path) const;

 private:
  std::shared_ptr<EngineData> data_;
  int inEdit_ = 0;
};
