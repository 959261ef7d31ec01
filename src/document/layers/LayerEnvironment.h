#pragma once
// What layers and layer groups ask of the application, of their document
// and of the off-screen renderer, in one replaceable place: the document
// model sits below the application shell, the document class and the
// windows, so those install their own answers here (install) and the
// built-in ones stand in until they do.
//
// The built-in answers: no active context; localized strings from the
// application's string table "Main" (resource Main.strings of the main
// bundle); for a document, the empty name, no layers, the zero rectangle
// and stamp 0; and LayerComposer as renderer.
//
// Main thread only.
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <string>

#include "document/documents/DocumentQuery.h"

class Document;

class LayerEnvironment {
 public:
  virtual ~LayerEnvironment() = default;

  // The installed environment, else the built-in one.
  static LayerEnvironment& current();
  // Not owned; nullptr brings back the built-in one. Answers the one
  // installed before (nullptr for the built-in), so it can be put back.
  static LayerEnvironment* install(LayerEnvironment* environment);

  // The application ([NSApp activeContext], localizedString:).
  // The current document context, or nil; not owned by the caller.
  virtual DocumentQuery* activeContext();
  // The key's text in the string table; a missing key is logged and
  // answered itself.
  virtual std::string localizedString(const std::string& key);
  // The application's expert-mode flag; without an application every
  // control shows.
  virtual bool isExpertMode() { return true; }

  // The document (never null here).
  virtual std::string documentName(const Document* document);
  virtual int layerCount(const Document* document);
  virtual QRectF documentBoundingBox(const Document* document);
  virtual int uniqueStamp(const Document* document);

  // The off-screen renderer: the objects (layers and layer groups, index 0
  // on top) composed, their joint box fitted into an image of the target
  // size in pixels; null when there is nothing to draw.
  virtual QImage renderLayers(const GroupObjectList& objects, QSizeF targetSize, int cachingStyle);
};
