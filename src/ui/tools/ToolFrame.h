#pragma once
// What every tool handler that follows the mouse sets up around its loop.
#include <string>

#include "document/layers/LayerEnvironment.h"
#include "document/objects/GroupObject.h"
#include "engine/jobs/Scheduler.h"

namespace toolframe {

// Engines of every document stop for a drag; exactly those resume.
struct SuspendedEngines {
  SuspendedEngines() { Scheduler::sharedInstance().suspendAllLocalEngines(); }
  ~SuspendedEngines() { Scheduler::sharedInstance().releaseSuspendedEngines(); }
  SuspendedEngines(const SuspendedEngines&) = delete;
  SuspendedEngines& operator=(const SuspendedEngines&) = delete;
};

// The object trees cache their bounds while one object is being edited.
struct Caching {
  Caching() { GroupObject::setIsCaching(true); }
  ~Caching() { GroupObject::setIsCaching(false); }
  Caching(const Caching&) = delete;
  Caching& operator=(const Caching&) = delete;
};

inline std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

}  // namespace toolframe
