/*
 * Shows the crash alert and ends modal loops, both through ModalDialogs. HVRunCrashPanel does not
 * check its thread, so its caller must ask HVCanShowCrashPanel first; HVAbortModal asks for
 * itself.
 */
#include "kit/HVCrashPanel.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "kit/ModalDialogs.h"
#include "platform/MainThreadChannel.h"

bool HVCanShowCrashPanel() {
  // The cast gives null both without an application and for one that has no widgets.
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && MainThreadChannel::isMainThread();
}

bool HVRunCrashPanel(const std::string& title, const std::string& body, const std::string& button) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(body),
                  QMessageBox::NoButton);
  box.setObjectName(QStringLiteral("HVCrashPanel"));
  // An alert without a default title falls back to "OK", as the platform's alerts do.
  QPushButton* resume = box.addButton(button.empty() ? QStringLiteral("OK") : QString::fromStdString(button),
                                      QMessageBox::AcceptRole);
  QPushButton* quit = box.addButton(QStringLiteral("Exit"), QMessageBox::DestructiveRole);
  box.setDefaultButton(resume);
  // Escape counts as the resume button, so dismissing the alert answers true.
  box.setEscapeButton(resume);
  ModalDialogs::run(box);
  return box.clickedButton() != quit;
}

void HVAbortModal() {
  // Qt's active modal widget is only tried when rejectRunning() answers false.
  if (!HVCanShowCrashPanel() || ModalDialogs::rejectRunning()) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return;
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->reject();
  else
    modal->close();
}
