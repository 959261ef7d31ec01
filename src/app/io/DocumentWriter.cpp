/*
 * Flattens a document to one bitmap and puts finished bytes on disk without exposing a
 * half-written file. RasterDocumentWriter ties the two together: a derived class encodes the
 * document in dataForDocument, and the result goes through writeFileAtomically to
 * writeFileAtomicallyUsing, where the lock check precedes any writing. An empty path or an empty
 * encoding stops the save before the existing file is touched.
 */
#include "app/io/DocumentWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include "app/io/SaveParameters.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/documents/NativeDocumentFiles.h"
#include "document/layers/LayerGroup.h"
#include "raster/HVBitmap.h"
#include "ui/window/DisplayCache.h"

bool DocumentWriter::writeDocument(Document&, const PlistValue&) { return false; }

bool RasterDocumentWriter::writeDocument(Document& document, const PlistValue& parameters) {
  const std::string path = parameters.objectForKey(SaveParameters::outputFileNameKey).asString();
  if (path.empty()) return false;
  const std::vector<uint8_t> bytes = dataForDocument(document, parameters);
  return !bytes.empty() && writeFileAtomically(path, bytes, keepsBackup(parameters));
}

std::shared_ptr<HVBitmap> DocumentWriter::compositeDocument(Document& document, const PlistValue&) {
  double resolution = 0;
  for (const auto& layer : document.pureLayerSet()) {
    const double dpi = layer->dpi();
    // A missing or non-finite resolution counts as 72, so zero remains only when there is no layer
    // at all.
    resolution = std::max(resolution, dpi > 0 && std::isfinite(dpi) ? dpi : 72.0);
  }
  const QRectF extent = document.rootLayer()->boundingBox();
  // Written as negated comparisons so that NaN is refused too.
  if (!(resolution > 0) || !(extent.width() > 0) || !(extent.height() > 0)) return nullptr;
  // Points to pixels: an extent of 144 × 72 points at 300 dpi gives 600 × 300.
  const QSizeF target(extent.width() * resolution / 72.0, extent.height() * resolution / 72.0);
  // No view: every visible layer of the document is drawn, whatever a window shows.
  DisplayCache cache(target, document.rootLayer(), nullptr, true, true, 2);
  std::shared_ptr<HVBitmap> bitmap = cache.bitmap();
  if (!bitmap) return nullptr;
  // Back to points, so the 600 pixels span 144 points and the bitmap carries its 300 dpi.
  bitmap->setSize(extent.size());
  return bitmap;
}

bool DocumentWriter::isLocked(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return false;
  // A locked file stays locked, also for an account that could write it anyway.
  const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // One write bit of the three is enough to count as unlocked: mode 0444 is locked, 0464 is not.
  return (status.permissions() & writable) == fs::perms::none;
}

bool DocumentWriter::keepsBackup(const PlistValue& parameters) {
  return SaveParameters::intValue(parameters, SaveParameters::doBackupKey) != 0;
}

bool DocumentWriter::writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, bool keepBackup) {
  if (bytes.empty()) return false;
  return writeFileAtomicallyUsing(
      path, [&](int fd) { return NativeDocumentFiles::writeBytes(fd, bytes.data(), bytes.size()); }, keepBackup);
}

bool DocumentWriter::writeFileAtomicallyUsing(const std::string& path, const std::function<bool(int fd)>& write,
                                              bool keepBackup) {
  if (path.empty() || !write || isLocked(path)) return false;
  return NativeDocumentFiles::writeFileReplacing(path, write, keepBackup, false);
}
