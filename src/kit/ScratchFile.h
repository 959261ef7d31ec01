#pragma once
// Bytes kept out of memory for a while: a file without a name in the user's
// cache folder ($XDG_CACHE_HOME/Orvella3, default ~/.cache/Orvella3),
// readable by its owner only. The space goes with the object, and nothing is
// left behind however the process ends. Every failure (no folder, a full
// disk) is answered, never thrown: the caller keeps its bytes in memory.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Adds the bytes at the end; answers where they start, or −1 when the
  // file could not be made or the bytes not written whole.
  int64_t append(const void* bytes, size_t count);
  // Reads or rewrites bytes written before; false unless every byte moved.
  bool readAt(int64_t offset, void* bytes, size_t count) const;
  bool writeAt(int64_t offset, const void* bytes, size_t count);
  // Bytes written so far.
  int64_t size() const;

  // The folder the files are made in (not created here).
  static std::string folder();

 private:
  bool open();  // with lock_ held

  mutable std::mutex lock_;
  int fd_ = -1;
  bool failed_ = false;  // the file could not be made: not tried again
  int64_t end_ = 0;
};
