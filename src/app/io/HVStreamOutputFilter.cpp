/*
 * Copies bytes into a block and appends it to the stream when it is full or at endOfStream, so the
 * stream lags until then; without a stream the block is discarded.
 */
#include "app/io/HVStreamOutputFilter.h"

#include <algorithm>
#include <cstring>

void HVStreamOutputFilter::flush() {
  if (stream_ && count_) stream_->insert(stream_->end(), outbuffer_, outbuffer_ + count_);
  count_ = 0;
}

void HVStreamOutputFilter::processBytes(const uint8_t* bytes, int count) {
  for (int done = 0; done < count;) {
    const int n = std::min(count - done, 1000 - count_);
    std::memcpy(outbuffer_ + count_, bytes + done, size_t(n));
    count_ += n;
    done += n;
    if (count_ == 1000) flush();
  }
  pass(bytes, count);
}

void HVStreamOutputFilter::endOfStream() {
  flush();
  endSuccessor();
}
