#pragma once
// Push filters for PostScript output: each takes bytes, passes what it
// makes of them to its successor and, at the end of the stream, flushes,
// adds its end-of-data marker when the trailer is on and ends its
// successor. The base passes bytes through unchanged. A chain is fed only
// through its first member and ended once there; messages to a missing
// successor do nothing.
#include <cstddef>
#include <cstdint>
#include <memory>

class HVNullEncodeFilter {
 public:
  HVNullEncodeFilter() = default;
  virtual ~HVNullEncodeFilter() = default;
  HVNullEncodeFilter(const HVNullEncodeFilter&) = delete;
  HVNullEncodeFilter& operator=(const HVNullEncodeFilter&) = delete;

  void setSuccessor(std::shared_ptr<HVNullEncodeFilter> successor) { successor_ = std::move(successor); }
  const std::shared_ptr<HVNullEncodeFilter>& successor() const { return successor_; }
  virtual void processBytes(const uint8_t* bytes, int count);
  virtual void endOfStream();
  void sendTrailer(bool trailer) { trailer_ = trailer; }

 protected:
  void pass(const uint8_t* bytes, int count) {
    if (successor_ && count > 0) successor_->processBytes(bytes, count);
  }
  void endSuccessor() {
    if (successor_) successor_->endOfStream();
  }
  bool trailer_ = true;

 private:
  std::shared_ptr<HVNullEncodeFilter> successor_;
};

// Builds a chain from its first member to its last and answers the first.
template <class First, class... Rest>
std::shared_ptr<HVNullEncodeFilter> HVMakeFilterChain(std::shared_ptr<First> first, std::shared_ptr<Rest>... rest) {
  if constexpr (sizeof...(rest) > 0) first->setSuccessor(HVMakeFilterChain(rest...));
  return first;
}
