#pragma once
// Small helpers shared by the test areas.
#include <cstdint>
#include <string>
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

}  // namespace testsupport
