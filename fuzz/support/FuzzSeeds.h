#pragma once
// Seed corpora written by the targets themselves: ORVELLA_WRITE_SEEDS=<folder>
// makes a target write its seeds there and exit instead of fuzzing.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline void writeSeedFile(const std::string& dir, const std::string& file, const std::vector<uint8_t>& data) {
  std::ofstream out(dir + "/" + file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Call from LLVMFuzzerInitialize.
inline void writeSeedsIfAsked(void (*writeSeeds)(const std::string& dir)) {
  if (const char* dir = std::getenv("ORVELLA_WRITE_SEEDS")) {
    writeSeeds(dir);
    std::exit(0);
  }
}
