#pragma once
// Small helpers shared by the test areas.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QImage;

namespace testsupport {

// A fresh empty folder under the process's temporary home, removed at exit.
std::string makeTempDir(const std::string& prefix = "t");

// The folder where the build lays out the test-only modules.
std::string testModulesDir();

// The image in a format Qt writes ("png", "bmp", ...); a failed write fails
// the test.
std::vector<uint8_t> encodeWithQt(const QImage& image, const char* format);

// Runs `undo` when the scope ends, however the test leaves it: an assertion
// that fails returns early, and a hook or setting the test changed must not
// outlive it (a hook that holds the test's locals would dangle).
class Restore {
 public:
  explicit Restore(std::function<void()> undo) : undo_(std::move(undo)) {}
  ~Restore() { undo_(); }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  std::function<void()> undo_;
};

}  // namespace testsupport
