#pragma once
// The parameter dictionary of one image operation: its module, its engine
// class, title, comment and every parameter its panel sets. Values are text
// (typed accessors read and write strings) or nested property-list values
// such as a spline's parameter dictionary, so the whole data has a plain
// property-list text form: the content of ".ovengine" and ".ovaction" files,
// of the "EngineType" and "ActionType" pasteboard entries and of the action
// history.
#include "platform/Archiver.h"
#include "platform/Color.h"
#include "platform/PropertyList.h"

#include <QImage>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

inline const std::string moduleKey = "ModuleName";
inline const std::string engineKey = "EngineName";
inline const std::string titleKey = "ActionTitle";
inline const std::string dateKey = "UpdateTime";
inline const std::string commentKey = "Comment";
inline const std::string previewFileNameKey = "PreviewFileName";
inline const std::string previewIconKey = "PreviewIcon";

class ActionEngine;
class Engine;
class Interface;

class EngineData : public Archivable {
 public:
  using Date = std::chrono::system_clock::time_point;

  EngineData();  // no entries
  virtual ~EngineData() = default;

  // A new data of the receiver's class with a copy of the dictionary.
  virtual std::shared_ptr<EngineData> copy() const;

  // A nil value is not stored.
  void setObject(const PlistValue& value, const std::string& key);
  PlistValue objectForKey(const std::string& key) const;  // nil when missing
  void removeObjectForKey(const std::string& key);

  // Typed values, stored as text: "Yes"/"No", "%.16f", "%d", colour key
  // strings. Missing or unreadable values read as NO, 0.0, 0, nothing.
  bool boolForKey(const std::string& key) const;
  void setBool(bool value, const std::string& key);
  double doubleForKey(const std::string& key) const;
  void setDouble(double value, const std::string& key);
  int intForKey(const std::string& key) const;
  void setInt(int value, const std::string& key);
  std::optional<Color> colorForKey(const std::string& key) const;
  void setColor(const Color& color, const std::string& key);

  // "UpdateTime": the current date, and the stored date (touching first
  // when there is none; nothing when the stored text is not a date).
  void touch();
  std::optional<Date> lastModified();

  void setComment(const std::string& comment);
  std::string comment() const;  // "" when missing
  void setTitle(const std::string& title);
  std::optional<std::string> title() const;
  std::optional<std::string> module() const;

  virtual bool isMaskAction() const { return false; }
  virtual std::string dragType() const { return "EngineType"; }

  // The property-list text of the dictionary, for every level alike.
  std::string description() const;
  std::string stringForEngineData() const { return description(); }
  std::string descriptionForLevel(int) const { return description(); }
  // Replaces the dictionary by the one the text describes; text that is
  // not a property-list dictionary leaves no entries.
  void setDescription(std::string_view text);

  // Atomically (a temporary file beside the target, then renamed).
  bool writeEngineDataToFile(const std::string& path) const;

  // Equal dictionaries apart from "UpdateTime" and "EnginePathInBrowser";
  // the classes are not compared.
  bool isEqual(const EngineData& other) const;
  bool operator==(const EngineData& other) const { return isEqual(other); }

  const PlistValue& dictionary() const { return dict_; }

  // An archived data is its dictionary and nothing else, kept as its
  // property-list text; text that is not a dictionary is a damaged archive.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

  // New data: for a module's root name ("ModuleName" set), from text, or
  // from a parameter file (a missing or unreadable file gives no entries).
  static std::shared_ptr<EngineData> engineDataForRootName(const std::string& rootName);
  static std::shared_ptr<EngineData> engineDataFromDescription(std::string_view text);
  static std::shared_ptr<EngineData> engineDataFromFile(const std::string& path);

  // --- EngineData(ClassLookup) ---
  // The classes the data names, as registered names of the expected kind;
  // nil when the data names none or no such class is loaded. A name from
  // the data never yields a class of another kind.
  std::optional<std::string> interfaceClass() const;  // "ModuleName" + "Interface"
  virtual std::optional<std::string> actionClass() const;  // nil for a plain EngineData
  // "EngineName" when present (nil when it names no engine class), else the
  // default engine class of the data's kind.
  std::optional<std::string> engineClass() const;
  // A new engine of engineClass made with initWithEngineData and this data;
  // nil without one. The level does not change the answer: 0 for previews,
  // 1 when the operation is applied to a document.
  std::shared_ptr<Engine> engineForLevel(int level) const;
  // A new parameter panel of interfaceClass for this data; nil without one.
  std::shared_ptr<Interface> interface() const;
  // The panel class's icon and preview icon; the base panel's when the data
  // names no panel class.
  QImage icon() const;
  QImage previewIcon() const;
  // The display name of the "ModuleName" module.
  std::string moduleDisplayName() const;

  // --- EngineData(TypeRecognition) ---
  // YES when the data's panel class is an action's (interface type 0), and
  // for data whose module is not loaded.
  bool isActionData() const;

  // Parameter files larger than this are not read.
  static constexpr size_t maxFileSize = 64u << 20;

 protected:
  // "ModuleName", then the panel class's defaults.
  virtual void initEngineDataForRootName(const std::string& rootName);
  // The panel class's modifyDataToReflectDefaults, when there is one.
  void applyPanelDefaults();
  // The engine class when "EngineName" is missing.
  virtual std::string defaultEngineClassName() const { return "Engine"; }
  void initEngineDataFromDescription(std::string_view text) { setDescription(text); }
  void initEngineDataFromFile(const std::string& path);

  PlistValue dict_;
};
