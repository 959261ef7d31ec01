/*
 * Builds the page of controls for the action manager's settings and uses those controls as the
 * working copy of them. registerWithInspector loads the stored values into the controls, registers
 * them again and applies them. The folder list and the merge scheme are then read from the
 * controls, the preview queries from the stored value. The browser font is cached beside the name
 * field and made again from the field's text once the cache is emptied.
 */
#include "actionmanager/OAMPrefs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "actionmanager/AMBrowser.h"
#include "actionmanager/ActionManager.h"
#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "app/shell/PreferencesDefaults.h"
#include "app/watch/HVDirListBrowser.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/ModalDialogs.h"
#include "kit/StringPaths.h"

namespace {

QString text(const std::string& key) {
  return QString::fromStdString(LayerEnvironment::current().localizedString(key));
}

// The counterpart of fontWithFullName: family, blank, size, as in "Some Font 9.5". Bold and italic
// are not part of the text.
QString fullNameOf(const QFont& font) {
  return QString("%1 %2").arg(font.family()).arg(font.pointSizeF());
}

// Runs during static initialization, when a QApplication may not exist yet. Only the lambda is
// stored here; the widgets are made when it is called.
const bool hookRegistered = [] {
  Orvella3Hooks::shared().oamPrefs = [] { return static_cast<PreferencesClient*>(OAMPrefs::sharedInstance()); };
  return true;
}();

}  // namespace

// Built on the first call and kept from then on. The constructor makes widgets, so a QApplication
// has to exist by that time.
OAMPrefs* OAMPrefs::sharedInstance() {
  static OAMPrefs* prefs = new OAMPrefs;
  return prefs;
}

OAMPrefs::OAMPrefs() {
  (void)hookRegistered;
  auto* box = new QWidget;
  // The box has no parent yet; the QPointer becomes null should the widget be deleted elsewhere.
  insBox_ = box;
  box->setObjectName("OAMPrefs");
  auto* layout = new QVBoxLayout(box);

  auto* sets = new QGroupBox(text("OAMPrefsAutoload"), box);
  auto* setsLayout = new QVBoxLayout(sets);
  oamBrowser_ = new DirListBrowser(sets);
  oamBrowser_->setObjectName("oamBrowser");
  oamBrowser_->setDefaultName("AutoloadOams");
  oamBrowser_->setAddTitle(LayerEnvironment::current().localizedString("ChooseOAM"));
  oamBrowser_->setAcceptableTypes(std::vector<std::string>{"omx3"});
  oamBrowser_->setDefaultOpenDirectory(Orvella3::cataloguePath());
  oamBrowser_->setMinimumHeight(80);
  oamBrowser_->setFont(Orvella3::baseFontOfSize(10.0f));
  oamBrowser_->readDefaults();
  setsLayout->addWidget(oamBrowser_);
  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton(text("OAMPrefsAdd"), sets);
  add->setObjectName("oamAdd");
  auto* remove = new QPushButton(text("OAMPrefsRemove"), sets);
  remove->setObjectName("oamRemove");
  oamBrowser_->setRemoveButton(remove);
  QObject::connect(add, &QPushButton::clicked, oamBrowser_, [this] { oamBrowser_->add(); });
  QObject::connect(remove, &QPushButton::clicked, oamBrowser_, [this] { oamBrowser_->remove(); });
  buttons->addStretch(1);
  buttons->addWidget(add);
  buttons->addWidget(remove);
  setsLayout->addLayout(buttons);
  layout->addWidget(sets);

  auto* form = new QFormLayout;
  nestedCreate_ = new QCheckBox(text("OAMPrefsNested"), box);
  nestedCreate_->setObjectName("nestedCreate");
  nestedCreate_->setChecked(true);
  form->addRow(QString(), nestedCreate_);
  abbreviateMode_ = new QComboBox(box);
  abbreviateMode_->setObjectName("abbreviateMode");
  abbreviateMode_->addItems({text("OAMPrefsAbbreviate"), text("OAMPrefsClip")});
  abbreviateMode_->setProperty("tag", 0);
  form->addRow(text("OAMPrefsNames"), abbreviateMode_);
  previewMode_ = new QComboBox(box);
  previewMode_->setObjectName("previewMode");
  previewMode_->addItems({text("OAMPrefsPreviewOff"), text("OAMPrefsPreviewLayer"), text("OAMPrefsPreviewOwn")});
  previewMode_->setProperty("tag", 2);
  previewMode_->setCurrentIndex(2);
  form->addRow(text("OAMPrefsPreview"), previewMode_);
  auto* fontRow = new QHBoxLayout;
  fontName_ = new QLineEdit(box);
  fontName_->setObjectName("fontName");
  fontButton_ = new QPushButton(text("OAMPrefsSetFont"), box);
  fontButton_->setObjectName("setFont");
  QObject::connect(fontButton_, &QPushButton::clicked, fontButton_, [this] { setFont(); });
  fontRow->addWidget(fontName_, 1);
  fontRow->addWidget(fontButton_);
  form->addRow(text("OAMPrefsFont"), fontRow);
  layout->addLayout(form);

  auto* merge = new QGroupBox(text("OAMPrefsMerge"), box);
  merge->setObjectName("copySelectorBox");
  auto* mergeLayout = new QVBoxLayout(merge);
  copySelector_ = new QButtonGroup(merge);
  copySelector_->setObjectName("copySelector");
  const char* schemes[] = {"OAMPrefsMergeUnique", "OAMPrefsMergeUniqueToo", "OAMPrefsMergeReplace",
                           "OAMPrefsMergeSkip"};
  // A button's id is its position in the table, so the third label has id 2. actionMerge hands
  // that id on as the merge scheme, so reordering the labels would change what a choice means.
  for (int tag = 0; tag < 4; ++tag) {
    auto* button = new QRadioButton(text(schemes[tag]), merge);
    copySelector_->addButton(button, tag);
    mergeLayout->addWidget(button);
  }
  copySelector_->button(0)->setChecked(true);
  layout->addWidget(merge);
  layout->addStretch(1);
  // The name field is still empty here, so this caches the base font at 10 points and leaves the
  // field empty.
  cachedFont_ = browserFont();
}

void OAMPrefs::registerWithInspector(PreferencesPanel& panel) {
  // Loading has to come first: registering first would put the constructor's defaults in place of
  // the stored settings. The second call also applies the settings, so they take effect even when
  // the page is not offered below.
  revertSettingsInInspector(panel);
  setSettingsFromInspector(panel);
  if (panel.isExpertMode()) panel.addInspector(insBox_, "OAMPrefs", this);
}

void OAMPrefs::revertSettingsInInspector(PreferencesPanel&) {
  oamBrowser_->readDefaults();
  // With nothing stored under the browser's default name, the list is the one set Basic.omx3 in
  // the catalogue folder.
  if (!stringForKey("AutoloadOams")) oamBrowser_->setDirectories({Orvella3::cataloguePath() + "/Basic.omx3"});
  initBoolIn("nestedCreate", *nestedCreate_);
  initPopupIn("abbreviateMode", *abbreviateMode_);
  initPopupIn("previewMode3", *previewMode_);
  initStringIn("fontName", *fontName_);
  initTagIn("copySelector", *copySelector_);
  // The stored font, not the one made before the field was loaded.
  cachedFont_.reset();
  // Called for its effects: it fills the cache again and, when the loaded name leads to no font,
  // writes the base font's name into the field.
  browserFont();
}

void OAMPrefs::setSettingsFromInspector(PreferencesPanel&) {
  registerBoolFrom("nestedCreate", *nestedCreate_);
  registerPopupFrom("abbreviateMode", *abbreviateMode_);
  registerPopupFrom("previewMode3", *previewMode_);
  registerStringFrom("fontName", *fontName_);
  registerTagFrom("copySelector", *copySelector_);
  oamBrowser_->saveDefaults();
  applySettings();
}

void OAMPrefs::applySettings() {
  ActionManager::setCreatesNested(nestedCreate_->isChecked());
  // Index 0 is the abbreviate item, 1 the clip item. The font, preview and merge settings are not
  // pushed from here; callers ask for them through the getters.
  AMBrowser::setAbbreviatesByDeletingPrefix(abbreviateMode_->currentIndex() == 0);
}

std::vector<std::string> OAMPrefs::autolaunchOAMs() const { return oamBrowser_->directories(); }

// checkedId() is -1 when no button is checked; that counts as 0, the first scheme.
int OAMPrefs::actionMerge() const { return std::max(0, copySelector_->checkedId()); }

bool OAMPrefs::showsPreview() const { return intForKey("previewMode3") > 0; }

// A stored 2 makes showsPreview true and this false; a stored 0 makes both false.
bool OAMPrefs::useCurrentPreview() const { return intForKey("previewMode3") == 1; }

std::optional<QFont> OAMPrefs::fontWithFullName(const std::optional<std::string>& fullName) {
  if (!fullName) return Orvella3::baseFontOfSize(10.0f);
  const std::string& text = *fullName;
  std::string name = text;
  float size = 12.0f;
  // Splits at the last blank, because family names can hold blanks themselves: "Some Font 9" gives
  // "Some Font" at 9 points. Text without a blank is all name and keeps the size 12.
  if (const auto blank = text.rfind(' '); blank != std::string::npos) {
    name = text.substr(0, blank);
    // toFloat gives 0 for text that is not a number, and the size test below then refuses the
    // whole name.
    size = QString::fromStdString(text.substr(blank + 1)).toFloat();
  }
  if (name.empty() || size <= 0) return std::nullopt;
  const QString family = QString::fromStdString(name);
  // QFont quietly substitutes another family for an unknown one, so the installed families are
  // checked first, without regard to case.
  if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return std::nullopt;
  QFont font(family);
  font.setPointSizeF(size);
  return font;
}

QFont OAMPrefs::browserFont() {
  if (cachedFont_) return *cachedFont_;
  const QString field = fontName_->text();
  // An empty field is passed as nullopt and yields the base font, with the field left empty. Text
  // that leads to no font gives nullopt back, and the field is then rewritten to name the font
  // really used.
  auto font = fontWithFullName(field.isEmpty() ? std::nullopt : std::optional(field.toStdString()));
  if (!font) {
    font = Orvella3::baseFontOfSize(10.0f);
    fontName_->setText(fullNameOf(*font));
  }
  cachedFont_ = font;
  return *font;
}

void OAMPrefs::setFont() {
  QFontDialog panel(browserFont(), insBox_);
  panel.setWindowTitle(text("OAMPrefsFont"));
  if (ModalDialogs::run(panel) == QDialog::Accepted) changeFont(panel.selectedFont());
}

void OAMPrefs::changeFont(const QFont& font) {
  fontName_->setText(fullNameOf(font));
  // Made again from the field's text, so the cache holds the font that the same text will give
  // after a later launch; a bold choice comes back without its weight.
  cachedFont_ = fontWithFullName(fontName_->text().toStdString());
  // The chosen font itself stands in when its text does not lead back to a font. One sized in
  // pixels, for instance, has a point size of -1, which fontWithFullName refuses.
  if (!cachedFont_) cachedFont_ = font;
  // Comes after the cache is set, so a browser that asks browserFont during the reload gets the
  // new font.
  ActionManager::reloadAllBrowsers();
}
