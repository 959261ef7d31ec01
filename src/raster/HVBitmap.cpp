/*
 * Loads images from files, memory and the pasteboard, packs padded pixels together, and fills the
 * cache that the pixel and row functions read. Loading from a file or from memory tries the raw
 * KIFF decoder before the general readers, and a file that neither can read is rendered as EPS.
 * Packing goes through compacted(), which hands an already packed image straight on. setupBitmap
 * has to run before the cache is used; the function choosers call it when initialized() is still
 * false.
 */
#include "raster/HVBitmap.h"

#include <QImage>

#include <algorithm>
#include <functional>

#include "platform/TIFFImageCodec.h"
#include "raster/BitmapImageRep+HVKIFFDecoder.h"
#include "raster/HVBitmapPixelFunctions.h"

#include <QByteArray>
#include <QDir>
#include <QMimeData>

#include "platform/Pasteboard.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Entry a × 256 + v holds what is left of a value v under a coverage a, rounded down. For a = 128
// and v = 200, entry 32968 is 200 × 127 / 255 = 99.
constexpr std::array<unsigned char, 65536> makeOverAlphaTable() {
  std::array<unsigned char, 65536> t{};
  for (int a = 0; a < 256; ++a)
    for (int v = 0; v < 256; ++v) t[size_t(a * 256 + v)] = static_cast<unsigned char>(v * (255 - a) / 255);
  return t;
}

// One setting for the whole process, atomic so that it can be changed while another thread is
// loading.
std::atomic<int> gKiffOrientation{0};

// Expands only a bare tilde or one followed by a slash; a path such as ~name/x comes back
// unchanged.
std::string expandTilde(const std::string& path) {
  if (path == "~" || path.rfind("~/", 0) == 0) return QDir::homePath().toStdString() + path.substr(1);
  return path;
}

// Directories and devices are turned away before a reader opens them. A link counts as what it
// points to, since stat follows it.
bool isReadableFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

// constinit makes the compiler build the table, so it is ready before any static object's
// constructor can use it.
constinit const std::array<unsigned char, 65536> overAlphaTable = makeOverAlphaTable();

// The bitmap holds its share of the reference until it is destroyed, so whatever that owns lives
// at least as long.
HVBitmap::HVBitmap(BitmapImageRep&& rep, std::shared_ptr<const void> reference)
    : BitmapImageRep(std::move(rep)), reference_(std::move(reference)) {}

// Copies the image alone. The cache holds plane pointers taken from the other bitmap, so it starts
// empty here and setupBitmap must run again; the reference is not shared either.
HVBitmap::HVBitmap(const HVBitmap& other) : BitmapImageRep(other) {}

HVBitmap::~HVBitmap() { HVRecycleZoneCreatedForObject(HVZone::zoneOf(this), this); }

// Takes a snapshot of the layout and the plane pointers. If the planes or the layout change later,
// the cache is stale until this runs again.
void HVBitmap::setupBitmap() {
  getBitmapDataPlanes(cache_.data);
  cache_.bpr = bytesPerRow();
  cache_.bps = bitsPerSample();
  cache_.spp = samplesPerPixel();
  cache_.bpp = bitsPerPixel();
  cache_.space = colorSpaceName();
  cache_.planar = isPlanar();
  cache_.alpha = hasAlpha();
  cache_.pixelsWide = pixelsWide();
  cache_.pixelsHigh = pixelsHigh();
  cache_.scanline.assign(size_t(cache_.pixelsHigh), 0);
  // Rows are stored from the top down while y counts from the bottom up. With 480 rows of 100
  // bytes, y = 0 starts at byte 47900 and y = 479 at byte 0.
  for (int y = 0; y < cache_.pixelsHigh; ++y) cache_.scanline[size_t(y)] = (cache_.pixelsHigh - (y + 1)) * cache_.bpr;
  // The per-format functions are chosen once, for this layout.
  const HVPixelFunctions f = HVChoosePixelFunctions(*this);
  cache_.composite = f.composite;
  cache_.fade = f.fade;
  cache_.mask = f.mask;
  // Set last, so an exception on the way, such as a failed allocation for the scanlines, does not
  // mark a half-filled cache as ready.
  cache_.initialized = true;
}

std::shared_ptr<HVBitmap> HVBitmap::bitmapOfSameClass(BitmapImageRep&& rep) const {
  return newInstance<HVBitmap>(std::move(rep), nullptr);
}

// Returns null when the copy throws, so callers must test the result.
std::shared_ptr<HVBitmap> HVBitmap::copy() const {
  try {
    return bitmapOfSameClass(BitmapImageRep(*this));
  } catch (...) {
    return nullptr;
  }
}

bool HVBitmap::canCompactRep(const BitmapImageRep& rep) {
  // Compares the bits a pixel uses within one plane with the bits it occupies. Meshed 8-bit RGB at
  // 32 bits a pixel gives 8 × 3 = 24 < 32 and can shrink; the same image in three planes of 8 bits
  // gives 8 < 8 and cannot.
  return rep.bitsPerSample() * (rep.samplesPerPixel() / rep.numberOfPlanes()) < rep.bitsPerPixel();
}

bool HVBitmap::canCompact() const { return canCompactRep(*this); }

std::optional<BitmapImageRep> HVBitmap::compactedRep(const BitmapImageRep& rep) {
  const int w = rep.pixelsWide(), h = rep.pixelsHigh(), planes = rep.numberOfPlanes();
  const int packed = rep.bitsPerSample() * rep.samplesPerPixel() / planes;
  std::optional<BitmapImageRep> out;
  if (planes == 1 && rep.bitsPerPixel() == 72 && rep.bitsPerSample() == 8) {
    // Such a bitmap holds its rows packed already, whatever it reports.
    out = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, rep.samplesPerPixel(), rep.hasAlpha(), false,
                                                   rep.colorSpaceName());
    if (!out) return std::nullopt;
    // The length comes from the packed size, not the reported one: 100 pixels of three samples
    // copy 300 bytes a row, where 72 bits a pixel would make it 900. The product is taken in 64
    // bits so that a wide row cannot overflow an int.
    const size_t bytes = size_t(int64_t(w) * packed / 8);
    for (int y = 0; y < h; ++y)
      std::memcpy(out->bitmapData() + int64_t(y) * out->bytesPerRow(), rep.bitmapData() + int64_t(y) * rep.bytesPerRow(),
                  bytes);
  } else {
    out = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, rep.bitsPerSample(), rep.samplesPerPixel(),
                                                   rep.hasAlpha(), rep.isPlanar(), rep.colorSpaceName(), 0, packed);
    if (!out) return std::nullopt;
    // Each plane is repacked row by row. The rows of source and result can differ in length, so
    // each offset uses its own image's bytesPerRow.
    for (int p = 0; p < planes; ++p)
      for (int y = 0; y < h; ++y)
        BitmapImageRep::repackRow(rep.planes()[p] + int64_t(y) * rep.bytesPerRow(), rep.bitsPerPixel(),
                                  out->planes()[p] + int64_t(y) * out->bytesPerRow(), packed, w);
  }
  // The new image was made from its pixel layout alone, so the display size and the compression
  // settings have to be carried over.
  out->setSize(rep.size());
  out->setCompression(rep.compression(), rep.compressionFactor());
  return out;
}

std::shared_ptr<HVBitmap> HVBitmap::compactedBitmap() const {
  try {
    std::optional<BitmapImageRep> rep = compactedRep(*this);
    if (!rep) return nullptr;
    return bitmapOfSameClass(std::move(*rep));
  } catch (...) {
    return nullptr;
  }
}

// Passes on an empty or already packed image as it is. When packing fails the result is empty, not
// the padded original.
std::optional<BitmapImageRep> HVBitmap::compacted(std::optional<BitmapImageRep>&& rep) {
  if (!rep || !canCompactRep(*rep)) return std::move(rep);
  return compactedRep(*rep);
}

std::optional<BitmapImageRep> HVBitmap::loadFile(const std::string& path) {
  const std::string p = expandTilde(path);
  if (!isReadableFile(p)) return std::nullopt;
  std::optional<BitmapImageRep> rep = loadKIFFFile(p);
  if (!rep) rep = BitmapImageRep::imageRepWithContentsOfFile(p);
  // The EPS renderer comes last, and its result is already compacted.
  if (!rep) return renderEPSFile(p);
  return compacted(std::move(rep));
}

// Takes the path as given, without expanding a tilde, and keeps only the first image of the file.
std::optional<BitmapImageRep> HVBitmap::loadTIFFFile(const std::string& path) {
  std::vector<BitmapImageRep> reps = TIFFImageCodec::readFile(path, true);
  if (reps.empty()) return std::nullopt;
  return compacted(std::move(reps.front()));
}

std::vector<BitmapImageRep> HVBitmap::loadFiles(const std::string& path) {
  try {
    const std::string p = expandTilde(path);
    if (!isReadableFile(p)) return {};
    if (std::optional<BitmapImageRep> raw = loadKIFFFile(p)) {
      std::vector<BitmapImageRep> one;
      one.push_back(std::move(*raw));
      return one;
    }
    std::vector<BitmapImageRep> reps = BitmapImageRep::imageRepsWithContentsOfFile(p);
    if (reps.empty()) {
      std::optional<BitmapImageRep> eps = renderEPSFile(p);
      if (eps) reps.push_back(std::move(*eps));
      return reps;
    }
    std::vector<BitmapImageRep> out;
    out.reserve(reps.size());
    for (BitmapImageRep& rep : reps) {
      std::optional<BitmapImageRep> c = compacted(std::move(rep));
      // All or nothing: if one image cannot be packed, the whole list is dropped, so a caller
      // never gets a file with pages silently missing.
      if (!c) return {};
      out.push_back(std::move(*c));
    }
    return out;
  } catch (...) {
    return {};
  }
}

std::optional<BitmapImageRep> HVBitmap::loadKIFFFile(const std::string& path) {
  // Only a file of exactly the raw length is read in whole to be looked at.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || size_t(st.st_size) != HVKIFFDecoder::kFileLength) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(HVKIFFDecoder::kFileLength);
  // The length was checked before the file was opened, so a file that has shrunk since then ends
  // here as a short read.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return std::nullopt;
  return HVKIFFDecoder::initWithKIFFData(bytes.data(), bytes.size(), kiffOrientation(), true);
}

std::optional<BitmapImageRep> HVBitmap::loadData(const uint8_t* bytes, size_t length) {
  std::optional<BitmapImageRep> rep = HVKIFFDecoder::initWithKIFFData(bytes, length, kiffOrientation(), true);
  if (!rep) rep = BitmapImageRep::imageRepWithData(bytes, length);
  // An empty result passes through compacted unchanged, so failure needs no test here.
  return compacted(std::move(rep));
}

std::vector<BitmapImageRep> HVBitmap::loadDatas(const uint8_t* bytes, size_t length) {
  try {
    if (HVKIFFDecoder::canInitWithKIFFData(bytes, length)) {
      // loadData decodes and compacts in one go; if it fails, the list stays empty.
      std::optional<BitmapImageRep> rep = loadData(bytes, length);
      std::vector<BitmapImageRep> one;
      if (rep) one.push_back(std::move(*rep));
      return one;
    }
    // Compacted like every other loader's result, so padded pixels never
    // reach the row functions.
    std::vector<BitmapImageRep> out;
    // The returned list lives until the loop ends, so its images can be moved out one by one.
    for (BitmapImageRep& rep : BitmapImageRep::imageRepsWithData(bytes, length)) {
      std::optional<BitmapImageRep> c = compacted(std::move(rep));
      if (!c) return {};
      out.push_back(std::move(*c));
    }
    return out;
  } catch (...) {
    return {};
  }
}

namespace {

// Image bytes under one of the loaders' types (TIFF first), else a decoded
// image, else PostScript, whichever the contents offer first; each through
// the capped readers.
std::optional<BitmapImageRep> imageFromContents(
    const std::function<std::optional<QByteArray>(const std::string&)>& bytesOf, const std::function<QImage()>& image) {
  // Data that is offered but cannot be decoded does not end the search; the next type is tried.
  for (const std::string& type : BitmapImageRep::imagePasteboardTypes())
    if (const std::optional<QByteArray> bytes = bytesOf(type))
      if (auto rep = BitmapImageRep::imageRepWithData(reinterpret_cast<const uint8_t*>(bytes->constData()),
                                                      size_t(bytes->size())))
        return rep;
  // Asked for only once every byte type has failed, so the image is not decoded needlessly.
  const QImage decoded = image();
  if (!decoded.isNull())
    if (auto rep = BitmapImageRep::imageRepWithImage(decoded)) return rep;
  if (const std::optional<QByteArray> bytes = bytesOf(NSPostScriptPboardType))
    return BitmapImageRep::imageRepWithPostScriptData(reinterpret_cast<const uint8_t*>(bytes->constData()),
                                                      size_t(bytes->size()));
  return std::nullopt;
}

}  // namespace

std::optional<BitmapImageRep> HVBitmap::loadPasteboard(const QMimeData* pasteboard) {
  if (!pasteboard) return std::nullopt;
  return compacted(imageFromContents(
      [&](const std::string& type) -> std::optional<QByteArray> {
        const QString t = QString::fromStdString(type);
        if (!pasteboard->hasFormat(t)) return std::nullopt;
        return pasteboard->data(t);
      },
      [&] {
        // The format is checked first, and a null image tells imageFromContents to go on to
        // PostScript.
        return pasteboard->hasFormat(QString::fromStdString(QtImagePboardType))
                   ? qvariant_cast<QImage>(pasteboard->imageData())
                   : QImage();
      }));
}

std::optional<BitmapImageRep> HVBitmap::loadPasteboard(Pasteboard& pasteboard) {
  return compacted(imageFromContents(
      [&](const std::string& type) -> std::optional<QByteArray> {
        const auto data = pasteboard.dataForType(type);
        if (!data) return std::nullopt;
        // QByteArray copies the bytes here, so they outlive the local data.
        return QByteArray(reinterpret_cast<const char*>(data->data()), qsizetype(data->size()));
      },
      [&] { return pasteboard.imageData(); }));
}

// Looks for the same three sources imageFromContents uses, but by type name only, so a later load
// can still fail on bad contents.
bool HVBitmap::canInitWithPasteboardTypes(const std::vector<std::string>& types) {
  auto offered = [&](const std::string& type) { return std::find(types.begin(), types.end(), type) != types.end(); };
  if (offered(QtImagePboardType) || offered(NSPostScriptPboardType)) return true;
  for (const std::string& type : BitmapImageRep::imagePasteboardTypes())
    if (offered(type)) return true;
  return false;
}

std::optional<BitmapImageRep> HVBitmap::renderEPSFile(const std::string& path) {
  return compacted(BitmapImageRep::imageRepWithPostScriptFile(expandTilde(path)));
}

// An exception while probing counts as a no.
bool HVBitmap::canInitWithData(const uint8_t* bytes, size_t length) {
  try {
    return BitmapImageRep::canInitWithData(bytes, length) || HVKIFFDecoder::canInitWithKIFFData(bytes, length);
  } catch (...) {
    return false;
  }
}

std::vector<std::string> HVBitmap::imageUnfilteredFileTypes() {
  std::vector<std::string> types = BitmapImageRep::imageUnfilteredFileTypes();
  for (const char* t : {"kif", "KIF", "kiff", "KIFF", "TIF"}) types.emplace_back(t);
  return types;
}

// Affects only later loads; the decoder is given the value at the time it runs, so images already
// decoded keep their orientation.
void HVBitmap::setKiffOrientation(int orientation) { gKiffOrientation.store(orientation); }

int HVBitmap::kiffOrientation() { return gKiffOrientation.load(); }
