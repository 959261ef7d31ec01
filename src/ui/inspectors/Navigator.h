#pragma once
// The navigator pane: a thumbnail of the active document window's canvas
// with its visible area, rebuilt once per coalesced change of the
// document, the window, its size or its scroll position.
#include <QObject>
#include <QPointer>

#include <vector>

#include "ui/inspectors/InspectorClient.h"

class DocView;
class NavigatorView;
class QWidget;
struct Notification;

class Navigator : public QObject, public InspectorClient {
 public:
  static Navigator& sharedInstance();
  Navigator();

  QWidget* box() const { return box_; }
  NavigatorView* navigator() const { return navigator_; }

  // InspectorClient
  void update() override {}
  void activate() override;
  void deactivate() override;
  void registerWithInspector(InspectorSynchronizer* inspector) override;

  void changedMainWindow();
  void update(const Notification& notification);
  void fullNotification(const Notification& notification);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(DocView* view);

  QWidget* box_ = nullptr;
  NavigatorView* navigator_ = nullptr;
  QPointer<QWidget> watched_;  // the document window whose resizing counts
  std::vector<QMetaObject::Connection> scrollConnections_;
  bool active_ = false;
};
