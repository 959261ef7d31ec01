/*
 * Routes creation and destruction of zoned objects to HVZone; freeing needs no zone argument
 * because each block's header names its zone.
 */
#include "kit/HVZoned.h"

#include "kit/HVZone.h"

void* HVZoned::operator new(size_t size) { return HVZone::defaultZone()->allocate(size); }

void* HVZoned::operator new(size_t size, HVZone* zone) {
  return (zone ? zone : HVZone::defaultZone())->allocate(size);
}

void HVZoned::operator delete(void* block) noexcept { HVZone::deallocate(block); }

void HVZoned::operator delete(void* block, HVZone*) noexcept { HVZone::deallocate(block); }
