/*
 * Checks, allocates, copies and moves bitmaps, and picks the codec that reads or writes them.
 * Creation goes through withGeometry, which fills in zero strides and applies validLayout;
 * allocate then charges the thread's read budgets before it takes one buffer for the planes.
 * Loaders look at the first bytes to choose between the TIFF codec and Qt's, and the single-image
 * forms ask the codec for the first image only. A failed load or creation comes back as an empty
 * optional or vector.
 */
#include "platform/BitmapImageRep.h"

#include "platform/Color.h"
#include "platform/QtImageCodec.h"
#include "platform/TIFFImageCodec.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {


// stat follows symbolic links, so a link to a regular file passes and a link to a directory does
// not.
bool isReadableRegularFile(const std::string& path) {
  struct stat st;
  // Only regular files: a FIFO or a device would block or never end.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::vector<BitmapImageRep> readFile(const std::string& path, bool firstOnly) {
  if (!isReadableRegularFile(path)) return {};
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // peek leaves the read position at the start, so readAll below still gets the whole file. A file
  // shorter than 8 bytes gives a shorter head, and that real length goes to isTIFF.
  const QByteArray head = file.peek(8);
  if (TIFFImageCodec::isTIFF(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()))) {
    file.close();
    return TIFFImageCodec::readFile(path, firstOnly);
  }
  // readAll holds the whole file in memory, so its size is checked first. TIFF files have already
  // left above and are not bound by this check.
  if (file.size() > BitmapImageRep::kMaxBytes) return {};
  const QByteArray data = file.readAll();
  return QtImageCodec::read(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), firstOnly);
}

std::vector<BitmapImageRep> readData(const uint8_t* bytes, size_t length, bool firstOnly) {
  if (!bytes || length == 0) return {};
  if (TIFFImageCodec::isTIFF(bytes, length)) return TIFFImageCodec::readData(bytes, length, firstOnly);
  return QtImageCodec::read(bytes, length, firstOnly);
}

// Takes the vector as an rvalue so that the front image is moved out; returning it by copy would
// duplicate its pixels.
std::optional<BitmapImageRep> first(std::vector<BitmapImageRep>&& reps) {
  if (reps.empty()) return std::nullopt;
  return std::move(reps.front());
}

}  // namespace

bool BitmapImageRep::validLayout(int w, int h, int bps, int spp, bool alpha, bool planar, const std::string& space,
                                 int bpr, int bpp) {
  if (w <= 0 || h <= 0) return false;
  if (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16) return false;
  const int comps = Color::componentsForColorSpaceName(space);
  // A component count of 0 refuses the space. Alpha counts as one more sample, so a
  // three-component space with alpha needs spp 4.
  if (comps == 0 || spp != comps + (alpha ? 1 : 0) || spp > kMaxPlanes) return false;
  // A plane holds one sample per pixel: four 8-bit samples need 8 bits per pixel when planar and
  // 32 when meshed.
  const int minBpp = planar ? bps : bps * spp;
  if (bpp < minBpp || bpp > 8 * 16 * kMaxPlanes) return false;
  // Rows round up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2 bytes.
  const int64_t minBpr = (int64_t(w) * bpp + 7) / 8;
  if (bpr < minBpr) return false;
  const int64_t planes = planar ? spp : 1;
  return int64_t(bpr) * h * planes <= kMaxBytes;
}

// Zeros for bpp and bpr are resolved before validLayout, which would refuse them as too narrow.
// bpp comes first because the row length depends on it: 5 meshed pixels of three 8-bit samples
// give bpp 24, then bpr 15. The planes stay null until allocate or initWithBitmapDataPlanes sets
// them.
std::optional<BitmapImageRep> BitmapImageRep::withGeometry(int w, int h, int bps, int spp, bool alpha, bool planar,
                                                           const std::string& space, int bpr, int bpp) {
  if (w <= 0 || h <= 0 || bps <= 0 || spp <= 0 || bpp < 0 || bpr < 0) return std::nullopt;
  if (bpp == 0) bpp = planar ? bps : bps * spp;
  if (bpr == 0) {
    const int64_t packed = (int64_t(w) * bpp + 7) / 8;
    // Checked while still 64 bits wide, since a larger value might not survive the narrowing to
    // int below.
    if (packed > kMaxBytes) return std::nullopt;
    bpr = int(packed);
  }
  if (!validLayout(w, h, bps, spp, alpha, planar, space, bpr, bpp)) return std::nullopt;
  BitmapImageRep rep;
  rep.width_ = w;
  rep.height_ = h;
  rep.bps_ = bps;
  rep.spp_ = spp;
  rep.bpp_ = bpp;
  rep.bpr_ = bpr;
  rep.alpha_ = alpha;
  rep.planar_ = planar;
  rep.space_ = space;
  rep.size_ = QSizeF(w, h);
  return rep;
}

namespace {

// Head of the thread's chain of open budgets, linked through outer_. When it is null, fits and
// charge accept any size.
thread_local BitmapImageRep::ReadBudget* innermostBudget = nullptr;

}  // namespace

// outer_ takes the old head before the body replaces it with this budget.
BitmapImageRep::ReadBudget::ReadBudget(int64_t bytes) : limit_(bytes), outer_(innermostBudget) {
  innermostBudget = this;
}

// Restores the outer budget, so budgets must end in the reverse of their opening order and on the
// thread that opened them.
BitmapImageRep::ReadBudget::~ReadBudget() { innermostBudget = outer_; }

// Compares with what is left instead of adding to used_, so a huge request cannot overflow the
// sum. With 60 bytes left in the inner budget and 50 in the outer, a request for 60 passes the
// first and fails at the second.
bool BitmapImageRep::ReadBudget::fits(int64_t bytes) {
  for (const ReadBudget* b = innermostBudget; b; b = b->outer_)
    if (bytes > b->limit_ - b->used_) return false;
  return true;
}

// The whole chain is checked before any budget changes, so a refusal leaves no partial count.
// Destroying a bitmap gives nothing back: used_ is the total charged during the read, not the
// memory held now.
bool BitmapImageRep::ReadBudget::charge(int64_t bytes) {
  if (!fits(bytes)) return false;
  for (ReadBudget* b = innermostBudget; b; b = b->outer_) b->used_ += bytes;
  return true;
}

std::optional<BitmapImageRep> BitmapImageRep::allocate(int w, int h, int bps, int spp, bool alpha, bool planar,
                                                       const std::string& space, int bpr, int bpp, bool zeroed) {
  std::optional<BitmapImageRep> rep = withGeometry(w, h, bps, spp, alpha, planar, space, bpr, bpp);
  if (!rep) return std::nullopt;
  const size_t planeBytes = size_t(rep->bpr_) * size_t(h);
  const size_t total = planeBytes * size_t(rep->numberOfPlanes());
  if (!ReadBudget::charge(int64_t(total))) return std::nullopt;
  // Without zeroing, the bytes are indeterminate and the caller must write them before anything
  // reads them.
  rep->storage_ =
      zeroed ? std::make_unique<unsigned char[]>(total) : std::make_unique_for_overwrite<unsigned char[]>(total);
  // Planes lie end to end in the buffer: with 100-byte rows and 10 rows they start at offsets 0,
  // 1000 and 2000. A meshed bitmap has just the first.
  for (int p = 0; p < rep->numberOfPlanes(); ++p) rep->planes_[size_t(p)] = rep->storage_.get() + planeBytes * size_t(p);
  return rep;
}

std::optional<BitmapImageRep> BitmapImageRep::initWithBitmapDataPlanes(unsigned char* const* planes, int w, int h,
                                                                       int bps, int spp, bool alpha, bool planar,
                                                                       const std::string& space, int bpr, int bpp) {
  try {
    if (!planes || !planes[0]) return allocate(w, h, bps, spp, alpha, planar, space, bpr, bpp, true);
    // Adopted planes: validate the geometry without allocating.
    std::optional<BitmapImageRep> rep = withGeometry(w, h, bps, spp, alpha, planar, space, bpr, bpp);
    if (!rep) return std::nullopt;
    // storage_ stays null here, so the destructor does not free the caller's planes. A planar
    // layout needs a pointer for each sample, a meshed one only planes[0].
    for (int p = 0; p < rep->numberOfPlanes(); ++p) {
      if (!planes[p]) return std::nullopt;
      rep->planes_[size_t(p)] = planes[p];
    }
    return rep;
  } catch (...) {
    // Running out of memory thus gives the same answer as a refused layout.
    return std::nullopt;
  }
}

// The new space is checked before the move, so a refusal leaves the caller's bitmap intact. Sample
// values are not converted.
std::optional<BitmapImageRep> BitmapImageRep::withColorSpaceName(BitmapImageRep&& rep, const std::string& space) {
  if (!validLayout(rep.width_, rep.height_, rep.bps_, rep.spp_, rep.alpha_, rep.planar_, space, rep.bpr_, rep.bpp_))
    return std::nullopt;
  BitmapImageRep named(std::move(rep));
  named.space_ = space;
  return named;
}

BitmapImageRep::BitmapImageRep(const BitmapImageRep& o)
    : width_(o.width_),
      height_(o.height_),
      bps_(o.bps_),
      spp_(o.spp_),
      bpp_(o.bpp_),
      bpr_(o.bpr_),
      alpha_(o.alpha_),
      planar_(o.planar_),
      space_(o.space_),
      size_(o.size_),
      compression_(o.compression_),
      factor_(o.factor_) {
  // An empty source has nothing to copy; the planes and storage keep their null defaults.
  if (!o.isValid()) return;
  const size_t planeBytes = size_t(bpr_) * size_t(height_);
  storage_ = std::make_unique_for_overwrite<unsigned char[]>(planeBytes * size_t(numberOfPlanes()));
  for (int p = 0; p < numberOfPlanes(); ++p) {
    planes_[size_t(p)] = storage_.get() + planeBytes * size_t(p);
    // Reads through planes_ rather than storage_, so a bitmap with adopted planes is copied too,
    // into memory the copy owns. Row padding goes along.
    std::memcpy(planes_[size_t(p)], o.planes_[size_t(p)], planeBytes);
  }
}

// The copy is made before anything here changes, so a failed allocation leaves the old pixels in
// place.
BitmapImageRep& BitmapImageRep::operator=(const BitmapImageRep& o) {
  if (this != &o) {
    BitmapImageRep copy(o);
    *this = std::move(copy);
  }
  return *this;
}

BitmapImageRep::BitmapImageRep(BitmapImageRep&& o) noexcept { *this = std::move(o); }

BitmapImageRep& BitmapImageRep::operator=(BitmapImageRep&& o) noexcept {
  if (this == &o) return *this;
  planes_ = o.planes_;
  // Moving the owner does not move the buffer, so the plane pointers taken above stay good. Any
  // buffer held here before is freed.
  storage_ = std::move(o.storage_);
  width_ = o.width_;
  height_ = o.height_;
  bps_ = o.bps_;
  spp_ = o.spp_;
  bpp_ = o.bpp_;
  bpr_ = o.bpr_;
  alpha_ = o.alpha_;
  planar_ = o.planar_;
  space_ = std::move(o.space_);
  size_ = o.size_;
  compression_ = o.compression_;
  factor_ = o.factor_;
  o.planes_ = {};
  // Zero width makes isValid false for the source, whose null planes match it.
  o.width_ = o.height_ = 0;
  return *this;
}

// Writes kMaxPlanes entries whatever the layout, so the caller's array must have room for five.
void BitmapImageRep::getBitmapDataPlanes(unsigned char** planes) const {
  for (size_t p = 0; p < kMaxPlanes; ++p) planes[p] = planes_[p];
}

void BitmapImageRep::getCompression(int* compression, float* factor) const {
  if (compression) *compression = compression_;
  if (factor) *factor = factor_;
}

void BitmapImageRep::setCompression(int compression, float factor) {
  compression_ = compression;
  factor_ = factor;
}

std::vector<uint8_t> BitmapImageRep::TIFFRepresentation() const {
  return TIFFRepresentationUsingCompression(compression_, factor_);
}

// Pixels are taken from the front, so packedBits must not exceed pixelBits. The two byte-aligned
// paths give the same result as the bit loop, only faster.
void BitmapImageRep::repackRow(const unsigned char* src, int pixelBits, unsigned char* dst, int packedBits,
                               int count) {
  if (count <= 0 || packedBits <= 0) return;
  if (pixelBits == 32 && packedBits == 24) {
    for (int i = 0; i < count; ++i, src += 4, dst += 3) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
    return;
  }
  if (pixelBits % 8 == 0 && packedBits % 8 == 0) {
    const size_t in = size_t(pixelBits / 8), out = size_t(packedBits / 8);
    for (int i = 0; i < count; ++i, src += in, dst += out) std::memcpy(dst, src, out);
    return;
  }
  // Any other widths: bit by bit, most significant bit first.
  const int64_t outBytes = (int64_t(count) * packedBits + 7) / 8;
  // The loop below only sets bits, so the target must start cleared; this also zeroes the unused
  // low bits of the last byte.
  std::memset(dst, 0, size_t(outBytes));
  int64_t out = 0;
  for (int i = 0; i < count; ++i) {
    // Each pixel starts again at its own boundary, which skips the dropped bits. With 4-bit pixels
    // packed to 3, source 1010 1100 keeps 101 and 110 and writes 10111000.
    int64_t in = int64_t(i) * pixelBits;
    for (int b = 0; b < packedBits; ++b, ++in, ++out) {
      if (src[in >> 3] & (0x80 >> (in & 7))) dst[out >> 3] |= uint8_t(0x80 >> (out & 7));
    }
  }
}

// Qt's names are lowercased before the search, so a format already in the list is not added twice.
std::vector<std::string> BitmapImageRep::imageUnfilteredFileTypes() {
  std::vector<std::string> types{"tiff", "tif", "TIFF"};
  for (const QByteArray& f : QImageReader::supportedImageFormats()) {
    std::string t = f.toLower().toStdString();
    if (std::find(types.begin(), types.end(), t) == types.end()) types.push_back(t);
  }
  for (const char* t : {"eps", "epsf", "ps"})
    if (std::find(types.begin(), types.end(), t) == types.end()) types.emplace_back(t);
  return types;
}

const std::vector<std::string>& BitmapImageRep::imagePasteboardTypes() {
  // Built on the first call and kept, so the returned reference stays valid and later calls do not
  // ask Qt again.
  static const std::vector<std::string> types = [] {
    std::vector<std::string> out{"image/tiff"};
    for (const QByteArray& mime : QImageReader::supportedMimeTypes()) {
      const std::string t = mime.toStdString();
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
  }();
  return types;
}

std::optional<BitmapImageRep> BitmapImageRep::imageRepWithContentsOfFile(const std::string& path) {
  return first(readFile(path, true));
}

std::vector<BitmapImageRep> BitmapImageRep::imageRepsWithContentsOfFile(const std::string& path) {
  return readFile(path, false);
}

int BitmapImageRep::imageCountOfFile(const std::string& path) {
  if (!isReadableRegularFile(path)) return 0;
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray head = file.peek(8);
  if (TIFFImageCodec::isTIFF(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()))) {
    file.close();
    return TIFFImageCodec::imageCountOfFile(path);
  }
  if (file.size() > kMaxBytes) return 0;
  const QByteArray data = file.readAll();
  return QtImageCodec::imageCount(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
}

std::optional<BitmapImageRep> BitmapImageRep::imageRepWithData(const uint8_t* bytes, size_t length) {
  return first(readData(bytes, length, true));
}

std::vector<BitmapImageRep> BitmapImageRep::imageRepsWithData(const uint8_t* bytes, size_t length) {
  return readData(bytes, length, false);
}

// Chooses the codec as readData does, so the answer comes from the codec that would do the
// reading.
bool BitmapImageRep::canInitWithData(const uint8_t* bytes, size_t length) {
  if (!bytes || length == 0) return false;
  if (TIFFImageCodec::isTIFF(bytes, length)) return TIFFImageCodec::canRead(bytes, length);
  return QtImageCodec::canRead(bytes, length);
}

// Skips the isTIFF test, so data in another format is never handed to Qt's readers here.
std::optional<BitmapImageRep> BitmapImageRep::imageRepWithTIFFData(const uint8_t* bytes, size_t length) {
  return first(TIFFImageCodec::readData(bytes, length, true));
}

std::vector<BitmapImageRep> BitmapImageRep::imageRepsWithTIFFData(const uint8_t* bytes, size_t length) {
  return TIFFImageCodec::readData(bytes, length, false);
}

std::optional<BitmapImageRep> BitmapImageRep::imageRepWithImage(const QImage& image) {
  return QtImageCodec::fromImage(image);
}

std::vector<uint8_t> BitmapImageRep::TIFFRepresentationUsingCompression(int compression, float factor) const {
  return TIFFImageCodec::write(*this, compression, factor);
}

std::vector<uint8_t> BitmapImageRep::TIFFRepresentationOfImageRepsInArray(const std::vector<const BitmapImageRep*>& reps,
                                                                          int compression, float factor) {
  return TIFFImageCodec::writeImages(reps, compression, factor);
}

// For JPEG, five meshed 8-bit samples are refused while the same five as separate planes are
// accepted.
bool BitmapImageRep::canBeCompressedUsing(int compression) const {
  switch (compression) {
    case NSTIFFCompressionNone:
    case NSTIFFCompressionLZW:
    case NSTIFFCompressionPackBits:
      return true;
    case NSTIFFCompressionJPEG:
      // The JPEG codec compresses each pixel's meshed samples together,
      // four at the most; a planar image goes one plane at a time.
      return bitsPerSample() == 8 && (isPlanar() || samplesPerPixel() <= 4);
    default:
      return false;
  }
}
