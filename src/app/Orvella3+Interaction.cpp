// Orvella3(Interaction): the application's own menu commands.
#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QLocale>

#include "app/HVAppInfo.h"
#include "app/Orvella3.h"
#include "app/Orvella3Hooks.h"
#include "app/Preferences.h"
#include "engine/Scheduler.h"

namespace {

// The build date as "Sun Dec 27 2026": weekday, month, day and year.
QString buildDate() {
  // The compiler pads a one-digit day with a second blank ("Jan  5 2026"); simplified() leaves
  // one, as the format below needs.
  const QString compiled = QString::fromLatin1(__DATE__).simplified();  // "Dec 27 2026"
  // Read in the C locale because the month in __DATE__ is English whatever the user's language. A
  // text that does not parse is shown as it is.
  const QDate date = QLocale::c().toDate(compiled, QStringLiteral("MMM d yyyy"));
  return date.isValid() ? QLocale::c().toString(date, QStringLiteral("ddd MMM d yyyy")) : compiled;
}

// An unset hook beeps, since calling an empty std::function would throw.
void call(const std::function<void()>& command) {
  if (command)
    command();
  else
    QApplication::beep();
}

}  // namespace

void Orvella3::newDocument() { call(Orvella3Hooks::shared().newDocument); }

void Orvella3::newFromPasteboard() { call(Orvella3Hooks::shared().newDocumentFromPasteboard); }

void Orvella3::open() { call(Orvella3Hooks::shared().runOpenPanel); }

void Orvella3::openInspector() { call(Orvella3Hooks::shared().openInspector); }

void Orvella3::openScheduler() { Scheduler::sharedInstance().showPanel(); }

void Orvella3::showPreferences() {
  if (!prefs_) prefs_ = &Preferences::sharedInstance();
  prefs_->openPanel();
}

void Orvella3::copyright() {
  HVAppInfo& info = HVAppInfo::sharedInstance();
  // The three texts go in with one arg() call, so a percent sign inside a translated text is not
  // taken for a place marker.
  info.setDateString(QStringLiteral("%1 %2 of %3")
                         .arg(QString::fromStdString(localizedString("Version")),
                              QString::fromStdString(localizedString("AppVersion")), buildDate()));
  info.showPanel();
}

void Orvella3::openOAM() {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  if (!hooks.openActionSet) return QApplication::beep();
  // Starts in the folder of the last accepted choice, or in the catalogue until there is one.
  QFileDialog panel(nullptr, QString::fromStdString(localizedString("OpenOAM")),
                    QString::fromStdString(openFolder_.value_or(cataloguePath())));
  // Action sets are folders: chosen as folders, their extension checked.
  panel.setFileMode(QFileDialog::Directory);
  // Plain files are listed too, though only a folder can be chosen.
  panel.setOption(QFileDialog::ShowDirsOnly, false);
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
  const std::string path = panel.selectedFiles().first().toStdString();
  // The comparison minds case, so "Set.OMX3" beeps. It comes before the folder is remembered, so a
  // refused choice leaves openFolder_ as it was.
  if (!QString::fromStdString(path).endsWith(QStringLiteral(".omx3"))) return QApplication::beep();
  openFolder_ = panel.directory().absolutePath().toStdString();
  hooks.openActionSet(path);
}

void Orvella3::newOAM() {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  if (!hooks.openActionSet) return QApplication::beep();
  QFileDialog panel(nullptr, QString::fromStdString(localizedString("NewOAM")),
                    QString::fromStdString(newFolder_.value_or(cataloguePath())));
  panel.setAcceptMode(QFileDialog::AcceptSave);
  // Added only when the typed name has no suffix: "Sketch" becomes "Sketch.omx3".
  panel.setDefaultSuffix(QStringLiteral("omx3"));
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
  newFolder_ = panel.directory().absolutePath().toStdString();
  // The hook that opens a set also takes the new path; nothing is created on disk here.
  hooks.openActionSet(panel.selectedFiles().first().toStdString());
}
