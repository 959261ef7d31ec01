#pragma once
// PostScript run-length records: runs of three or more equal bytes become
// (257 - run, byte) with runs of at most 128, everything else literal
// records (length - 1, bytes) of at most 128; 128 ends the data when the
// trailer is on.
#include "app/io/HVNullEncodeFilter.h"

class HVRunLengthEncodeFilter : public HVNullEncodeFilter {
 public:
  void processBytes(const uint8_t* bytes, int count) override;
  void endOfStream() override;

 private:
  uint8_t* data() { return buffer_ + 1; }
  void sendLiteral(int n);  // the first n data bytes, then the rest moves up
  void sendRun(int length, uint8_t byte);

  uint8_t buffer_[300];  // byte 0 is the record's length byte
  int count_ = 0;
  int run_ = 0;
  int last_ = -1;
};
