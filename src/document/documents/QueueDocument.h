#pragma once
// The batch document the document manager makes for each file of its batch
// queue: listed in the manager's browser ("NewDocument" when made), and
// announcing every operation added to it ("ActionAdded").
#include <memory>
#include <string>

#include "document/documents/VirtDocument.h"

class QueueDocument : public VirtDocument {
  // Only initByReferencingFile makes one, so "NewDocument" always names a
  // document that its observers can hold.
  struct Made {
    explicit Made() = default;
  };

 public:
  QueueDocument(Made, const std::string& path) : VirtDocument(path) {}

  // In a zone of its own; posts "NewDocument" with the new document.
  static std::shared_ptr<QueueDocument> initByReferencingFile(const std::string& path);

  // Appends, then posts "ActionAdded".
  void addEngineData(const std::shared_ptr<EngineData>& data) override;
  bool isVisibleInDocManager() const override { return true; }
};
