/*
 * Answers what layers ask about their surroundings, through the installed environment or else a
 * built-in one. The built-in one knows no documents or views, so new layers are numbered 1, while
 * icons still come from LayerComposer.
 */
#include "document/layers/LayerEnvironment.h"

#include <QtGlobal>

#include "document/layers/LayerComposer.h"
#include "platform/Bundle.h"

namespace {

LayerEnvironment* gInstalled = nullptr;  // not owned

}  // namespace

LayerEnvironment& LayerEnvironment::current() {
  static LayerEnvironment* builtIn = new LayerEnvironment;  // never freed: answers until the end
  return gInstalled ? *gInstalled : *builtIn;
}

// Null brings the built-in one back. The returned pointer lets a caller restore the previous
// environment; an installed one must outlive its use here.
LayerEnvironment* LayerEnvironment::install(LayerEnvironment* environment) {
  LayerEnvironment* previous = gInstalled;
  gInstalled = environment;
  return previous;
}

DocumentQuery* LayerEnvironment::activeContext() { return nullptr; }

std::string LayerEnvironment::localizedString(const std::string& key) {
  if (auto table = Bundle::mainBundle().stringTable("Main")) {
    auto it = table->find(key);
    if (it != table->end()) return it->second;
  }
  // The key itself is returned, so callers still get readable text.
  qWarning("Unknown localized string %s requested", key.c_str());
  return key;
}

std::string LayerEnvironment::documentName(const Document*) { return std::string(); }

int LayerEnvironment::layerCount(const Document*) { return 0; }

QRectF LayerEnvironment::documentBoundingBox(const Document*) { return QRectF(); }

int LayerEnvironment::uniqueStamp(const Document*) { return 0; }

QImage LayerEnvironment::renderLayers(const GroupObjectList& objects, QSizeF targetSize, int) {
  return LayerComposer::compose(objects, targetSize);
}
