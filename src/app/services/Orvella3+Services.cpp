// Orvella3(Services): images other applications send over the session bus.
#include <QDBusConnection>
#include "actionmanager/ActionManager.h"
#include "app/documents/DocMgr.h"
#include "app/services/Orvella3Services.h"
#include "app/services/Servicer.h"
#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/ServiceDocument.h"
#include "kit/MemoryManagement.h"
#include "platform/Pasteboard.h"
#include "raster/OBitmap.h"
#include "ui/window/DocView.h"

namespace {

// Shared by the new-document and new-layer services for naming.
int counter = 1;
// The process service blocks in the operation; a call that arrives while
// the working panel is up is turned away.
bool processing = false;

const bool registered = [] {
  Orvella3Hooks::shared().registerServices = [] {
    if (Orvella3* app = Orvella3::application()) app->registerServices();
  };
  return true;
}();

constexpr const char* kUnreadable = "the image could not be read";

}  // namespace

void Orvella3::registerServices() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;  // no session bus: the application runs without services
  auto* services = new Orvella3Services(bus, this);
  if (!bus.registerObject(QString::fromLatin1(kServicesPath), services, QDBusConnection::ExportScriptableSlots)) {
    qWarning("The Services could not be offered on the session bus");
    delete services;
  }
}

std::string Orvella3::foreignDocumentName() {
  return localizedString("ForeignDoc") + " - " + std::to_string(counter++);
}

std::shared_ptr<Document> Orvella3::newServiceDocument(Pasteboard& pasteboard) {
  HVZone* zone = HVCreateDedicatedZone(true);
  std::shared_ptr<OBitmap> bitmap;
  {
    const BitmapZoneScope inZone(zone);
    bitmap = bitmapFromPasteboard(pasteboard);
  }
  if (!bitmap) {
    zone->recycle();
    return nullptr;
  }
  auto document = allocWithDedicatedZone<Document>(zone);
  document->setupWithBitmap(bitmap);
  document->setDocumentName(foreignDocumentName());
  document->spawnView();
  if (DocMgr* manager = DocMgr::sharedInstance()) manager->updateAll();
  return document;
}

std::string Orvella3::newDocumentService(Pasteboard& pasteboard, std::string& name) {
  auto document = newServiceDocument(pasteboard);
  if (!document) return kUnreadable;
  name = document->documentName();
  return {};
}

std::string Orvella3::newLayerService(Pasteboard& pasteboard, std::string& name) {
  DocMgr* manager = DocMgr::sharedInstance();
  std::shared_ptr<Document> document = manager ? manager->mostRecentDocument() : nullptr;
  if (!document || document->documentViews().empty()) return newDocumentService(pasteboard, name);
  std::shared_ptr<OBitmap> bitmap;
  {
    const BitmapZoneScope inZone(document->zone());
    bitmap = OBitmap::imageRepWithPasteboard(pasteboard);
  }
  if (!bitmap) return kUnreadable;
  // As a bitmap dropped on the document's first view: centred in its
  // visible part, one undo step, the document edited.
  auto* view = dynamic_cast<DocView*>(document->documentViews().front().get());
  if (!view || !view->bitmapDragged(bitmap, HVCenterPoint)) return kUnreadable;
  name = document->documentName();
  return {};
}

std::string Orvella3::processDocumentService(Pasteboard& pasteboard, std::vector<uint8_t>& tiff) {
  if (processing) return "busy with another image";
  ActionManager* manager = ActionManager::activeManager();
  const std::shared_ptr<EngineData> data = manager ? manager->selectedEngineData() : nullptr;
  // Never the sent image back as if it had been processed.
  if (!data) return "no operation selected";
  processing = true;
  Servicer& servicer = Servicer::sharedInstance();
  servicer.showPanel();
  std::optional<std::vector<uint8_t>> result = ServiceDocument::processPasteboard(pasteboard, data.get());
  servicer.closePanel();
  processing = false;
  if (!result) return kUnreadable;
  tiff = std::move(*result);
  return {};
}
