#pragma once
// Hosts one swappable options view (a save format's options) and gives it
// back to its owner, unparented, when another takes its place or the host
// goes away: the providers own their views for the whole run.
#include <QWidget>

class QVBoxLayout;

class OptionsHost : public QWidget {
 public:
  explicit OptionsHost(QWidget* parent = nullptr);
  ~OptionsHost() override;

  // Shows the view (null shows nothing); the previous one is handed back.
  void setInspector(QWidget* view);
  QWidget* inspector() const { return view_; }

 private:
  QVBoxLayout* layout_;
  QWidget* view_ = nullptr;  // not owned
};
