#pragma once
// A floating panel with one module's parameter view for one saved engine
// or action entry: the settings and the comment are edited on a copy of
// the entry's data, then applied to the selected documents, stored back
// into the entry, stored as a new entry, or the entry is removed.
// ActionInspector adds compositing, channel filter, intensity and the
// can-define-mask switch.
//
// Inspectors are pooled: an open one is busy, a closed one idle, and the
// next entry of the same kind reuses an idle panel. Modes: 0 an entry of
// a set (apply, set, save-new), 1 an entry of another editor (set only),
// 2 an immediate entry of no set (apply only). Main thread only.
#include <QObject>

#include <memory>
#include <string>
#include <vector>

class EngineData;
class EngineDragView;
class EngineEntry;
class InspectorPanel;
class InspectorView;
class Interface;
class QCheckBox;
class QPushButton;
class QTextEdit;
class QWidget;

class EngineInspector : public QObject {
  Q_OBJECT

 public:
  enum Mode { kSetEntry = 0, kEditorEntry = 1, kImmediate = 2 };

  ~EngineInspector() override;

  // Opens an engine inspector on the entry (nothing for nil; a beep when
  // its module is not loaded, and when it is shown already).
  static EngineInspector* inspectEngine(const std::shared_ptr<EngineEntry>& entry, int mode = kSetEntry);
  // A parameter file from outside in an immediate inspector of its kind;
  // only data whose engine a loaded module brought.
  static EngineInspector* inspectImmediateEngineFromFile(const std::string& path);
  // The data in an immediate inspector of its kind.
  static EngineInspector* inspectImmediateData(const std::shared_ptr<EngineData>& data);
  static const std::vector<EngineInspector*>& busyInspectors();
  static const std::vector<EngineInspector*>& idleInspectors();
  // The inspectors of the removed entries and of entries below them close.
  static void enginesRemoved(const std::vector<std::shared_ptr<class ObjMgrEntry>>& entries);

  virtual bool isActionInspector() const { return false; }

  void apply();
  void goAndClose();
  void set();
  void saveAs();
  void remove();
  void reset();
  void toggleComment();
  void toggleDetail();
  void abort();
  // A copy of the data with the panel's settings.
  std::shared_ptr<EngineData> dataReflectingCurrentSettings() const;

  const std::shared_ptr<EngineEntry>& entry() const { return entry_; }
  const std::shared_ptr<Interface>& interface() const { return interface_; }
  InspectorPanel* panel() const { return panel_; }
  QPushButton* saveNewButton() const { return saveNewButton_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* applyButton() const { return applyButton_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* removeButton() const { return removeButton_; }
  QPushButton* resetButton() const { return resetButton_; }
  QCheckBox* commentSwitch() const { return commentSwitch_; }
  QCheckBox* detailButton() const { return detailButton_; }
  QTextEdit* commentText() const { return commentText_; }
  EngineDragView* dragView() const { return dragView_; }
  InspectorView* inspectorView() const { return inspector_; }

 protected:
  EngineInspector();
  // Builds the panel; the action inspector puts its controls in `extra`.
  void buildPanel(const std::string& nibName);
  virtual void buildExtraControls(QWidget*) {}
  virtual void fetchData(const EngineData& data);
  virtual void setDataNoSave(EngineData& data) const;
  virtual void resetExtraControls() {}
  static EngineInspector* open(bool action, const std::shared_ptr<EngineEntry>& entry, int mode);

 private:
  void inspectEngine(int mode);
  void placeInspectorInPanel();
  void giveViewsBack();

  InspectorPanel* panel_ = nullptr;
  InspectorView* inspector_ = nullptr;
  QWidget* mainButtons_ = nullptr;
  QWidget* detailButtons_ = nullptr;
  QWidget* commentBox_ = nullptr;
  QWidget* container_ = nullptr;
  QPushButton* saveNewButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* applyButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QPushButton* resetButton_ = nullptr;
  QCheckBox* commentSwitch_ = nullptr;
  QCheckBox* detailButton_ = nullptr;
  QTextEdit* commentText_ = nullptr;
  EngineDragView* dragView_ = nullptr;

  std::shared_ptr<EngineEntry> entry_;
  std::shared_ptr<EngineData> data_;
  std::shared_ptr<Interface> interface_;
  // Where the module's views came from, to give them back at closing.
  QWidget* inspectorViewHome_ = nullptr;
  QWidget* detailViewHome_ = nullptr;
};
