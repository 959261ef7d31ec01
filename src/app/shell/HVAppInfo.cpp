/*
 * Keeps one shared info panel with a date line and a web address line, built when the instance is
 * first asked for and hidden until showPanel. The address is drawn once by the constructor; the
 * date text is stored by setDateString and reaches its line when showPanel runs, so the string has
 * to be set before the panel is shown.
 */
#include "app/shell/HVAppInfo.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include "app/shell/HVLauncher.h"
#include "app/shell/HVShadowTextView.h"
#include "app/shell/Orvella3.h"

namespace {

constexpr QSize kPanelSize(420, 150);

}  // namespace

HVAppInfo& HVAppInfo::sharedInstance() {
  static auto* shared = new HVAppInfo;  // never freed
  return *shared;
}

HVAppInfo::HVAppInfo()
    : stringTable_(Orvella3::mainStringTable()),
      white_(Qt::white),
      shadow_(QColor::fromRgbF(0.25, 0.1, 0.0, 1.0)),
      bar_(QColor::fromRgbF(0.0, 0.0, 0.4, 1.0)) {
  loadPanel();
  // Without a QApplication loadPanel leaves panel_, date_ and url_ null, and the styling below
  // would dereference them.
  if (!panel_) return;
  auto style = [this](HVShadowTextView* line, int points) { styleShadowLine(line, points, white_, shadow_); };
  style(date_, 14);
  date_->setAlignment(2);
  date_->update();
  style(url_, 12);
  url_->setAlignment(2);
  url_->setTitle(HVLauncher::webAddress());
  url_->display();
}

void HVAppInfo::loadPanel() {
  // A plain QCoreApplication, or none at all, fails this cast; widgets cannot be created then.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // A floating panel: it stays above the document windows.
  panel_ = makeShadowPanel(kPanelSize, Qt::Tool | Qt::WindowStaysOnTopHint);
  panel_->setObjectName(QStringLiteral("Info"));
  panel_->setWindowTitle(QString::fromStdString(localizedString("InfoTitle")));
  date_ = addShadowLine(panel_, "date", QRect(16, 70, kPanelSize.width() - 32, 24));
  url_ = addShadowLine(panel_, "url", QRect(16, kPanelSize.height() - 38, kPanelSize.width() - 32, 20));
}

std::string HVAppInfo::localizedString(const std::string& key) const {
  return Orvella3::localizedStringIn(stringTable_, key);
}

void HVAppInfo::showPanel() {
  if (!panel_) return;
  date_->setTitle(dateString_);
  date_->display();
  centreOnScreen(panel_);
  panel_->show();
  panel_->raise();
  panel_->activateWindow();
}
