#pragma once
// Common base of documents and object-tree nodes: holds the shared file
// manager and answers an empty name, which both kinds replace. Instances can
// be placed in memory zones (HVZoned).
#include <string>

#include "kit/HVZoned.h"

class HVFileManager;

class HVFileWrapper : public HVZoned {
 public:
  HVFileWrapper();
  virtual ~HVFileWrapper();

  virtual std::string name() const;

 protected:
  HVFileManager* manager;  // the shared file manager, never freed
};
