/*
 * Reads and makes the numbers that save parameters hold as text, and takes paths apart by string
 * work alone, without looking at the disk.
 */
#include "app/SaveParameters.h"

#include "kit/StringPaths.h"
#include "platform/NumberText.h"

namespace SaveParameters {

// A missing or non-string value gives 0, which the caller cannot tell from a stored "0".
int intValue(const PlistValue& parameters, const std::string& key) {
  const PlistValue value = parameters.objectForKey(key);
  return value.isString() ? NumberText::intValue(value.asString()) : 0;
}

PlistValue number(int value) { return PlistValue(std::to_string(value)); }

std::string lastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string stringByDeletingPathExtension(const std::string& path) {
  const std::string extension = pathExtension(path);
  return extension.empty() ? path : path.substr(0, path.size() - extension.size() - 1);
}

// A path without an extension simply gains one: both "plan.tif" and "plan" become "plan.jpg" for
// "jpg".
std::string stringByReplacingPathExtension(const std::string& path, const std::string& extension) {
  return stringByDeletingPathExtension(path) + "." + extension;
}

// "/a/b/" gives "/a", "/plan.tif" gives "/", and a bare "plan.tif" gives an empty string.
std::string stringByDeletingLastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : trimmed.substr(0, slash);
}

}  // namespace SaveParameters
