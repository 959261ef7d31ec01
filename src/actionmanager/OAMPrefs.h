#pragma once
// The action manager's preferences: the sets opened at launch, whether new
// module lists are nested in category folders, whether browser names are
// abbreviated from the front, how the quick preview works, the font of the
// entry and history browsers, and the merge scheme of copied entries. The
// stored settings are applied at every launch; the page is offered in
// expert mode only. Main thread only.
#include <QFont>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

#include "kit/PreferencesClient.h"

class HVDirListBrowser;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

class OAMPrefs : public PreferencesClient {
 public:
  static OAMPrefs* sharedInstance();

  void registerWithInspector(PreferencesPanel& panel) override;
  void revertSettingsInInspector(PreferencesPanel& panel) override;
  void setSettingsFromInspector(PreferencesPanel& panel) override;

  // The folder list as last stored.
  std::vector<std::string> autolaunchOAMs() const;
  // The tag of the selected merge scheme (ObjMgrDirectory::MergeScheme).
  int actionMerge() const;
  // From the stored "previewMode3": previews at all (> 0), and on the
  // active document's current layer (== 1).
  bool showsPreview() const;
  bool useCurrentPreview() const;
  QFont browserFont();
  // "Name 9" is that font at 9 points, a name alone at 12, nil the base
  // font at 10; nil when the platform has no font of the name.
  static std::optional<QFont> fontWithFullName(const std::optional<std::string>& fullName);
  // The chosen font shown as "name size", taken as the browser font and
  // every window's browsers reloaded; stored when the settings are set.
  void changeFont(const QFont& font);
  // The font chooser on the field's font.
  void setFont();

  QWidget* insBox() const { return insBox_; }
  HVDirListBrowser* oamBrowser() const { return oamBrowser_; }
  QCheckBox* nestedCreate() const { return nestedCreate_; }
  QComboBox* abbreviateMode() const { return abbreviateMode_; }
  QComboBox* previewMode() const { return previewMode_; }
  QLineEdit* fontName() const { return fontName_; }
  QButtonGroup* copySelector() const { return copySelector_; }

 private:
  OAMPrefs();
  void applySettings();

  QPointer<QWidget> insBox_;
  HVDirListBrowser* oamBrowser_ = nullptr;
  QCheckBox* nestedCreate_ = nullptr;
  QComboBox* abbreviateMode_ = nullptr;
  QComboBox* previewMode_ = nullptr;
  QLineEdit* fontName_ = nullptr;
  QPushButton* fontButton_ = nullptr;
  QButtonGroup* copySelector_ = nullptr;
  std::optional<QFont> cachedFont_;
};
