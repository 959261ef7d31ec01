#pragma once
// The layer environment's document questions (name, layer count, bounding
// box, stamp) answered from real documents; everything else as the built-in
// environment answers it. A document makes sure that the installed
// environment is one of these when it is created, so an application
// environment that answers more derives from this class.
#include "document/layers/LayerEnvironment.h"

class DocumentEnvironment : public LayerEnvironment {
 public:
  // The shared one, installed unless the installed environment already is a
  // DocumentEnvironment.
  static void installUnlessPresent();

  std::string documentName(const Document* document) override;
  int layerCount(const Document* document) override;  // layers, groups not counted
  QRectF documentBoundingBox(const Document* document) override;
  int uniqueStamp(const Document* document) override;

  // The application's logger (Logger logDocument:), told when a document's
  // last view has closed. Without the application's logger, logging is off
  // and nothing is written.
  virtual void logDocument(Document& document);
};
