/*
 * Forwards bytes and the end of the stream unaltered to the successor.
 */
#include "app/io/HVNullEncodeFilter.h"

void HVNullEncodeFilter::processBytes(const uint8_t* bytes, int count) { pass(bytes, count); }

void HVNullEncodeFilter::endOfStream() { endSuccessor(); }
