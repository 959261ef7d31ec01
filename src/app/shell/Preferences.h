#pragma once
// The preferences panel: one page at a time, chosen with a pop-up; every
// settings owner (a preferences client) adds its pages at launch. Set stores
// and applies the page shown, Revert reloads it from the defaults; the page
// shown survives launches under "activePrefs".
#include <string>
#include <vector>

#include "kit/PreferencesClient.h"

class QComboBox;
class QPushButton;
class QStackedWidget;
class QWidget;

class Preferences : public PreferencesPanel {
 public:
  // Made on first use, with its window (hidden).
  static Preferences& sharedInstance();

  void addInspector(QWidget* box, const std::string& title, PreferencesClient* owner) override;
  bool isExpertMode() const override;

  // Once every client has registered: shows the stored page.
  void finishSetup();
  // The Preferences command: the panel in front, as key window.
  void openPanel();
  // Shows the page; an index out of range shows page 0.
  void setInspectorIndex(int index);
  int activeIndex() const { return active_; }
  int numberOfPanes() const { return static_cast<int>(pages_.size()); }
  PreferencesClient* ownerAt(int index) const;
  const std::string& titleAt(int index) const;

  // The Set and Revert buttons: only the owner of the page shown.
  void set();
  void revert();
  // When the application terminates: the page shown goes to "activePrefs".
  void terminate();

  QWidget* panel() const { return panel_; }
  QComboBox* popup() const { return popup_; }
  QStackedWidget* pages() const { return stack_; }
  QPushButton* setButton() const { return setButton_; }
  QPushButton* revertButton() const { return revertButton_; }

 private:
  Preferences();
  void loadPanel();  // the "Preferences" interface file

  struct Page {
    QWidget* box;
    std::string title;
    PreferencesClient* owner;  // not owned
  };
  std::vector<Page> pages_;
  int active_ = 0;
  QWidget* panel_ = nullptr;  // never freed: lives as long as the process
  QComboBox* popup_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QPushButton* setButton_ = nullptr;
  QPushButton* revertButton_ = nullptr;
};
