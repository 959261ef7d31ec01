#pragma once
// The Services provider on the session bus: other applications send an
// image (TIFF or PostScript bytes) to open as a document, to add as a layer
// of the most recent document, or to process with the operation selected in
// the action-manager window and get back as TIFF. Only callers of the
// session's own user are served; failures answer an error with its text.
//
// No call blocks the main thread: replies are sent later, the caller's user
// is asked of the bus asynchronously, and the calls are served one per turn
// of the event loop. Beyond a few waiting, a call is answered "busy" at once,
// so a peer that floods the bus holds neither the interface nor Quit.
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <deque>
#include <string>

class BusCallerCheck;
class Pasteboard;

inline constexpr const char* kServicesPath = "/org/hollvane/Orvella3/Services";
inline constexpr const char* kServicesInterface = "org.hollvane.Orvella3.Services";
inline constexpr const char* kServicesError = "org.hollvane.Orvella3.Services.Failed";

class Orvella3Services : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.hollvane.Orvella3.Services")

 public:
  // Calls checked or waiting to be served; one more is answered "busy".
  static constexpr size_t kMaxWaiting = 4;

  Orvella3Services(const QDBusConnection& bus, QObject* parent);

  // A call's image on a pasteboard of our own, as the services read it; an
  // error text (nothing put on the pasteboard) for a type or a size they do
  // not take.
  static std::string pasteboardFromCall(const QByteArray& image, const QString& type, Pasteboard& pasteboard);

 public slots:
  // The new document's name.
  Q_SCRIPTABLE QString NewDocument(const QByteArray& image, const QString& type);
  // The name of the document that got the layer (a new one when no
  // document has a window).
  Q_SCRIPTABLE QString NewLayer(const QByteArray& image, const QString& type);
  // The processed image as TIFF.
  Q_SCRIPTABLE QByteArray ProcessDocument(const QByteArray& image, const QString& type);

 private:
  enum class Service { NewDocument, NewLayer, ProcessDocument };
  struct Call {
    Service service;
    QDBusMessage message;
    QByteArray image;
    QString type;
  };

  // Takes the call being delivered: "busy" at once when full, otherwise
  // checked and queued, its reply sent when it has been served.
  void take(Service service, const QByteArray& image, const QString& type);
  void scheduleServing();
  void serveNext();
  void serve(const Call& call);
  void fail(const QDBusMessage& message, const std::string& error);

  QDBusConnection bus_;
  BusCallerCheck* callers_;  // a child
  std::deque<Call> waiting_;  // allowed, in arrival order
  size_t checking_ = 0;       // calls whose caller the bus has not named yet
  bool scheduled_ = false;
  bool serving_ = false;  // a call runs (it may wait in an event loop of its own)
};
