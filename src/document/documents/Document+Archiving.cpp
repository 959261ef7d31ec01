// Document(Archiving): the archive form of the native document, one stream
// holding the version, the name, both object trees and the undo history.
#include <QFile>
#include <QString>

#include <exception>
#include <filesystem>
#include <system_error>

#include "document/documents/Document.h"
#include "document/documents/NativeDocumentFiles.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/selections/MarqueeGroup.h"
#include "platform/Archiver.h"
#include "raster/OBitmap.h"
#include "raster/UndoHistory.h"

namespace {

constexpr int32_t kDocumentVersion = 1;
// The stream is read whole into memory.
constexpr uintmax_t kMaxArchiveBytes = uintmax_t(4) << 30;

}  // namespace

std::vector<uint8_t> Document::archivedRepresentationWithCompression(bool /*compression*/) const {
  // The items share one archiver, so an undo entry that refers to an object
  // of a tree refers to the same object once read back.
  Archiver coder;
  coder.encodeInt(kDocumentVersion);
  coder.encodeString(name_);
  coder.encodeObject(rootLayer_);
  coder.encodeObject(rootMarquee_);
  coder.encodeObject(undo_);
  return coder.archivedData();
}

bool Document::writeArchivedRepresentationToFile(const std::string& path, bool compression, bool keepBackup) const {
  const std::vector<uint8_t> data = archivedRepresentationWithCompression(compression);
  if (data.empty()) return false;
  // A folder-form document in the way is kept as the backup; any other
  // folder is refused.
  return NativeDocumentFiles::writeFileReplacing(
      path, [&](int fd) { return NativeDocumentFiles::writeBytes(fd, data.data(), data.size()); }, keepBackup, true);
}

bool Document::setupFromArchivedRepresentationInData(const std::vector<uint8_t>& data) {
  std::string name;
  std::shared_ptr<LayerGroup> layers;
  std::shared_ptr<MarqueeGroup> marquees;
  std::shared_ptr<UndoHistory> history;
  try {
    BitmapZoneScope zoneScope(zone());
    Unarchiver coder(data.data(), data.size());
    coder.decodeInt();  // every version reads alike
    name = coder.decodeString();
    layers = coder.decodeObject<LayerGroup>();
    marquees = coder.decodeObject<MarqueeGroup>();
    history = coder.decodeObject<UndoHistory>();
    if (coder.failed() || !coder.atEnd() || !layers || !marquees || !history) return false;
  } catch (const std::exception&) {
    return false;
  }
  // Only a stream read completely replaces anything.
  name_ = std::move(name);
  rootLayer_ = std::move(layers);
  rootMarquee_ = std::move(marquees);
  undo_ = std::move(history);
  undo_->setDocument(this);
  for (const auto& object : rootLayer_->deepLayers())
    if (auto* layer = dynamic_cast<Layer*>(object.get())) layer->reassignToDocument(this);
  return true;
}

bool Document::setupFromArchivedRepresentationInFile(const std::string& path) {
  // A link to the document is fine; a device or a pipe is not read.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > kMaxArchiveBytes ||
      error)
    return false;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return false;
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  if (!setupFromArchivedRepresentationInData(data)) return false;
  originalName_ = name_;
  return true;
}
