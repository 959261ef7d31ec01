/*
 * Splits, joins and rewrites slash-separated paths purely as text; no function here looks at the
 * file system. The two tilde functions share one lookup of the home folder, and the extension
 * tests all go through pathExtension, so they agree on what an extension is. Trailing slashes are
 * ignored when a component or extension is sought, but a lone "/" is kept.
 */
#include "kit/StringPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

std::string homeOf(const std::string& user) {
  if (user.empty()) {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
  }
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when the system names no limit, hence the fallback size.
  std::vector<char> buf(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int rc = user.empty() ? getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found)
                        : getpwnam_r(user.c_str(), &entry, buf.data(), buf.size(), &found);
  // An unknown user is no error to these calls: rc is 0 and found stays null.
  if (rc != 0 || !found || !found->pw_dir) return {};
  return found->pw_dir;
}

}  // namespace

std::string stringByExpandingTildeInPath(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  const size_t slash = path.find('/');
  // For "~ann/x" the slash is at 4, so three characters, "ann", are taken; "~/x" gives an empty
  // name, the user's own home.
  const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  std::string home = homeOf(user);
  if (home.empty()) return path;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
  // With the root as home, "~/x" is just "/x"; joining the two would double the slash.
  if (home == "/") return rest.empty() ? home : rest;
  return home + rest;
}

std::string stringByAbbreviatingWithTildeInPath(const std::string& path) {
  std::string home = homeOf("");
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  if (home.empty() || home == "/") return path;
  if (path == home) return "~";
  // The slash check keeps "/home/anna" from being shortened when the home is "/home/ann".
  if (path.size() > home.size() && path.compare(0, home.size(), home) == 0 && path[home.size()] == '/')
    return "~" + path.substr(home.size());
  return path;
}

std::string pathExtension(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const size_t slash = path.rfind('/', end - (end > 0 ? 1 : 0));
  const size_t start = (slash == std::string::npos || slash >= end) ? 0 : slash + 1;
  const size_t dot = path.rfind('.', end > 0 ? end - 1 : 0);
  // In "/a.b/c" the point lies before start, so it belongs to a folder and gives no extension.
  if (dot == std::string::npos || dot <= start) return {};
  return path.substr(dot + 1, end - dot - 1);
}

std::string lowercasePathExtension(const std::string& path) {
  std::string extension = pathExtension(path);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return extension;
}

bool pathExtensionIsOneOf(const std::string& path, const std::vector<std::string>& extensions) {
  const std::string extension = lowercasePathExtension(path);
  if (extension.empty()) return false;
  // The "x." lets a bare "JPG" pass through the same extraction and come out as "jpg"; an entry
  // "tar.gz" therefore counts as "gz".
  for (const std::string& candidate : extensions)
    if (lowercasePathExtension("x." + candidate) == extension) return true;
  return false;
}

std::string stringByAppendingPathComponent(const std::string& path, const std::string& name) {
  if (path.empty()) return name;
  if (path.back() == '/') return path + name;
  return path + "/" + name;
}

namespace {

std::string withoutTrailingSeparators(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  return trimmed;
}

}  // namespace

std::string pathLastComponent(const std::string& path) {
  const std::string trimmed = withoutTrailingSeparators(path);
  const auto slash = trimmed.rfind('/');
  // The size test keeps "/" whole; cutting after its slash would leave nothing.
  return slash == std::string::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1);
}

std::string pathDeletingLastComponent(const std::string& path) {
  const std::string trimmed = withoutTrailingSeparators(path);
  const auto slash = trimmed.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : trimmed.substr(0, slash);
}
