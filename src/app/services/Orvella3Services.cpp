/*
 * Turns image calls from the session bus into replies sent later. The public slots hand their
 * arguments to take(), which counts the call, defers its reply and has the caller's user checked;
 * a call that passes joins waiting_ and is served from a zero timer. The load held against
 * kMaxWaiting is checking_ plus the queue's length, while scheduled_ and serving_ keep one timer
 * pending and one call running. Once a reply is deferred Qt sends none itself, so each path from
 * there must send exactly one reply or error.
 */
#include "app/services/Orvella3Services.h"

#include <QLoggingCategory>
#include <QTimer>

#include "app/services/BusCallerCheck.h"
#include "app/shell/Orvella3.h"
#include "platform/BitmapImageRep.h"
#include "platform/Pasteboard.h"

// The default threshold is warning, so the info line that fail() writes shows only when logging
// rules enable it.
Q_LOGGING_CATEGORY(lcServices, "orvella.services", QtWarningMsg)

std::string Orvella3Services::pasteboardFromCall(const QByteArray& image, const QString& type, Pasteboard& pasteboard) {
  std::string pasteboardType;
  if (type == QLatin1String("TIFF"))
    pasteboardType = NSTIFFPboardType;
  else if (type == QLatin1String("PostScript"))
    pasteboardType = NSPostScriptPboardType;
  else
    return "unknown image type \"" + type.toStdString() + "\": send TIFF or PostScript";
  if (image.isEmpty()) return "no image data";
  // Tested before the bytes are copied into the vector below; an image of exactly kMaxBytes still
  // passes.
  if (image.size() > BitmapImageRep::kMaxBytes) return "the image is too large";
  pasteboard.declareTypes({pasteboardType}, nullptr);
  pasteboard.setData(std::vector<uint8_t>(image.begin(), image.end()), pasteboardType);
  return {};
}

Orvella3Services::Orvella3Services(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus), callers_(new BusCallerCheck(bus, this)) {}

// The empty string is not the answer: Qt drops a slot's return value once its reply is delayed,
// and the name is sent from serve().
QString Orvella3Services::NewDocument(const QByteArray& image, const QString& type) {
  take(Service::NewDocument, image, type);
  return {};
}

QString Orvella3Services::NewLayer(const QByteArray& image, const QString& type) {
  take(Service::NewLayer, image, type);
  return {};
}

QByteArray Orvella3Services::ProcessDocument(const QByteArray& image, const QString& type) {
  take(Service::ProcessDocument, image, type);
  return {};
}

void Orvella3Services::take(Service service, const QByteArray& image, const QString& type) {
  if (!calledFromDBus()) return;
  // With three waiting and one being checked, 3 + 1 reaches 4 and the next call is refused. The
  // call being served has left waiting_ and does not count.
  if (waiting_.size() + checking_ >= kMaxWaiting) {
    sendErrorReply(QString::fromLatin1(kServicesError), QStringLiteral("busy"));
    return;
  }
  setDelayedReply(true);
  // Counted before check(), because a known caller's verdict runs inside that call and takes the
  // count down again.
  ++checking_;
  Call call{service, message(), image, type};
  // Copied out first, since call is moved into the lambda in the same argument list.
  const QString sender = call.message.service();
  callers_->check(sender, [this, call = std::move(call)](BusCallerCheck::Caller caller) mutable {
    --checking_;
    if (caller == BusCallerCheck::Caller::Unknown) {
      // Sent through bus_ with the stored message: the verdict may run after the slot has
      // returned, when the D-Bus context no longer holds this call.
      bus_.send(call.message.createErrorReply(QString::fromLatin1(kServicesError), QStringLiteral("busy")));
      return;
    }
    if (caller != BusCallerCheck::Caller::SessionUser) {
      bus_.send(call.message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user")));
      return;
    }
    waiting_.push_back(std::move(call));
    scheduleServing();
  });
}

void Orvella3Services::scheduleServing() {
  if (scheduled_ || serving_ || waiting_.empty()) return;
  scheduled_ = true;
  // One call per turn: input, painting and the quit signal get theirs between.
  QTimer::singleShot(0, this, [this] {
    // Cleared before serving, or the scheduleServing() that ends serveNext() would return early
    // and the queue would stop after one call.
    scheduled_ = false;
    serveNext();
  });
}

void Orvella3Services::serveNext() {
  if (serving_ || waiting_.empty()) return;
  const Call call = std::move(waiting_.front());
  waiting_.pop_front();
  serving_ = true;
  // An exception leaving here would skip the reset of serving_, blocking all later calls, and
  // would leave this caller without an answer.
  try {
    serve(call);
  } catch (const std::exception& exception) {
    fail(call.message, exception.what());
  } catch (...) {
    fail(call.message, "the image could not be served");
  }
  serving_ = false;
  scheduleServing();
}

void Orvella3Services::serve(const Call& call) {
  Orvella3* app = Orvella3::application();
  if (!app || !app->isLaunched()) return fail(call.message, "the application is still launching");
  Pasteboard pasteboard;
  std::string error = pasteboardFromCall(call.image, call.type, pasteboard);
  if (!error.empty()) return fail(call.message, error);
  if (call.service == Service::ProcessDocument) {
    std::vector<uint8_t> tiff;
    error = app->processDocumentService(pasteboard, tiff);
    if (!error.empty()) return fail(call.message, error);
    // The byte array copies the bytes, so tiff may go out of scope. The reply's type has to match
    // the slot's declared return type, here QByteArray and below QString.
    bus_.send(call.message.createReply(QByteArray(reinterpret_cast<const char*>(tiff.data()), qsizetype(tiff.size()))));
    return;
  }
  std::string name;
  error = call.service == Service::NewDocument ? app->newDocumentService(pasteboard, name)
                                               : app->newLayerService(pasteboard, name);
  if (!error.empty()) return fail(call.message, error);
  bus_.send(call.message.createReply(QString::fromStdString(name)));
}

void Orvella3Services::fail(const QDBusMessage& message, const std::string& error) {
  qCInfo(lcServices, "service failed: %s", error.c_str());
  bus_.send(message.createErrorReply(QString::fromLatin1(kServicesError), QString::fromStdString(error)));
}
