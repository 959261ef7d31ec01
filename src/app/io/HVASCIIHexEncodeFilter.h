#pragma once
// Hexadecimal, two upper-case digits a byte, a line feed after every 72
// digits; ">" at the end when the trailer is on.
#include "app/io/HVNullEncodeFilter.h"

class HVASCIIHexEncodeFilter : public HVNullEncodeFilter {
 public:
  void processBytes(const uint8_t* bytes, int count) override;
  void endOfStream() override;

 private:
  uint8_t outbuffer_[100];
  int count_ = 0;
};
