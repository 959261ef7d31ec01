#pragma once
// The hidden document of a Services request: made from the bitmap another
// application put on the services pasteboard, it runs one engine
// synchronously on the calling (main) thread and hands the changed bitmap
// back. It never gets a window, is not listed by the document manager and
// never enters the scheduler's queues.
//
// It lives in the engine layer because it makes and runs engines and
// pauses the scheduler's. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/documents/Document.h"

class EngineData;
class OBitmap;
class Pasteboard;

class ServiceDocument : public Document {
 public:
  // Use initFromPasteboard; public for the zone allocation.
  ServiceDocument();

  // A document in a zone of its own whose single layer holds the image of
  // the pasteboard (its TIFF, else its PostScript rendered). Nil when the
  // pasteboard holds no image that can be read; then no document was made
  // and nothing has changed.
  static std::shared_ptr<ServiceDocument> initFromPasteboard(Pasteboard& pasteboard);

  // Runs the operation of the data on the document while the scheduler's
  // running engines are suspended, and answers the bitmap, changed in place.
  // Nil data answers it unchanged without suspending anything; data that
  // gives no engine leaves it unchanged.
  std::shared_ptr<OBitmap> applyEngineData(const EngineData* data);

  // What the Services provider does with a request: the pasteboard's image
  // with the operation applied, as TIFF; nil when the pasteboard holds no
  // readable image.
  static std::optional<std::vector<uint8_t>> processPasteboard(Pasteboard& pasteboard, const EngineData* data);

  const std::shared_ptr<OBitmap>& bitmap() const { return bitmap_; }
  const std::string& documentName() const override { return serviceName_; }
  bool isVisibleInDocManager() const override { return false; }
  void launchBatch() override {}

 private:
  // The layer holds it too; the document keeps it to answer it.
  std::shared_ptr<OBitmap> bitmap_;
  std::string serviceName_;  // the localized "ServicesDocument"
};
