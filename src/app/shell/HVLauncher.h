#pragma once
// The launch panel: the step under way, the version, the web address and a
// bar that advances one step at a time. The launch sequence and the module
// manager drive it before the event loop runs, so every change is drawn
// and flushed to the screen at once.
#include <QColor>
#include <QString>

#include "platform/Color.h"

#include <map>
#include <string>

class HVProgressBar;
class HVShadowTextView;
class QWidget;

class HVLauncher {
 public:
  // Made on first use (string table, colours, the panel, hidden).
  static HVLauncher& sharedInstance();

  // The key's text in this panel's copy of the string table; a missing
  // key is logged and answered.
  std::string localizedString(const std::string& key) const;

  // Centred, in front and key; drawn at once.
  void showPanel();
  // Sets the number of steps (1 for 0 or fewer) and starts counting afresh.
  void setWillHaveSteps(int n);
  void resetSteps() { step_ = 0; }
  // One step more; the bar shows step / steps (not clamped).
  void nextStep();
  void setTitle(const QString& title);
  // The bar advances first, then the title changes.
  void nextStepWithTitle(const QString& title);
  // "Done", then closes 3 seconds later.
  void delayedClosePanel();
  // Hides the panel; showPanel shows it again.
  void closePanel();

  int steps() const { return steps_; }
  int step() const { return step_; }
  // What the bar was last given: step / steps.
  double progressValue() const { return value_; }
  QWidget* panel() const { return panel_; }
  HVShadowTextView* comment() const { return comment_; }
  HVShadowTextView* version() const { return version_; }
  HVShadowTextView* url() const { return url_; }
  HVProgressBar* progress() const { return progress_; }

  // The fixed web address shown on the launch and info panels.
  static QString webAddress();

 private:
  HVLauncher();
  void loadPanel();  // the "Launcher" interface file
  void flush();

  std::map<std::string, std::string> stringTable_;
  QColor white_, shadow_;
  Color bar_;
  QWidget* panel_ = nullptr;  // never freed: lives as long as the process
  HVShadowTextView* comment_ = nullptr;
  HVShadowTextView* version_ = nullptr;
  HVShadowTextView* url_ = nullptr;
  HVProgressBar* progress_ = nullptr;
  int steps_ = 1;
  int step_ = 0;
  double value_ = 0.0;
};
