/*
 * Takes an image from a pasteboard through one engine run and back out as TIFF, all within a
 * single call. The calling thread plays both parts of a scheduled job, going through the
 * main-thread and worker hooks in the order a pooled job meets them. The engine changes the bitmap
 * that the document and its layer share, so the result is read from that bitmap and not from the
 * engine.
 */
#include "engine/jobs/ServiceDocument.h"

#include <QtGlobal>

#include <exception>

#include "document/layers/LayerEnvironment.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/Scheduler.h"
#include "kit/MemoryManagement.h"
#include "platform/Pasteboard.h"
#include "raster/OBitmap.h"

namespace {


// The scheduler's engines resume however the run ends.
class SuspendedEngines {
 public:
  // The pool marks just the engines it pauses here, so one that was already paused stays paused
  // after the release.
  SuspendedEngines() { Scheduler::sharedInstance().suspendAllLocalEngines(); }
  ~SuspendedEngines() { Scheduler::sharedInstance().releaseSuspendedEngines(); }
  SuspendedEngines(const SuspendedEngines&) = delete;
  SuspendedEngines& operator=(const SuspendedEngines&) = delete;
};

}  // namespace

ServiceDocument::ServiceDocument() : serviceName_(LayerEnvironment::current().localizedString("ServicesDocument")) {}

std::shared_ptr<ServiceDocument> ServiceDocument::initFromPasteboard(Pasteboard& pasteboard) {
  // The bitmap is read before the document exists, so data that cannot be
  // read leaves no document behind and changes nothing.
  HVZone* zone = HVCreateDedicatedZone(true);
  std::shared_ptr<OBitmap> bitmap;
  {
    BitmapZoneScope scope(zone);
    bitmap = OBitmap::imageRepWithPasteboard(pasteboard);
  }
  if (!bitmap) {
    // No document exists yet to take over the zone, so it is given back here.
    zone->recycle();
    return nullptr;
  }
  auto document = allocWithDedicatedZone<ServiceDocument>(zone);
  document->bitmap_ = bitmap;
  document->setupWithBitmap(bitmap);
  return document;
}

std::shared_ptr<OBitmap> ServiceDocument::applyEngineData(const EngineData* data) {
  if (!data) return bitmap_;
  SuspendedEngines suspended;
  std::shared_ptr<Engine> engine = data->engineForLevel(1);
  if (!engine) return bitmap_;
  engine->setContext(nullptr);
  engine->setDocument(this);
  engine->setIsExcluded(true);
  // This hook runs outside the try: an exception from it leaves the method, and the destructor of
  // suspended still resumes the scheduler's engines.
  engine->preLaunchMainThread();
  try {
    engine->preLaunchExecThread();
    engine->runEngine();
    engine->postEndExecThread();
  } catch (const std::exception& e) {
    // As on a worker: the job still ends, so the document is told.
    qWarning("Caught Exception: %s -- in service job %d", e.what(), engine->uniqueStamp());
    // The qualified call runs Engine's own version and passes over a subclass's override, which
    // may count on a completed run.
    engine->Engine::postEndExecThread();
  } catch (...) {
    qWarning("Caught Exception: unknown -- in service job %d", engine->uniqueStamp());
    engine->Engine::postEndExecThread();
  }
  // Reached after a caught exception too, so the bitmap is answered in whatever state the engine
  // left it.
  engine->postEndMainThread();
  return bitmap_;
}

std::optional<std::vector<uint8_t>> ServiceDocument::processPasteboard(Pasteboard& pasteboard,
                                                                      const EngineData* data) {
  auto document = initFromPasteboard(pasteboard);
  if (!document) return std::nullopt;
  std::shared_ptr<OBitmap> bitmap = document->applyEngineData(data);
  if (!bitmap) return std::nullopt;
  return bitmap->TIFFRepresentation();
}
