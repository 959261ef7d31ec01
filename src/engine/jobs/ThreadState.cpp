/*
 * Gives job snapshots a fixed order: document name first, then the lower stamp.
 */
#include "engine/jobs/ThreadState.h"

int ThreadState::compare(const ThreadState& other) const {
  const int byName = docName.compare(other.docName);
  if (byName != 0) return byName < 0 ? -1 : 1;
  return uniqueStamp - other.uniqueStamp;
}
