#pragma once
// The Services provider on the session bus: other applications send an
// image (TIFF or PostScript bytes) to open as a document, to add as a layer
// of the most recent document, or to process with the operation selected in
// the action-manager window and get back as TIFF. Only callers of the
// session's own user are served; failures answer an error with its text.
#include <QByteArray>
#include <QDBusContext>
#include <QObject>
#include <QString>

inline constexpr const char* kServicesPath = "/org/hollvane/Orvella3/Services";
inline constexpr const char* kServicesInterface = "org.hollvane.Orvella3.Services";
inline constexpr const char* kServicesError = "org.hollvane.Orvella3.Services.Failed";

class Orvella3Services : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.hollvane.Orvella3.Services")

 public:
  using QObject::QObject;

 public slots:
  // The new document's name.
  Q_SCRIPTABLE QString NewDocument(const QByteArray& image, const QString& type);
  // The name of the document that got the layer (a new one when no
  // document has a window).
  Q_SCRIPTABLE QString NewLayer(const QByteArray& image, const QString& type);
  // The processed image as TIFF.
  Q_SCRIPTABLE QByteArray ProcessDocument(const QByteArray& image, const QString& type);

 private:
  // False (the error sent) for another user's call.
  bool callerAllowed();
  void fail(const std::string& error);
};
