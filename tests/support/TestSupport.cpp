/*
 * Gives tests unique scratch folders, the test modules' path and images encoded in memory.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <unistd.h>

namespace testsupport {

std::string makeTempDir(const std::string& prefix) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("XDG_CACHE_HOME");
  std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
  // The process id keeps test binaries running in parallel apart and the counter separates calls
  // within one: t-4242-0, then t-4242-1.
  std::filesystem::path dir = root / (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string testModulesDir() { return std::string(ORVELLA_TEST_MODULES_DIR); }

std::vector<uint8_t> encodeWithQt(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // EXPECT_TRUE records a failure without leaving the function, so the caller still gets whatever
  // bytes were written, perhaps none.
  EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace testsupport
