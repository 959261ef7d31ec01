#pragma once
// A panel the user switches between floating above other windows and
// ordinary stacking with a right mouse-down anywhere in it; the choice is
// kept in the user defaults under the panel's frame autosave name.
#include <QWidget>

#include <string>

class FloatSwitchPanel : public QWidget {
 public:
  explicit FloatSwitchPanel(QWidget* parent = nullptr);
  ~FloatSwitchPanel() override;

  // Takes the floating flag stored under the name (off when absent), then
  // the frame; answers what the frame autosave answers.
  bool setFrameAutosaveName(const std::string& name);
  bool setFrameAutosaveNameRoot(const std::string& root);
  void saveLocation() const;
  bool isFloatingPanel() const;
  void setFloatingPanel(bool floating);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
