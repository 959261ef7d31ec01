#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <unistd.h>

namespace testsupport {

std::string makeTempDir(const std::string& prefix) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("XDG_CACHE_HOME");
  std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
  std::filesystem::path dir = root / (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string testModulesDir() { return std::string(ORVELLA_TEST_MODULES_DIR); }

}  // namespace testsupport
