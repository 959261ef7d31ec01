/*
 * Bytes collect behind the first byte of buffer_, while last_ and run_ describe the equal bytes at
 * their end. Once a run reaches three, the literals before it are sent and the buffer holds the
 * run alone. endOfStream must follow the last processBytes to send what is still held.
 */
#include "app/io/HVRunLengthEncodeFilter.h"

#include <cstring>

void HVRunLengthEncodeFilter::sendLiteral(int n) {
  buffer_[0] = uint8_t(n - 1);
  pass(buffer_, n + 1);
  count_ -= n;
  std::memmove(data(), data() + n, size_t(count_));
}

void HVRunLengthEncodeFilter::sendRun(int length, uint8_t byte) {
  const uint8_t record[2] = {uint8_t(257 - length), byte};
  pass(record, 2);
}

void HVRunLengthEncodeFilter::processBytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    data()[count_++] = b;
    if (b == last_) {
      ++run_;
      if (run_ == 3 && count_ > 3) {
        // The literal bytes before the run go first; the run stays.
        sendLiteral(count_ - 3);
      }
      if (run_ == 128) {
        sendRun(128, b);
        count_ = 0;
        run_ = 0;
        // -1 equals no byte, so the next one starts a new run.
        last_ = -1;
      }
      continue;
    }
    if (run_ > 2) {
      sendRun(run_, uint8_t(last_));
      data()[0] = b;
      count_ = 1;
    }
    // Waiting for 130 bytes keeps a literal before a run in range: 129 held plus two repeats make
    // 131, less the run of 3 leaves 128.
    if (count_ > 129) sendLiteral(128);
    last_ = b;
    run_ = 1;
  }
}

void HVRunLengthEncodeFilter::endOfStream() {
  if (run_ > 2) {
    sendRun(run_, uint8_t(last_));
    count_ = 0;
  }
  while (count_ > 0) sendLiteral(count_ < 128 ? count_ : 128);
  if (trailer_) {
    const uint8_t end = 128;
    pass(&end, 1);
  }
  run_ = 0;
  last_ = -1;
  endSuccessor();
}
