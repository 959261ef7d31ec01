#pragma once
// The info panel: the version and build date, and the web address. A
// floating panel, shown by the application menu's info command.
#include <QColor>
#include <QString>

#include <map>
#include <string>

class HVShadowTextView;
class QWidget;

class HVAppInfo {
 public:
  static HVAppInfo& sharedInstance();

  std::string localizedString(const std::string& key) const;
  // Kept until the next call; shown by showPanel.
  void setDateString(const QString& text) { dateString_ = text; }
  const QString& dateString() const { return dateString_; }
  // The date line shows the date string; centred, in front and key.
  void showPanel();

  QWidget* panel() const { return panel_; }
  HVShadowTextView* date() const { return date_; }
  HVShadowTextView* url() const { return url_; }

 private:
  HVAppInfo();
  void loadPanel();  // the "Info.nib" interface file

  std::map<std::string, std::string> stringTable_;
  QColor white_, shadow_, bar_;
  QWidget* panel_ = nullptr;  // never freed
  HVShadowTextView* date_ = nullptr;
  HVShadowTextView* url_ = nullptr;
  QString dateString_;
};
