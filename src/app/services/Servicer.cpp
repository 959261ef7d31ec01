/*
 * Builds one small always-on-top panel, with a label and an endless progress bar, when the
 * instance is first asked for, and shows and closes that same panel around each operation. Without
 * a QApplication there is no panel, and showing or closing does nothing.
 */
#include "app/services/Servicer.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include "app/shell/HVShadowTextView.h"
#include "app/shell/Orvella3.h"

Servicer& Servicer::sharedInstance() {
  static auto* shared = new Servicer;  // never freed
  return *shared;
}

Servicer::Servicer() { loadPanel(); }

void Servicer::loadPanel() {
  // The cast also fails for a plain QCoreApplication, under which Qt aborts when a widget is made.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  Orvella3* app = Orvella3::application();
  auto text = [app](const char* key) {
    return QString::fromStdString(app ? app->localizedString(key) : std::string(key));
  };
  panel_ = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  panel_->setObjectName(QStringLiteral("Servicer"));
  panel_->setWindowTitle(text("ServicerTitle"));
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->setSpacing(10);
  message_ = new QLabel(text("ServicerWorking"), panel_);
  message_->setObjectName(QStringLiteral("message"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  layout->addWidget(message_);
  busy_ = new QProgressBar(panel_);
  busy_->setObjectName(QStringLiteral("busy"));
  busy_->setRange(0, 0);  // the operation gives no progress
  busy_->setTextVisible(false);
  layout->addWidget(busy_);
  panel_->setMinimumWidth(320);
  panel_->adjustSize();
}

void Servicer::showPanel() {
  if (!panel_) return;
  centreOnScreen(panel_);
  panel_->show();
  panel_->raise();
  panel_->repaint();
  // Lets the window system's pending events through before the caller blocks. User input stays
  // queued for later, so no click or key acts in the middle of this call.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Servicer::closePanel() {
  if (panel_) panel_->close();
}
