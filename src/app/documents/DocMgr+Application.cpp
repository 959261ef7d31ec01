// DocMgr(Application): what the application object asks of the document
// side (its document entries): the manager's quit steps and commands, the
// New Document dialog and Paste as New. The application's one manager is
// made once the application object exists, the first time it is needed;
// the first document announced is that moment at the latest.
#include <optional>

#include "app/documents/DocMgr.h"
#include "app/documents/NewDocument.h"
#include "app/documents/Quitter.h"
#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

namespace {

DocMgr* makeApplicationManager() {
  if (!Orvella3::application()) return nullptr;
  auto* manager = new DocMgr;  // the application's, for the rest of the run
  manager->awakeFromNib();
  return manager;
}

DocMgr* applicationManager() { return DocMgr::sharedInstance(); }

std::optional<bool> validate(int tag) {
  switch (tag) {
    case 100:
    case 200:
    case 201:
    case 202:
    case 203:
      if (DocMgr* manager = applicationManager()) return manager->validateMenuItem(tag, false);
      return false;
    default:
      return std::nullopt;
  }
}

const int registration = [] {
  DocMgr::setApplicationMaker(makeApplicationManager);
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  hooks.docMgrTerminate = [] {
    if (DocMgr* manager = DocMgr::sharedInstance()) manager->terminate();
  };
  hooks.reviewUnsavedForQuit = [](const std::string& title) {
    DocMgr* manager = applicationManager();
    if (!manager) return true;
    const bool quit = Quitter::newList(
        manager->allDocuments(), [manager](const DocMgr::DocumentList& d) { return manager->saveDocumentsAndWait(d); },
        title);
    // A cancelled quit leaves the manager working as before.
    if (!quit) manager->awakeFromNib();
    return quit;
  };
  hooks.closeAllDocuments = [] {
    if (DocMgr* manager = applicationManager()) manager->closeAll();
  };
  hooks.newDocument = [] { NewDocument::newDocument(); };
  hooks.newDocumentFromPasteboard = [] { NewDocument::newDocumentFromPasteboard(Pasteboard::generalPasteboard()); };
  hooks.canInitFromPasteboard = [] { return NewDocument::canInitFromPasteboard(Pasteboard::generalPasteboard()); };
  hooks.documentCommand = [](const std::string& name) {
    if (DocMgr* manager = applicationManager()) manager->performCommand(name);
  };
  hooks.validateDocumentItem = validate;
  // A document that appears before anything asked for the manager is its
  // first entry.
  NotificationCenter::defaultCenter().addObserver(&hooks, "NewDocument", nullptr, [](const Notification& n) {
    if (DocMgr::existingInstance() || !Orvella3::application()) return;
    // Made now, the manager missed this announcement.
    if (DocMgr* manager = DocMgr::sharedInstance()) manager->newDoc(n);
  });
  return 0;
}();

}  // namespace
