/*
 * Builds the preferences window in code and passes its Set and Revert buttons on to the client
 * that owns the page shown. Pages are kept in the same order in pages_, in the pop-up and in the
 * stack, so one index serves all three. Clients add their pages first, finishSetup then selects
 * the stored one, and terminate stores active_ when the application quits.
 */
#include "app/shell/Preferences.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/shell/Orvella3.h"
#include "app/shell/PreferencesDefaults.h"
#include "kit/HVDefaults.h"
#include "platform/WindowFrameAutosave.h"

Preferences& Preferences::sharedInstance() {
  static auto* shared = new Preferences;  // never freed
  return *shared;
}

Preferences::Preferences() { loadPanel(); }

void Preferences::loadPanel() {
  // Widgets need a QApplication. Without one panel_ and the controls stay null, while pages are
  // still recorded and active_ still moves, so the other methods test panel_ before touching a
  // control. The instance is built once, so its first use decides whether there is a window.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  panel_ = new QWidget(nullptr, Qt::Tool);
  panel_->setObjectName(QStringLiteral("Preferences"));
  Orvella3* app = Orvella3::application();
  panel_->setWindowTitle(QString::fromStdString(app ? app->localizedString("PrefsTitle") : "Preferences"));
  // Named before it has children: the frame keeper must be its first child.
  setFrameAutosaveName(panel_, "PrefsPanel");

  popup_ = new QComboBox(panel_);
  popup_->setObjectName(QStringLiteral("pages"));
  popup_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  stack_ = new QStackedWidget(panel_);
  stack_->setObjectName(QStringLiteral("page"));
  stack_->setFrameShape(QFrame::StyledPanel);
  setButton_ = new QPushButton(QStringLiteral("Set"), panel_);
  setButton_->setObjectName(QStringLiteral("set"));
  setButton_->setDefault(true);
  revertButton_ = new QPushButton(QStringLiteral("Revert"), panel_);
  revertButton_->setObjectName(QStringLiteral("revert"));
  if (app) {
    setButton_->setText(QString::fromStdString(app->localizedString("PrefsSet")));
    revertButton_->setText(QString::fromStdString(app->localizedString("PrefsRevert")));
  }

  auto* top = new QHBoxLayout;
  top->addStretch(1);
  top->addWidget(popup_);
  top->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(revertButton_);
  buttons->addWidget(setButton_);
  auto* layout = new QVBoxLayout(panel_);
  layout->addLayout(top);
  layout->addWidget(stack_, 1);
  layout->addLayout(buttons);

  // Pages are chosen with the pop-up only: no key equivalents.
  QObject::connect(popup_, &QComboBox::activated, panel_, [this](int index) { setInspectorIndex(index); });
  QObject::connect(setButton_, &QPushButton::clicked, panel_, [this] { set(); });
  QObject::connect(revertButton_, &QPushButton::clicked, panel_, [this] { revert(); });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, panel_, [this] { terminate(); });
}

void Preferences::addInspector(QWidget* box, const std::string& title, PreferencesClient* owner) {
  if (!box) return;
  // Keeps the title as given, before translation, so titleAt answers that and not the text in the
  // pop-up. The pop-up and the stack must each gain one entry here, or their indexes drift apart
  // from pages_.
  pages_.push_back({box, title, owner});
  if (!panel_) return;
  Orvella3* app = Orvella3::application();
  popup_->addItem(QString::fromStdString(app ? app->localizedString(title) : title));
  stack_->addWidget(box);
}

bool Preferences::isExpertMode() const {
  Orvella3* app = Orvella3::application();
  return app ? app->isExpertMode() : __expert;
}

PreferencesClient* Preferences::ownerAt(int index) const {
  return index >= 0 && index < numberOfPanes() ? pages_[index].owner : nullptr;
}

const std::string& Preferences::titleAt(int index) const {
  // A reference is returned, so the empty answer has to outlive the call.
  static const std::string none;
  return index >= 0 && index < numberOfPanes() ? pages_[index].title : none;
}

void Preferences::finishSetup() { setInspectorIndex(intForKey("activePrefs")); }

void Preferences::openPanel() {
  if (!panel_) return;
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
}

void Preferences::setInspectorIndex(int index) {
  // With three pages, -1 and 3 both become 0. With no pages active_ is 0 too, and ownerAt then
  // answers null, so set and revert call no client.
  if (index < 0 || index >= numberOfPanes()) index = 0;
  active_ = index;
  if (!panel_ || pages_.empty()) return;
  // Selecting in code does not emit activated, the signal the panel listens to, so this does not
  // call back into setInspectorIndex.
  popup_->setCurrentIndex(index);
  stack_->setCurrentWidget(pages_[index].box);
}

void Preferences::set() {
  if (PreferencesClient* owner = ownerAt(active_)) owner->setSettingsFromInspector(*this);
  // Flushed after the owner has registered its values, so that they are included.
  HVFlushDefaults();
}

void Preferences::revert() {
  if (PreferencesClient* owner = ownerAt(active_)) owner->revertSettingsInInspector(*this);
  if (panel_) panel_->update();
}

void Preferences::terminate() { registerInt("activePrefs", active_); }
