/*
 * The three calls share one path: the caller is checked, the bytes go onto a pasteboard local to
 * the call, and the application's service method works from that pasteboard. Errors travel as
 * text, an empty string meaning success, and fail() turns any other text into the D-Bus error
 * reply.
 */
#include "app/Orvella3Services.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>

#include "app/Orvella3.h"
#include "app/Orvella3Instance.h"
#include "platform/BitmapImageRep.h"
#include "platform/Pasteboard.h"

Q_LOGGING_CATEGORY(lcServices, "orvella.services", QtWarningMsg)

namespace {

// The sent bytes on a pasteboard of our own; an error text for a type or a
// size we do not take.
std::string fillPasteboard(Pasteboard& pasteboard, const QByteArray& image, const QString& type) {
  std::string pasteboardType;
  // The type is matched with its case, so "tiff" is refused.
  if (type == QLatin1String("TIFF"))
    pasteboardType = NSTIFFPboardType;
  else if (type == QLatin1String("PostScript"))
    pasteboardType = NSPostScriptPboardType;
  else
    return "unknown image type \"" + type.toStdString() + "\": send TIFF or PostScript";
  if (image.isEmpty()) return "no image data";
  // Tested before the bytes are copied into a vector below, so an oversized image is not
  // duplicated.
  if (image.size() > BitmapImageRep::kMaxBytes) return "the image is too large";
  pasteboard.declareTypes({pasteboardType}, nullptr);
  pasteboard.setData(std::vector<uint8_t>(image.begin(), image.end()), pasteboardType);
  return {};
}

}  // namespace

bool Orvella3Services::callerAllowed() {
  // Comes first because the error replies below need a D-Bus call to answer; a direct call just
  // gets false.
  if (!calledFromDBus()) return false;
  if (!calledBySessionUser(connection(), message())) {
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user"));
    return false;
  }
  // The three calls use application() without testing it again, so they rely on this check.
  if (!Orvella3::application() || !Orvella3::application()->isLaunched()) {
    sendErrorReply(QString::fromLatin1(kServicesError), QStringLiteral("the application is still launching"));
    return false;
  }
  return true;
}

void Orvella3Services::fail(const std::string& error) {
  qCInfo(lcServices, "service failed: %s", error.c_str());
  // Sending the error also turns off the automatic reply, so the value the slot still returns is
  // not sent after it.
  sendErrorReply(QString::fromLatin1(kServicesError), QString::fromStdString(error));
}

QString Orvella3Services::NewDocument(const QByteArray& image, const QString& type) {
  if (!callerAllowed()) return {};
  Pasteboard pasteboard;
  std::string name;
  std::string error = fillPasteboard(pasteboard, image, type);
  // The service runs only once the pasteboard is filled; otherwise the first error is the one
  // reported.
  if (error.empty()) error = Orvella3::application()->newDocumentService(pasteboard, name);
  if (!error.empty()) fail(error);
  return QString::fromStdString(name);
}

QString Orvella3Services::NewLayer(const QByteArray& image, const QString& type) {
  if (!callerAllowed()) return {};
  Pasteboard pasteboard;
  std::string name;
  std::string error = fillPasteboard(pasteboard, image, type);
  if (error.empty()) error = Orvella3::application()->newLayerService(pasteboard, name);
  if (!error.empty()) fail(error);
  return QString::fromStdString(name);
}

QByteArray Orvella3Services::ProcessDocument(const QByteArray& image, const QString& type) {
  if (!callerAllowed()) return {};
  Pasteboard pasteboard;
  std::vector<uint8_t> tiff;
  std::string error = fillPasteboard(pasteboard, image, type);
  if (error.empty()) error = Orvella3::application()->processDocumentService(pasteboard, tiff);
  if (!error.empty()) fail(error);
  // The array copies the bytes, so it outlives the local vector; after an error the vector is
  // normally empty, and the reply has already gone.
  return QByteArray(reinterpret_cast<const char*>(tiff.data()), qsizetype(tiff.size()));
}
