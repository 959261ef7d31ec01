/*
 * Answers the layer side's questions about a document by asking the document itself, and installs
 * one shared instance when the current environment is of another kind.
 */
#include "document/documents/DocumentEnvironment.h"

#include "document/documents/Document.h"

void DocumentEnvironment::installUnlessPresent() {
  static auto* shared = new DocumentEnvironment;  // answers as long as documents exist
  // An environment of a derived class passes the cast too and stays installed.
  if (!dynamic_cast<DocumentEnvironment*>(&LayerEnvironment::current())) LayerEnvironment::install(shared);
}

std::string DocumentEnvironment::documentName(const Document* document) { return document->documentName(); }

int DocumentEnvironment::layerCount(const Document* document) { return int(document->pureLayerSet().size()); }

QRectF DocumentEnvironment::documentBoundingBox(const Document* document) { return document->boundingBox(); }

int DocumentEnvironment::uniqueStamp(const Document* document) { return document->uniqueStamp(); }

void DocumentEnvironment::logDocument(Document&) {}
