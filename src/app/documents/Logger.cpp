/*
 * Appends one line per logged document to a text file, and runs the preferences page that sets the
 * file and the two switches. A hook set during static initialisation gives the preferences code
 * access to the single Logger. Registration fills the page from the stored settings, reads them
 * into members and then adds the page to the panel. logDocument works from those members: lineFor
 * makes the text, latin1 turns it into bytes, and the write follows.
 */
#include "app/documents/Logger.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "app/shell/Orvella3Hooks.h"
#include "app/shell/PreferencesDefaults.h"
#include "document/documents/Document.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/ModalDialogs.h"
#include "kit/StringPaths.h"

namespace {

std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

// Only the lambda is stored at static initialisation; the Logger and its widgets wait for the
// first call, since widgets cannot be made before the QApplication exists.
const bool kRegistered = [] {
  Orvella3Hooks::shared().logger = [] { return static_cast<PreferencesClient*>(&Logger::sharedInstance()); };
  return true;
}();

}  // namespace

Logger& Logger::sharedInstance() {
  static Logger* shared = new Logger;  // lives as long as the process
  return *shared;
}

Logger::Logger() { loadInterface(); }

// The page: the two switches, and the file with its choose button.
void Logger::loadInterface() {
  // The cast gives null without an application and also for a plain QCoreApplication, which cannot
  // have widgets. No page is made then, the case that the tests of box_ in the other methods
  // cover.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  box_ = new QWidget;
  box_->setObjectName(QStringLiteral("LoggerPrefs"));
  auto* form = new QFormLayout(box_);
  activation_ = new QCheckBox(QObject::tr("Keep a log of closed documents"), box_);
  activation_->setObjectName(QStringLiteral("activation"));
  logUnsaved_ = new QCheckBox(QObject::tr("Also log documents closed unsaved"), box_);
  logUnsaved_->setObjectName(QStringLiteral("logUnsaved"));
  logFile_ = new QLineEdit(box_);
  logFile_->setObjectName(QStringLiteral("logFile"));
  choose_ = new QPushButton(QObject::tr("Choose…"), box_);
  choose_->setObjectName(QStringLiteral("setLogName"));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(logFile_, 1);
  fileRow->addWidget(choose_);
  form->addRow(activation_);
  form->addRow(logUnsaved_);
  form->addRow(QObject::tr("Log file:"), fileRow);
  QObject::connect(activation_, &QCheckBox::toggled, box_, [this] { matrixChanged(); });
  QObject::connect(choose_, &QPushButton::clicked, box_, [this] { setLogName(); });
}

// The controls must be filled before they are read, or the members would take the values the
// widgets were built with.
void Logger::registerWithInspector(PreferencesPanel& panel) {
  revertSettingsInInspector(panel);
  setSettingsFromInspector(panel);
  panel.addInspector(box_, "LoggerPrefs", this);
}

void Logger::revertSettingsInInspector(PreferencesPanel&) {
  if (!box_) return;
  initBoolIn("activation", *activation_);
  initBoolIn("logUnsaved", *logUnsaved_);
  initStringIn("logFile", *logFile_);
}

void Logger::setSettingsFromInspector(PreferencesPanel&) {
  if (!box_) {
    // Without a page the stored settings still apply.
    doesUnsaved_ = boolForKey("logUnsaved");
    isActive_ = boolForKey("activation");
    setLogFileName(stringForKey("logFile").value_or(""));
    return;
  }
  doesUnsaved_ = registerBoolFrom("logUnsaved", *logUnsaved_);
  setIsActive(registerBoolFrom("activation", *activation_));
  setLogFileName(registerStringFrom("logFile", *logFile_));
  // Called directly because toggled is emitted only when the box changes; an activation that was
  // already off would leave logUnsaved_ enabled.
  matrixChanged();
}

void Logger::matrixChanged() {
  if (box_) logUnsaved_->setEnabled(activation_->isChecked());
}

void Logger::setLogName() {
  QFileDialog dialog(box_, QString::fromStdString(localized("LoggerTitle")));
  dialog.setFileMode(QFileDialog::AnyFile);  // a file not there yet may be named
  // In open mode, picking an existing file raises no question about overwriting it, which suits a
  // log that is only appended to.
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (ModalDialogs::run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  setLogFileName(dialog.selectedFiles().front().toStdString());
}

// The member keeps the expanded path because open does not understand a tilde; the field shows the
// short form.
void Logger::setLogFileName(const std::string& name) {
  logFileName_ = stringByExpandingTildeInPath(name);
  if (logFile_) logFile_->setText(QString::fromStdString(stringByAbbreviatingWithTildeInPath(name)));
}

std::string Logger::escapedName(const std::string& name) {
  // Control characters (C0, DEL and C1) as escapes, so that a name can
  // neither end the line nor forge another; the backslash too, so an escape
  // in the log always means one.
  QString out;
  // The loop sees UTF-16 units. A bell character, 0x07, becomes \x07 and U+0085 becomes \x85,
  // while both halves of a surrogate pair lie above these ranges and pass unchanged.
  for (const QChar c : QString::fromStdString(name)) {
    const char16_t u = c.unicode();
    if (u == '\\')
      out += QStringLiteral("\\\\");
    else if (u == '\n')
      out += QStringLiteral("\\n");
    else if (u == '\r')
      out += QStringLiteral("\\r");
    else if (u == '\t')
      out += QStringLiteral("\\t");
    else if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
      out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
    else
      out += c;
  }
  return out.toStdString();
}

// Minutes are not split into hours: 3725 seconds open gives "62:05". Only the name is escaped, so
// the newline that ends the tail remains a real one.
std::string Logger::lineFor(const std::string& name, std::chrono::system_clock::time_point opened,
                            std::chrono::system_clock::time_point now, int actionsRun) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now - opened).count();
  const std::time_t t = std::chrono::system_clock::to_time_t(opened);
  std::tm local{};
  localtime_r(&t, &local);
  // Month names in English whatever the user's locale.
  std::ostringstream when;
  when.imbue(std::locale::classic());
  when << std::put_time(&local, "%d-%b-%y, %H:%M");
  char tail[96];
  std::snprintf(tail, sizeof tail, " for %lld:%02lld, %d actions applied.\n", seconds / 60, seconds % 60, actionsRun);
  return escapedName(stringByAbbreviatingWithTildeInPath(name)) + " opened " + when.str() + tail;
}

// For example, "e" followed by the combining accent U+0301 becomes the single byte 0xE9.
QByteArray Logger::latin1(const std::string& line) {
  // Composed first, so that a letter Latin-1 has is written as that letter
  // however the name spells it; only what Latin-1 has not becomes "?".
  return QString::fromStdString(line).normalized(QString::NormalizationForm_C).toLatin1();
}

// True means that nothing went wrong, which includes having nothing to log; false means that no
// file is named or that opening, checking, writing or closing it failed.
bool Logger::logDocument(const Document& document) {
  if (!isActive_ || (document.isEdited() && !doesUnsaved_)) return true;
  if (logFileName_.empty()) return false;
  const QByteArray line = latin1(lineFor(document.documentName(), document.creationTime(),
                                         std::chrono::system_clock::now(), document.actionsRun()));
  // Appended to a plain file of that very name, made empty when missing:
  // never through a link, never to a device or a pipe.
  const int fd = ::open(logFileName_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  // O_NONBLOCK makes opening a pipe that has no reader fail at once instead of waiting, and
  // O_APPEND puts each write at the file's current end.
  if (fd < 0) {
    if (errno == ELOOP)
      std::fprintf(stderr, "The log %s is a link; nothing is written through it.\n", logFileName_.c_str());
    else
      std::fprintf(stderr, "The log %s cannot be opened for appending; it is left as it is.\n", logFileName_.c_str());
    return false;
  }
  struct stat info;
  // The check asks about the open descriptor, not the name, so it describes the very file that
  // will be written even if the name is replaced meanwhile. It is needed because open can succeed
  // on a device, or on a pipe with a reader.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fprintf(stderr, "The log %s is not a plain file; nothing is written to it.\n", logFileName_.c_str());
    ::close(fd);
    return false;
  }
  bool ok = true;
  // A write may take only part of the line: if 50 of 80 bytes go out, the next turn sends the
  // remaining 30 from offset 50. An interrupted call is repeated with ok still true; any other
  // error, or a count of zero, ends the loop, and bytes already written stay in the file.
  for (qsizetype done = 0; ok && done < line.size();) {
    const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += n;
  }
  // close stands first so that it runs even after a failed write; with the operands swapped, &&
  // would skip it and leak the descriptor. Its own failure counts too, since some file systems
  // report write errors only then.
  ok = ::close(fd) == 0 && ok;
  return ok;
}
