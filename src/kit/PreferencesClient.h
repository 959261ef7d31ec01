#pragma once
// The preferences panel as its clients see it, and the protocol of a
// settings owner that puts pages into it. The panel itself belongs to the
// application; clients live in every layer (the scheduler among them), so
// they meet here.
#include <string>

class QWidget;
class PreferencesClient;

class PreferencesPanel {
 public:
  virtual ~PreferencesPanel() = default;

  // Appends a page: the box (the panel takes it into its window), its
  // title and its owner, who is told to revert or set it. Neither is owned.
  virtual void addInspector(QWidget* box, const std::string& title, PreferencesClient* owner) = 0;
  // Whether clients offer their expert pages.
  virtual bool isExpertMode() const = 0;
};

class PreferencesClient {
 public:
  virtual ~PreferencesClient() = default;

  // Once at launch: loads the controls from the defaults, stores them back
  // and applies them, then adds the client's pages.
  virtual void registerWithInspector(PreferencesPanel& panel) = 0;
  // Loads every control of the client's pages from the defaults.
  virtual void revertSettingsInInspector(PreferencesPanel& panel) = 0;
  // Stores every control of the client's pages and applies the values.
  virtual void setSettingsFromInspector(PreferencesPanel& panel) = 0;
};
