#pragma once
// The last member of a chain: appends everything to a byte stream it does
// not own (in blocks of 1000) and passes the bytes on unchanged.
#include <vector>

#include "app/io/HVNullEncodeFilter.h"

class HVStreamOutputFilter : public HVNullEncodeFilter {
 public:
  explicit HVStreamOutputFilter(std::vector<uint8_t>* stream = nullptr) : stream_(stream) {}
  void setStream(std::vector<uint8_t>* stream) { stream_ = stream; }  // not owned
  std::vector<uint8_t>* stream() const { return stream_; }
  void processBytes(const uint8_t* bytes, int count) override;
  void endOfStream() override;

 private:
  void flush();

  std::vector<uint8_t>* stream_ = nullptr;
  uint8_t outbuffer_[1024];
  int count_ = 0;
};
