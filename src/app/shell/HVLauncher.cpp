/*
 * Drives a splash panel whose progress bar and step title change while the application is still
 * starting. Steps are counted against a total set by setWillHaveSteps, and each advance or new
 * title repaints the panel and then pumps the event queue through flush, so it shows before the
 * caller's next piece of work. Counting goes on without a panel; the widget parts are skipped.
 * delayedClosePanel ends the sequence with a timer, which needs a running event loop to fire.
 */
#include "app/shell/HVLauncher.h"

#include <QCoreApplication>
#include <QFont>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

#include "ui/widgets/HVProgressBar.h"
#include "app/shell/HVShadowTextView.h"
#include "app/shell/Orvella3.h"

Q_LOGGING_CATEGORY(lcLaunch, "orvella.launch", QtWarningMsg)

namespace {

constexpr QSize kPanelSize(480, 230);

}  // namespace

QString HVLauncher::webAddress() { return QStringLiteral("https://hollvane.example/orvella3"); }

HVLauncher& HVLauncher::sharedInstance() {
  static auto* shared = new HVLauncher;  // never freed: the panel outlives every launch step
  return *shared;
}

HVLauncher::HVLauncher()
    : stringTable_(Orvella3::mainStringTable()),
      white_(Qt::white),
      shadow_(QColor::fromRgbF(0.25, 0.1, 0.0, 1.0)),
      bar_(Color::calibratedRGB(0.0f, 0.0f, 0.4f, 1.0f)) {
  loadPanel();
  if (!panel_) return;  // no widgets here: the launch goes on without a panel
  auto style = [this](HVShadowTextView* line, int points) { styleShadowLine(line, points, white_, shadow_); };
  style(comment_, 14);
  comment_->setTitle(QString());
  style(version_, 12);
  version_->setAlignment(1);
  version_->setTitle(QString::fromStdString(localizedString("AppVersion")));
  version_->update();
  style(url_, 12);
  url_->setAlignment(2);
  url_->setTitle(webAddress());
  url_->display();
  progress_->setBarColor(bar_);
  steps_ = 1;
  step_ = 0;
}

void HVLauncher::loadPanel() {
  // With no QApplication the widget pointers stay null, which the methods below check for before
  // they draw.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  panel_ = makeShadowPanel(kPanelSize, Qt::SplashScreen | Qt::FramelessWindowHint);
  panel_->setObjectName(QStringLiteral("Launcher"));
  panel_->setWindowTitle(QStringLiteral("Orvella3"));
  version_ = addShadowLine(panel_, "version", QRect(24, 66, kPanelSize.width() - 48, 20));
  comment_ = addShadowLine(panel_, "comment", QRect(24, 112, kPanelSize.width() - 48, 24));
  progress_ = new HVProgressBar(panel_);
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setGeometry(24, 142, kPanelSize.width() - 48, 14);
  url_ = addShadowLine(panel_, "url", QRect(24, kPanelSize.height() - 40, kPanelSize.width() - 48, 20));
}

std::string HVLauncher::localizedString(const std::string& key) const {
  return Orvella3::localizedStringIn(stringTable_, key);
}

// Keys and clicks stay queued, so the user cannot start a command in a half-launched application;
// other events go through.
void HVLauncher::flush() {
  // The loop is not running yet: let the window system map and draw now.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HVLauncher::showPanel() {
  if (!panel_) return;
  centreOnScreen(panel_);
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
  qCInfo(lcLaunch, "launch panel shown");
  flush();
}

void HVLauncher::setWillHaveSteps(int n) {
  // Keeps the divisor in nextStep above zero.
  steps_ = n > 0 ? n : 1;
  step_ = 0;
}

void HVLauncher::nextStep() {
  ++step_;
  // With 4 steps the first call gives 0.25 and the fourth 1.0; a fifth would give 1.25.
  const double value = static_cast<double>(step_) / static_cast<double>(steps_);
  // Stored before the widget check, so progressValue also works with no panel.
  value_ = value;
  qCInfo(lcLaunch, "step %d of %d", step_, steps_);
  if (!progress_) return;
  progress_->setDoubleValue(value);
  if (QWidget* around = progress_->parentWidget()) around->repaint();
  flush();
}

void HVLauncher::setTitle(const QString& title) {
  qCInfo(lcLaunch, "title \"%s\"", qUtf8Printable(title));
  if (!comment_) return;
  comment_->setTitle(title);
  // The line has a translucent background, so its parent is repainted: the panel's gradient covers
  // the old text before the new text is drawn.
  if (QWidget* around = comment_->parentWidget()) around->repaint();
  flush();
}

void HVLauncher::nextStepWithTitle(const QString& title) {
  nextStep();
  setTitle(title);
}

void HVLauncher::delayedClosePanel() {
  setTitle(QString::fromStdString(localizedString("Done")));
  // The lambda may hold this because the shared instance is never deleted.
  QTimer::singleShot(3000, [this] { closePanel(); });
}

void HVLauncher::closePanel() {
  if (!panel_) return;
  panel_->close();
  qCInfo(lcLaunch, "launch panel closed");
}
