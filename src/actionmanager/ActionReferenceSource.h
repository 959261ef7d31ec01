#pragma once
// The views that hand out entries of a window by dragging (the file view,
// the shelf): the window they belong to, the pasteboard types they offer
// and the top folder of their entries. Their drags carry EntryMimeData,
// which makes each type's data only when a destination asks for it.
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actionmanager/ObjMgrEntry.h"

class ActionManager;

// The pasteboard types of the action manager.
inline constexpr const char* kActionType = "ActionType";
inline constexpr const char* kEngineType = "EngineType";
inline constexpr const char* kOMXReferenceType = "OMXReferenceType";
inline constexpr const char* kFilenamesType = "text/uri-list";

class ActionReferenceSource {
 public:
  virtual ~ActionReferenceSource() = default;
  virtual ActionManager* owner() const = 0;
  virtual std::vector<std::string> types() const = 0;
  virtual std::shared_ptr<ObjMgrEntry> absoluteRoot() const = 0;

  // The types a selection of these entries offers: "ActionType" with an
  // action entry, "EngineType" with an engine or action entry, always the
  // references and the file names.
  static std::vector<std::string> typesForEntries(const ObjMgrEntryList& entries);
};

class EntryMimeData : public QMimeData {
  Q_OBJECT

 public:
  // The view is the drag source (an ActionReferenceSource).
  EntryMimeData(QWidget* view, ActionManager* owner, ObjMgrEntryList entries, std::vector<std::string> types);

  // The dragging view and its window while they live.
  ActionReferenceSource* source() const;
  ActionManager* owner() const;
  QStringList formats() const override;
  bool hasFormat(const QString& type) const override;

  // An array of texts or paths as the pasteboard holds it, and back; nil
  // for data of another form.
  static QByteArray encodeArray(const std::vector<std::string>& items);
  static std::optional<std::vector<std::string>> decodeArray(const QByteArray& data);

 protected:
  QVariant retrieveData(const QString& type, QMetaType preferred) const override;

 private:
  QPointer<QWidget> view_;
  QPointer<QObject> owner_;
  ObjMgrEntryList entries_;
  std::vector<std::string> types_;
};
