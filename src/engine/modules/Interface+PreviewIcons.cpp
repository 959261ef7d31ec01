// Preview icons: where a data's or a class's preview image is found, and
// writing the ones the user sets into the "Previews" folder.
#include "engine/core/EngineData.h"
#include "engine/modules/Interface.h"
#include "kit/HVFileManager.h"
#include "kit/LibraryPaths.h"
#include "kit/StringPaths.h"
#include "platform/BitmapImageRep.h"

#include <QSaveFile>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Leaves room for a counter and ".tiff" within a file name's 255 bytes.
constexpr size_t kMaxBaseLength = 200;

// A name from a data (module and title) as one file name of the folder: no
// separators, no leading dots (those are the classes' override files, and
// "." and ".." are no files), at most kMaxBaseLength bytes of whole
// UTF-8 characters.
std::string safeFileName(const std::string& name) {
  std::string safe;
  for (char c : name) {
    if (c == '\0') continue;
    safe += c == '/' ? '_' : c;
  }
  safe.erase(0, safe.find_first_not_of('.'));
  if (safe.size() > kMaxBaseLength) {
    size_t end = kMaxBaseLength;
    while (end > 0 && (static_cast<unsigned char>(safe[end]) & 0xC0) == 0x80) --end;
    safe.resize(end);
  }
  return safe.empty() ? std::string("Preview") : safe;
}

bool isTaken(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// A path that stays inside the preview folder once links are resolved.
bool isInsidePreviewFolder(const std::string& path) {
  std::error_code ec;
  const fs::path folder = fs::canonical(previewPath(), ec);
  if (ec) return false;
  const fs::path file = fs::canonical(path, ec);
  if (ec) return false;
  auto f = file.begin();
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
    if (f == file.end() || *f != *d) return false;
  return f != file.end();
}

bool writeTIFFAtomically(const QImage& image, const std::string& path) {
  if (image.isNull()) return false;
  std::optional<BitmapImageRep> rep = BitmapImageRep::imageRepWithImage(image);
  if (!rep) return false;
  const std::vector<uint8_t> tiff = rep->TIFFRepresentationUsingCompression(NSTIFFCompressionLZW, 0);
  if (tiff.empty()) return false;
  if (!HVFileManager::defaultManager().createDirectoriesAtPath(fs::path(path).parent_path().string()))
    return false;
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const auto size = static_cast<qint64>(tiff.size());
  if (file.write(reinterpret_cast<const char*>(tiff.data()), size) != size) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

std::optional<std::string> Interface::previewIconPathForEngineData(const EngineData* data) const {
  const Bundle& bundle = Bundle::bundleForClass(*this);
  if (data) {
    const PlistValue stored = data->objectForKey(previewFileNameKey);
    if (stored.isString() && !stored.asString().empty()) {
      const std::string name = stringByExpandingTildeInPath(stored.asString());
      std::optional<std::string> path;
      if (name.front() == '/') {
        // A data's own icon is one that was written to the preview folder;
        // a parameter file from elsewhere cannot make us read other files.
        if (isInsidePreviewFolder(name)) path = name;
      } else {
        path = bundle.pathForResource(name, "tiff");
      }
      if (path && isReadableFile(*path)) return path;
    }
  }
  if (auto path = existingOverrideClassPreviewIconPath()) return path;
  auto path = bundle.pathForResource(iconRootName() + "Preview", "tiff");
  if (path && isReadableFile(*path)) return path;
  return std::nullopt;
}

std::string Interface::overrideClassPreviewIconPath() const {
  return previewPath() + "/." + safeFileName(iconRootName() + "Preview") + ".tiff";
}

std::optional<std::string> Interface::existingOverrideClassPreviewIconPath() const {
  std::string path = overrideClassPreviewIconPath();
  if (!isReadableFile(path)) return std::nullopt;
  return path;
}

std::string Interface::uniquePreviewIconNameForEngineData(const EngineData& data) const {
  const std::string base = safeFileName(data.module().value_or("") + data.title().value_or(""));
  const std::string folder = previewPath();
  std::string path = folder + "/" + base + ".tiff";
  for (int n = 1; isTaken(path); ++n) path = folder + "/" + base + std::to_string(n) + ".tiff";
  return path;
}

bool Interface::setDefaultPreviewIcon(const QImage& image) const {
  return writeTIFFAtomically(image, overrideClassPreviewIconPath());
}

bool Interface::setDefaultPreviewIcon(const QImage& image, EngineData& data) const {
  const std::string path = uniquePreviewIconNameForEngineData(data);
  data.setObject(PlistValue(stringByAbbreviatingWithTildeInPath(path)), previewFileNameKey);
  return writeTIFFAtomically(image, path);
}
