/*
 * Announces a batch document when it is made, once a shared pointer owns it, and again for each
 * non-null operation appended to it.
 */
#include "document/documents/QueueDocument.h"

#include "kit/MemoryManagement.h"

std::shared_ptr<QueueDocument> QueueDocument::initByReferencingFile(const std::string& path) {
  auto document = allocWithDedicatedZone<QueueDocument>(Made{}, path);
  document->post("NewDocument");
  return document;
}

void QueueDocument::addEngineData(const std::shared_ptr<EngineData>& data) {
  if (!data) return;
  VirtDocument::addEngineData(data);
  post("ActionAdded");
}
