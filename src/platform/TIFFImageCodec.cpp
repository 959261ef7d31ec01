/*
 * Reads TIFF directories into BitmapImageRep values and writes such values back through libtiff,
 * from and to files or memory. Entry points that open a TIFF bind its error handler to a Messages
 * object on their stack, then run readAll or encodeAll, or just query the handle. readDirectory
 * keeps the file's sample layout where a bitmap can hold it, expands palettes and leaves other
 * colour models to libtiff's RGBA reader. Bitmaps hold 16-bit samples high byte first and
 * premultiplied alpha, so reading converts both and writing turns the byte order back. A reported
 * error or an exception makes the result empty, zero or false.
 */
#include "platform/TIFFImageCodec.h"

#include "platform/Color.h"
#include "platform/FileStamp.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

// readAll stops quietly after this many directories; further ones are not an error.
constexpr int kMaxDirectories = BitmapImageRep::kMaxImages;

// --- libtiff plumbing --------------------------------------------------------

struct Messages {
  // Set by onError and never by warnings. It catches errors that a libtiff call reports without
  // failing itself, so it is looked at after the work as well as after opening.
  bool failed = false;
};

int onError(TIFF*, void* user, const char*, const char*, va_list) {
  static_cast<Messages*>(user)->failed = true;
  return 1;  // handled: the global handler stays quiet
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// These handlers belong to the whole process, so the change also reaches other users of libtiff in
// it; once is enough.
void silenceGlobalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
using Options = std::unique_ptr<TIFFOpenOptions, OptionsDeleter>;

// The options, and a TIFF opened with them, keep the pointer to `messages`. Callers declare it
// first, so it is destroyed last and still there when closing reports an error.
Options makeOptions(Messages* messages) {
  silenceGlobalHandlers();
  Options o(TIFFOpenOptionsAlloc());
  if (!o) return o;
  TIFFOpenOptionsSetErrorHandlerExtR(o.get(), onError, messages);
  TIFFOpenOptionsSetWarningHandlerExtR(o.get(), onWarning, messages);
  // A damaged header that asks for a huge block makes the allocation fail inside libtiff.
  TIFFOpenOptionsSetMaxSingleMemAlloc(o.get(), tmsize_t(BitmapImageRep::kMaxBytes));
  return o;
}

// TIFFClose also runs the close callback; for a TIFF opened on a descriptor it closes that
// descriptor.
struct TIFFCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TIFFPtr = std::unique_ptr<TIFF, TIFFCloser>;

// Read-only data in memory, mapped for libtiff without a copy.
struct Source {
  // Borrowed from the caller, who must keep it until the TIFF is closed.
  const uint8_t* data;
  uint64_t size;
  uint64_t pos;
};

tmsize_t sourceRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<Source*>(h);
  if (n <= 0 || s->pos >= s->size) return 0;
  // Short at the end of the data: with size 100 and pos 90, a request for 20 bytes gets 10.
  const uint64_t k = std::min<uint64_t>(uint64_t(n), s->size - s->pos);
  std::memcpy(buf, s->data + s->pos, size_t(k));
  s->pos += k;
  return tmsize_t(k);
}
tmsize_t sourceWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t sourceSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Source*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->size;
  // A sum that would wrap is refused. A position past the end is accepted; reading there gives 0
  // bytes.
  if (off > UINT64_MAX - base) return toff_t(-1);
  s->pos = base + off;
  return s->pos;
}
int sourceClose(thandle_t) { return 0; }
toff_t sourceSize(thandle_t h) { return static_cast<Source*>(h)->size; }
// Lends libtiff the caller's bytes directly, so unmapping has nothing to release. The const is
// dropped only to suit the callback's signature; the TIFF is opened for reading.
int sourceMap(thandle_t h, void** base, toff_t* size) {
  auto* s = static_cast<Source*>(h);
  *base = const_cast<uint8_t*>(s->data);
  *size = s->size;
  return 1;
}
void sourceUnmap(thandle_t, void*, toff_t) {}

// A growing buffer that libtiff writes into.
struct Sink {
  std::vector<uint8_t> bytes;
  // May lie before the end, when libtiff goes back to patch an offset, or past it after a seek.
  uint64_t pos = 0;
};

tmsize_t sinkRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<Sink*>(h);
  if (n <= 0 || s->pos >= s->bytes.size()) return 0;
  const uint64_t k = std::min<uint64_t>(uint64_t(n), s->bytes.size() - s->pos);
  std::memcpy(buf, s->bytes.data() + s->pos, size_t(k));
  s->pos += k;
  return tmsize_t(k);
}
tmsize_t sinkWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<Sink*>(h);
  if (n < 0) return -1;
  try {
    const auto* from = static_cast<const uint8_t*>(buf);
    if (s->pos == s->bytes.size()) {
      // Appending, as nearly every write does: no zero fill before the copy.
      s->bytes.insert(s->bytes.end(), from, from + n);
    } else {
      const uint64_t end = s->pos + uint64_t(n);
      // Writing past the end fills the gap with zeros; writing inside overwrites and grows only as
      // far as needed.
      if (end > s->bytes.size()) s->bytes.resize(size_t(end));
      std::memcpy(s->bytes.data() + s->pos, from, size_t(n));
    }
    s->pos += uint64_t(n);
  } catch (...) {
    // An exception must not travel through libtiff's C code, so running out of memory becomes a
    // failed write.
    return -1;
  }
  return n;
}
toff_t sinkSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Sink*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->bytes.size();
  // Only moves the position; the buffer grows with the next write.
  s->pos = base + off;
  return s->pos;
}
int sinkClose(thandle_t) { return 0; }
toff_t sinkSize(thandle_t h) { return static_cast<Sink*>(h)->bytes.size(); }
// Answers that there is no mapping, so libtiff goes through the read callback. encodeAll uses this
// for both kinds of sink.
int sinkMap(thandle_t, void**, toff_t*) { return 0; }
void sinkUnmap(thandle_t, void*, toff_t) {}

// An open, empty file that libtiff writes into as it encodes, by offset
// from the file's start. Appends are gathered into a buffer of its own so
// that small strips do not cost a system call each. libtiff reads back a
// directory it links to; a descriptor opened write-only (a save file's) is
// reopened for reading then.
struct FileSink {
  // 256 KiB, the size at which a write goes straight to the file.
  static constexpr size_t kBuffer = size_t(256) << 10;
  // Belongs to the caller and is never closed here; only readFd is owned.
  int fd;
  int readFd = -1;
  // Stays set once a write has failed, so later writes are refused and the caller can ask after
  // closing.
  bool failed = false;
  uint64_t pos = 0;
  // The length including bytes that are still in the buffer, which is what libtiff must see.
  uint64_t size = 0;
  uint64_t bufferStart = 0;  // the file offset of buffer[0]
  std::vector<uint8_t> buffer;

  // Reserved in full: fileSinkWrite never lets the buffer grow beyond this, so appends do not
  // reallocate.
  explicit FileSink(int descriptor) : fd(descriptor) { buffer.reserve(kBuffer); }
  ~FileSink() {
    if (readFd >= 0) ::close(readFd);
  }

  // Repeats until all bytes are out, as pwrite may take only some of them or be interrupted. A
  // result of 0 counts as failure, or the loop might not end. The descriptor's own offset is not
  // moved.
  bool putAt(const uint8_t* bytes, size_t n, uint64_t at) {
    while (n > 0) {
      const ssize_t k = ::pwrite(fd, bytes, n, off_t(at));
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) return false;
      bytes += k;
      n -= size_t(k);
      at += uint64_t(k);
    }
    return true;
  }
  bool flush() {
    if (buffer.empty()) return !failed;
    if (!putAt(buffer.data(), buffer.size(), bufferStart)) failed = true;
    // Emptied after a failure too; `failed` remembers that bytes were lost.
    buffer.clear();
    return !failed;
  }
};

tmsize_t fileSinkRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<FileSink*>(h);
  if (n <= 0) return 0;
  // Buffered bytes must reach the file first, or the read would miss what was just written.
  if (!s->flush()) return -1;
  int from = s->fd;
  if ((::fcntl(s->fd, F_GETFL) & O_ACCMODE) == O_WRONLY) {
    // A duplicate descriptor would keep the write-only mode, so the file is opened anew through
    // /proc, which works without knowing its path. The result is kept for later reads.
    if (s->readFd < 0) s->readFd = ::open(("/proc/self/fd/" + std::to_string(s->fd)).c_str(), O_RDONLY | O_CLOEXEC);
    from = s->readFd;
  }
  if (from < 0) return -1;
  ssize_t k;
  do {
    k = ::pread(from, buf, size_t(n), off_t(s->pos));
  } while (k < 0 && errno == EINTR);
  if (k < 0) return -1;
  s->pos += uint64_t(k);
  return tmsize_t(k);
}
tmsize_t fileSinkWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<FileSink*>(h);
  if (n < 0 || s->failed) return -1;
  const auto* bytes = static_cast<const uint8_t*>(buf);
  const size_t count = size_t(n);
  // The buffer holds one unbroken stretch of the file. A write elsewhere, or one that does not
  // fit, sends it out first: with 262000 bytes waiting, 200 more would pass 262144.
  if (s->pos != s->bufferStart + s->buffer.size() || s->buffer.size() + count > FileSink::kBuffer) {
    if (!s->flush()) return -1;
    s->bufferStart = s->pos;
  }
  // The buffer is empty at this point, because any content plus this count would have exceeded
  // kBuffer and been flushed above.
  if (count >= FileSink::kBuffer) {
    if (!s->putAt(bytes, count, s->pos)) {
      s->failed = true;
      return -1;
    }
    // Lets the next append count as contiguous.
    s->bufferStart = s->pos + count;
  } else {
    s->buffer.insert(s->buffer.end(), bytes, bytes + count);
  }
  s->pos += count;
  // Rewriting an earlier part must not shrink the size.
  s->size = std::max(s->size, s->pos);
  return n;
}
toff_t fileSinkSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<FileSink*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->size;
  // Nothing is flushed here; the next write notices the jump by comparing positions.
  s->pos = base + off;
  return s->pos;
}
// Sends out the last bytes but leaves the descriptor open for the caller. A failure also stays in
// `failed`, which writeImagesToFile checks afterwards.
int fileSinkClose(thandle_t h) { return static_cast<FileSink*>(h)->flush() ? 0 : -1; }
toff_t fileSinkSize(thandle_t h) { return static_cast<FileSink*>(h)->size; }

// --- samples -----------------------------------------------------------------

inline unsigned getSample(const uint8_t* row, int64_t bit, int bps) {
  const uint8_t* p = row + (bit >> 3);
  switch (bps) {
    case 8:
      return *p;
    case 16:
      return unsigned(p[0]) << 8 | p[1];
    default:
      return (unsigned(*p) >> (8 - bps - (bit & 7))) & ((1u << bps) - 1);
  }
}

inline void setSample(uint8_t* row, int64_t bit, int bps, unsigned v) {
  uint8_t* p = row + (bit >> 3);
  switch (bps) {
    case 8:
      *p = uint8_t(v);
      break;
    case 16:
      p[0] = uint8_t(v >> 8);
      p[1] = uint8_t(v);
      break;
    default: {
      const int shift = 8 - bps - int(bit & 7);
      // The mask confines the change to this sample; its neighbours in the byte are kept.
      const unsigned m = ((1u << bps) - 1) << shift;
      *p = uint8_t((*p & ~m) | ((v << shift) & m));
    }
  }
}

// Stored samples are premultiplied; a file with unassociated alpha is
// multiplied through here, with rounding.
void premultiply(BitmapImageRep& rep, int comps) {
  const int bps = rep.bitsPerSample();
  const uint64_t max = (uint64_t(1) << bps) - 1;
  const int w = rep.pixelsWide(), h = rep.pixelsHigh(), bpr = rep.bytesPerRow();
  unsigned char* const* planes = rep.planes();
  // A direct path for the common meshed 8-bit layout; the general loop below goes sample by
  // sample.
  if (bps == 8 && !rep.isPlanar()) {
    // Taken from the pixel's full width, so extra samples that the bitmap does not keep are
    // stepped over.
    const int step = rep.bitsPerPixel() / 8;
    for (int y = 0; y < h; ++y) {
      uint8_t* p = planes[0] + int64_t(y) * bpr;
      for (int x = 0; x < w; ++x, p += step) {
        const unsigned a = p[comps];
        if (a == 255) continue;
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100.
        for (int c = 0; c < comps; ++c) p[c] = uint8_t((p[c] * a + 127) / 255);
      }
    }
    return;
  }
  for (int y = 0; y < h; ++y) {
    const int64_t off = int64_t(y) * bpr;
    for (int x = 0; x < w; ++x) {
      uint64_t a;
      if (rep.isPlanar()) {
        a = getSample(planes[comps] + off, int64_t(x) * bps, bps);
        // Full alpha leaves the colours unchanged.
        if (a == max) continue;
        for (int c = 0; c < comps; ++c) {
          const int64_t bit = int64_t(x) * bps;
          const uint64_t v = getSample(planes[c] + off, bit, bps);
          // The same rounding for any depth: in 4 bits, 10 at alpha 8 gives (80 + 7) / 15 = 5.
          setSample(planes[c] + off, bit, bps, unsigned((v * a + max / 2) / max));
        }
      } else {
        const int64_t base = int64_t(x) * rep.bitsPerPixel();
        a = getSample(planes[0] + off, base + int64_t(comps) * bps, bps);
        if (a == max) continue;
        for (int c = 0; c < comps; ++c) {
          const int64_t bit = base + int64_t(c) * bps;
          const uint64_t v = getSample(planes[0] + off, bit, bps);
          setSample(planes[0] + off, bit, bps, unsigned((v * a + max / 2) / max));
        }
      }
    }
  }
}

// libtiff hands 16-bit samples over in host order; ours have the high byte first.
void hostToBigEndian16(unsigned char* bytes, size_t length) {
  if constexpr (std::endian::native == std::endian::little) {
    for (size_t i = 0; i + 1 < length; i += 2) std::swap(bytes[i], bytes[i + 1]);
  }
}

int platformCompression(uint16_t tiff) {
  switch (tiff) {
    case COMPRESSION_NONE:
      return NSTIFFCompressionNone;
    case COMPRESSION_LZW:
      return NSTIFFCompressionLZW;
    case COMPRESSION_PACKBITS:
      return NSTIFFCompressionPackBits;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
      return NSTIFFCompressionJPEG;
    default:
      // The writer knows four compressions: other lossless ones become LZW.
      return NSTIFFCompressionLZW;
  }
}

QSizeF sizeInPoints(TIFF* tif, int w, int h) {
  float xres = 0, yres = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  // Without a unit the two resolutions express only a ratio, so one pixel counts as one point.
  if (unit == RESUNIT_NONE || !TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) ||
      !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres))
    return QSizeF(w, h);
  // Per centimetre to per inch: 118.11 becomes 300 dpi, and 600 pixels then measure 144 points.
  const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
  const double xdpi = double(xres) * perInch, ydpi = double(yres) * perInch;
  // Zero, negative, infinite or NaN resolutions from a damaged file fall back to the pixel size.
  if (!std::isfinite(xdpi) || !std::isfinite(ydpi) || xdpi <= 0 || ydpi <= 0) return QSizeF(w, h);
  const double sw = w * 72.0 / xdpi, sh = h * 72.0 / ydpi;
  if (!std::isfinite(sw) || !std::isfinite(sh) || sw <= 0 || sh <= 0) return QSizeF(w, h);
  return QSizeF(sw, sh);
}

// Reads the raw samples of the current directory into `rep`'s planes, whose
// rows must be the file's own scanlines (first `planes` sample planes).
bool readSamples(TIFF* tif, BitmapImageRep& rep, int planes, int filePlanes) {
  const int h = rep.pixelsHigh();
  const int64_t bpr = rep.bytesPerRow();
  // Strips are decoded straight into the bitmap, so equal row lengths are what keeps every row in
  // its place.
  if (TIFFScanlineSize64(tif) != uint64_t(bpr)) return false;
  unsigned char* const* dst = rep.planes();
  if (TIFFIsTiled(tif)) {
    uint32_t tw = 0, th = 0;
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &th)) return false;
    if (tw == 0 || th == 0) return false;
    const int pixelBits = rep.isPlanar() ? rep.bitsPerSample() : rep.bitsPerPixel();
    // Each tile must begin on a whole byte of the row, as the copy below works in bytes: 12 pixels
    // of 1 bit would not.
    if ((uint64_t(tw) * uint64_t(pixelBits)) % 8 != 0) return false;
    const uint64_t tileRow = TIFFTileRowSize64(tif);
    const uint64_t tileSize = TIFFTileSize64(tif);
    // Ensures that all `th` rows copied below lie inside the tile buffer.
    if (tileRow == 0 || tileSize == 0 || tileSize > uint64_t(BitmapImageRep::kMaxBytes) ||
        tileRow * th > tileSize)
      return false;
    auto buf = std::make_unique_for_overwrite<unsigned char[]>(size_t(tileSize));
    const uint32_t w = uint32_t(rep.pixelsWide());
    for (int p = 0; p < planes; ++p) {
      for (uint32_t ty = 0; ty < uint32_t(h); ty += th) {
        for (uint32_t tx = 0; tx < w; tx += tw) {
          const uint32_t tile = TIFFComputeTile(tif, tx, ty, 0, uint16_t(p));
          const tmsize_t n = TIFFReadEncodedTile(tif, tile, buf.get(), tmsize_t(tileSize));
          if (n < 0) return false;
          // The buffer starts uninitialized and is reused, so the rest of a short tile is zeroed
          // or it would show old contents.
          if (uint64_t(n) < tileSize) std::memset(buf.get() + n, 0, size_t(tileSize - uint64_t(n)));
          const int64_t x0 = int64_t(tx) * pixelBits / 8;
          // Tiles reach past the right edge: for 100 RGB pixels of 8 bits and 64-pixel tiles, the
          // second begins at byte 192 and only 300 - 192 = 108 of its 192 bytes are copied.
          const size_t bytes = size_t(std::min<int64_t>(int64_t(tileRow), bpr - x0));
          // The bottom row of tiles is clipped likewise: height 100 with 64-row tiles leaves 36.
          const uint32_t rows = std::min<uint32_t>(th, uint32_t(h) - ty);
          for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(dst[p] + (int64_t(ty) + r) * bpr + x0, buf.get() + uint64_t(r) * tileRow, bytes);
        }
      }
    }
    return true;
  }
  uint32_t rps = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
  // The tag's default is a huge number that means one strip for the whole image; limiting it to
  // the height also keeps the sum below from overflowing.
  if (rps == 0 || rps > uint32_t(h)) rps = uint32_t(h);
  // Rounded up: 100 rows in strips of 32 make 4 strips, the last with 4 rows.
  const uint32_t stripsPerPlane = (uint32_t(h) + rps - 1) / rps;
  // A file that lists fewer strips than its height needs is refused before anything is decoded.
  if (uint64_t(TIFFNumberOfStrips(tif)) < uint64_t(stripsPerPlane) * uint64_t(filePlanes)) return false;
  for (int p = 0; p < planes; ++p) {
    for (uint32_t s = 0; s < stripsPerPlane; ++s) {
      const uint32_t row = s * rps;
      const uint32_t rows = std::min<uint32_t>(rps, uint32_t(h) - row);
      const tmsize_t want = tmsize_t(rows) * tmsize_t(bpr);
      unsigned char* at = dst[p] + int64_t(row) * bpr;
      // Strips are numbered plane after plane. `want` limits what libtiff may write, so the last,
      // shorter strip cannot run past the bitmap.
      const tmsize_t n = TIFFReadEncodedStrip(tif, uint32_t(p) * stripsPerPlane + s, at, want);
      if (n < 0) return false;
      // Missing rows of a short strip become zero samples.
      if (n < want) std::memset(at + n, 0, size_t(want - n));
    }
  }
  return true;
}

// Palette images: the indices expanded to meshed 8-bit RGB.
std::optional<BitmapImageRep> readPalette(TIFF* tif, int w, int h, int bps) {
  if (bps > 8 && bps != 16) return std::nullopt;
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return std::nullopt;
  // A bitmap used only as a container for the raw indices, so readSamples can fill it like any
  // other.
  auto indices = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, bps, 1, false, false,
                                                          NSCalibratedWhiteColorSpace);
  auto rgb = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, 3, false, false, NSCalibratedRGBColorSpace);
  if (!indices || !rgb) return std::nullopt;
  if (!readSamples(tif, *indices, 1, 1)) return std::nullopt;
  // getSample reads 16-bit values high byte first, so the indices are turned round before use.
  if (bps == 16) hostToBigEndian16(indices->bitmapData(), size_t(indices->bytesPerRow()) * size_t(h));
  // The colour map has one entry per possible index in each channel, so no index can point outside
  // it.
  const size_t entries = size_t(1) << bps;
  // Old writers stored 8-bit colour maps; everything below 256 means that.
  bool eightBit = true;
  for (size_t i = 0; i < entries && eightBit; ++i)
    if (red[i] > 255 || green[i] > 255 || blue[i] > 255) eightBit = false;
  // 16-bit entries keep their high byte: 0x8000 becomes 128.
  const int shift = eightBit ? 0 : 8;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = indices->bitmapData() + int64_t(y) * indices->bytesPerRow();
    uint8_t* out = rgb->bitmapData() + int64_t(y) * rgb->bytesPerRow();
    for (int x = 0; x < w; ++x, out += 3) {
      const unsigned i = getSample(src, int64_t(x) * bps, bps);
      out[0] = uint8_t(red[i] >> shift);
      out[1] = uint8_t(green[i] >> shift);
      out[2] = uint8_t(blue[i] >> shift);
    }
  }
  return rgb;
}

// Layouts kept in no form of ours (YCbCr without JPEG, CIE Lab, ...):
// libtiff's RGBA reader, premultiplied, 8 bits per sample.
std::optional<BitmapImageRep> readAsRGBA(TIFF* tif, int w, int h, bool alpha) {
  char message[1024];
  if (!TIFFRGBAImageOK(tif, message)) return std::nullopt;
  // Both the 4-byte raster and the bitmap are checked before the raster is allocated, in 64 bits
  // so the product does not overflow.
  if (int64_t(w) * h * 4 > BitmapImageRep::kMaxBytes || !BitmapImageRep::ReadBudget::fits(int64_t(w) * h * 3))
    return std::nullopt;
  std::vector<uint32_t> raster(size_t(w) * size_t(h));
  // The top-left orientation puts row 0 of the raster at the top, matching the bitmap. The last
  // argument makes libtiff stop at the first error.
  if (!TIFFReadRGBAImageOriented(tif, uint32_t(w), uint32_t(h), raster.data(), ORIENTATION_TOPLEFT, 1))
    return std::nullopt;
  const int spp = alpha ? 4 : 3;
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, spp, alpha, false, NSCalibratedRGBColorSpace);
  if (!rep) return std::nullopt;
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = raster.data() + size_t(y) * size_t(w);
    uint8_t* out = rep->bitmapData() + int64_t(y) * rep->bytesPerRow();
    for (int x = 0; x < w; ++x, out += spp) {
      // Pixels are packed into 32-bit words; libtiff's macros take them apart independently of the
      // host's byte order.
      out[0] = uint8_t(TIFFGetR(src[x]));
      out[1] = uint8_t(TIFFGetG(src[x]));
      out[2] = uint8_t(TIFFGetB(src[x]));
      if (alpha) out[3] = uint8_t(TIFFGetA(src[x]));
    }
  }
  return rep;
}

// The current directory as a bitmap in the file's layout.
std::optional<BitmapImageRep> readDirectory(TIFF* tif, Messages& messages) {
  uint32_t w32 = 0, h32 = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w32) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h32)) return std::nullopt;
  // Sizes are handled as int from here on, so larger ones are refused first.
  if (w32 == 0 || h32 == 0 || w32 > uint32_t(INT_MAX) || h32 > uint32_t(INT_MAX)) return std::nullopt;
  const int w = int(w32), h = int(h32);
  uint16_t bps = 1, spp = 1, planarConfig = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE,
           format = SAMPLEFORMAT_UINT, photometric = 0, inkset = INKSET_CMYK;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planarConfig);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
  uint16_t extraCount = 0;
  uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  // Without the tag the sample count decides: three or more are taken as RGB, fewer as grey with 0
  // as black.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
    photometric = spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  if (spp == 0 || spp > 32) return std::nullopt;
  // Signed and floating-point samples have no counterpart in the bitmap.
  if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID) return std::nullopt;
  const bool planar = planarConfig == PLANARCONFIG_SEPARATE;
  // In a planar file each plane is bounded by itself, so one sample per pixel is counted.
  const int boundSamples = planar ? 1 : spp;
  if (int64_t(w) * h * ((int64_t(bps) * boundSamples + 7) / 8) > BitmapImageRep::kMaxBytes * 4) return std::nullopt;

  if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
    // JPEG-compressed YCbCr is decoded to RGB by the codec.
    if (!TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) return std::nullopt;
    // From here on the image passes for plain RGB. The colour mode has to be set before
    // readSamples asks for the scanline size, which depends on it.
    photometric = PHOTOMETRIC_RGB;
  }
  int comps = 0;
  std::string space;
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
      comps = 1;
      space = NSCalibratedWhiteColorSpace;
      break;
    // The samples are kept as stored, with 0 as white; the colour space carries the meaning.
    // writeDirectory maps it back.
    case PHOTOMETRIC_MINISWHITE:
      comps = 1;
      space = NSCalibratedBlackColorSpace;
      break;
    case PHOTOMETRIC_RGB:
      comps = 3;
      space = NSCalibratedRGBColorSpace;
      break;
    case PHOTOMETRIC_SEPARATED:
      if (inkset != INKSET_CMYK) return std::nullopt;
      comps = 4;
      space = NSDeviceCMYKColorSpace;
      break;
    case PHOTOMETRIC_PALETTE:
      // Indices with extra samples beside them are refused, since readPalette reads one sample per
      // pixel.
      if (spp != 1) return std::nullopt;
      break;
    default: {
      const bool alpha = extraCount > 0 && extraKinds &&
                         (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA);
      std::optional<BitmapImageRep> rep = readAsRGBA(tif, w, h, alpha);
      if (rep) rep->setSize(sizeInPoints(tif, w, h));
      if (messages.failed) return std::nullopt;
      return rep;
    }
  }
  std::optional<BitmapImageRep> rep;
  if (photometric == PHOTOMETRIC_PALETTE) {
    rep = readPalette(tif, w, h, bps);
  } else {
    if (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16) return std::nullopt;
    if (spp < comps) return std::nullopt;
    // Only a first extra sample that is alpha is kept; anything beyond is
    // padding, dropped by compaction (meshed) or never read (planar).
    enum class Alpha { None, Associated, Unassociated } alpha = Alpha::None;
    if (spp > comps && extraCount > 0 && extraKinds) {
      if (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA) alpha = Alpha::Associated;
      if (extraKinds[0] == EXTRASAMPLE_UNASSALPHA) alpha = Alpha::Unassociated;
    }
    const int kept = comps + (alpha != Alpha::None ? 1 : 0);
    if (kept > BitmapImageRep::kMaxPlanes) return std::nullopt;
    // The pixel width in the file includes samples that are not kept: 8-bit RGB with alpha and one
    // more extra has 40 bits, of which 32 are used.
    const int64_t fileBpp = planar ? bps : int64_t(bps) * spp;
    if (fileBpp > 8 * 16 * BitmapImageRep::kMaxPlanes) return std::nullopt;
    // Rounded up to whole bytes: 10 pixels of 1 bit take 2.
    const int64_t bpr = (int64_t(w) * fileBpp + 7) / 8;
    if (bpr > BitmapImageRep::kMaxBytes) return std::nullopt;
    // Laid out exactly like the file's scanlines, which readSamples requires.
    rep = TIFFImageCodec::newRep(w, h, bps, kept, alpha != Alpha::None, planar, space, int(bpr), int(fileBpp));
    if (!rep) return std::nullopt;
    // Meshed data is a single plane holding every sample. Planar data reads only the kept planes
    // but tells how many the file has.
    if (!readSamples(tif, *rep, planar ? kept : 1, planar ? spp : 1)) return std::nullopt;
    if (bps == 16) {
      for (int p = 0; p < rep->numberOfPlanes(); ++p)
        hostToBigEndian16(rep->planes()[p], size_t(rep->bytesPerRow()) * size_t(h));
    }
    // Must come after the byte swap, because premultiply reads 16-bit samples high byte first.
    // Associated alpha is already multiplied in the file.
    if (alpha == Alpha::Unassociated) premultiply(*rep, comps);
  }
  if (!rep || messages.failed) return std::nullopt;
  rep->setSize(sizeInPoints(tif, w, h));
  rep->setCompression(platformCompression(compression), 0);
  return rep;
}

std::vector<BitmapImageRep> readAll(TIFF* tif, Messages& messages, bool firstOnly) {
  std::vector<BitmapImageRep> out;
  // The images of one file together stay within the cap of one bitmap.
  const BitmapImageRep::ReadBudget pages;
  for (int n = 0; n < kMaxDirectories; ++n) {
    messages.failed = false;
    std::optional<BitmapImageRep> rep = readDirectory(tif, messages);
    // One unreadable directory discards the images before it as well: the result is the whole file
    // or nothing.
    if (!rep) return {};
    out.push_back(std::move(*rep));
    if (firstOnly) break;
    // TIFFReadDirectory returns 0 both at the end of the list and for a damaged directory.
    // Clearing the flag first lets it tell the two apart.
    messages.failed = false;
    if (!TIFFReadDirectory(tif)) {
      if (messages.failed) return {};
      break;
    }
  }
  return out;
}

}  // namespace

// Accepts both byte orders, with 42 for classic TIFF and 43 for BigTIFF. Eight bytes are the
// length of the classic header.
bool TIFFImageCodec::isTIFF(const uint8_t* b, size_t n) {
  if (!b || n < 8) return false;
  return (b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
         (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43));
}

std::vector<BitmapImageRep> TIFFImageCodec::readFile(const std::string& path, bool firstOnly) {
  try {
    Messages messages;
    Options options = makeOptions(&messages);
    if (!options) return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    // Taken before libtiff reads anything, so that the comparison at the end covers the whole
    // read.
    const std::optional<FileStamp> stamp = FileStamp::of(fd);
    if (!stamp) {
      ::close(fd);
      return {};
    }
    // "m": plain reads, no memory map, so a file cut short while it is read fails the read.
    TIFFPtr tif(TIFFFdOpenExt(fd, path.c_str(), "rm", options.get()));
    // Only a successful open hands the descriptor over; otherwise it must be closed here. After
    // this point TIFFPtr closes it.
    if (!tif) {
      ::close(fd);
      return {};
    }
    if (messages.failed) return {};
    FileStamp::opened(path);
    std::vector<BitmapImageRep> reps = readAll(tif.get(), messages, firstOnly);
    // `tif` is still open, so `fd` is still valid for the comparison.
    if (!stamp->holdsFor(fd)) return {};  // changed meanwhile: what was read may mix two versions
    return reps;
  } catch (...) {
    return {};
  }
}

int TIFFImageCodec::imageCountOfFile(const std::string& path) {
  try {
    Messages messages;
    Options options = makeOptions(&messages);
    if (!options) return 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    TIFFPtr tif(TIFFFdOpenExt(fd, path.c_str(), "rm", options.get()));
    if (!tif) {
      ::close(fd);
      return 0;
    }
    if (messages.failed) return 0;
    // Counts directories without decoding them and without the limit of readAll, so it can exceed
    // the number of images readFile returns.
    return int(std::min<uint64_t>(TIFFNumberOfDirectories(tif.get()), uint64_t(INT_MAX)));
  } catch (...) {
    return 0;
  }
}

bool TIFFImageCodec::canRead(const uint8_t* bytes, size_t length) {
  if (!isTIFF(bytes, length)) return false;
  try {
    Messages messages;
    Options options = makeOptions(&messages);
    if (!options) return false;
    Source source{bytes, length, 0};
    TIFFPtr tif(TIFFClientOpenExt("memory", "r", &source, sourceRead, sourceWrite, sourceSeek, sourceClose,
                                  sourceSize, sourceMap, sourceUnmap, options.get()));
    // Opening reads the header and the first directory's tags; no pixels are decoded, so reading
    // may still fail.
    return tif && !messages.failed;
  } catch (...) {
    return false;
  }
}

std::vector<BitmapImageRep> TIFFImageCodec::readData(const uint8_t* bytes, size_t length, bool firstOnly) {
  if (!isTIFF(bytes, length)) return {};
  try {
    Messages messages;
    Options options = makeOptions(&messages);
    if (!options) return {};
    // Declared before `tif`, so it outlives the handle whose callbacks point to it.
    Source source{bytes, length, 0};
    TIFFPtr tif(TIFFClientOpenExt("memory", "r", &source, sourceRead, sourceWrite, sourceSeek, sourceClose,
                                  sourceSize, sourceMap, sourceUnmap, options.get()));
    if (!tif || messages.failed) return {};
    return readAll(tif.get(), messages, firstOnly);
  } catch (...) {
    return {};
  }
}

// Takes the row length and pixel width from the caller, so that readDirectory can match the file's
// scanlines, extra samples included.
std::optional<BitmapImageRep> TIFFImageCodec::newRep(int w, int h, int bps, int spp, bool alpha, bool planar,
                                                const std::string& space, int bpr, int bpp) {
  return BitmapImageRep::allocate(w, h, bps, spp, alpha, planar, space, bpr, bpp, false);
}

int TIFFImageCodec::jpegQualityForFactor(float factor) {
  // Written as a negation so that NaN, like zero and negative factors, gives the default of 75.
  if (!(factor > 0)) return 75;
  const double f = std::min(255.0, std::max(1.0, double(factor)));
  // Maps 1 to quality 100 and 255 to quality 1, falling evenly: 128 gives 50.5, rounded to 51.
  // Factors between 0 and 1 count as 1.
  return int(std::lround(100.0 - (f - 1.0) * 99.0 / 254.0));
}

namespace {

// The libtiff scheme for a platform compression code and the rep's layout;
// 0 for a code the writer does not know.
uint16_t schemeFor(int compression, const BitmapImageRep& rep) {
  switch (compression) {
    case NSTIFFCompressionNone:
      return COMPRESSION_NONE;
    case NSTIFFCompressionLZW:
      return COMPRESSION_LZW;
    case NSTIFFCompressionPackBits:
      return COMPRESSION_PACKBITS;
    case NSTIFFCompressionJPEG:
      // libjpeg takes 8-bit samples, and at most four of them to a pixel
      // (CMYK with alpha meshed has five); other layouts keep their data
      // losslessly.
      return rep.canBeCompressedUsing(NSTIFFCompressionJPEG) ? COMPRESSION_JPEG : COMPRESSION_LZW;
    default:
      return 0;
  }
}

// One directory of the rep; false when the layout or a write fails.
bool writeDirectory(TIFF* raw, const BitmapImageRep& rep, uint16_t scheme, float factor, const Messages& messages) {
  const std::string& space = rep.colorSpaceName();
  // The reverse of the choice in readDirectory; calibrated and device spaces share a value. An
  // unknown colour space fails before any tag is set.
  uint16_t photometric;
  if (space == NSCalibratedWhiteColorSpace || space == NSDeviceWhiteColorSpace)
    photometric = PHOTOMETRIC_MINISBLACK;
  else if (space == NSCalibratedBlackColorSpace || space == NSDeviceBlackColorSpace)
    photometric = PHOTOMETRIC_MINISWHITE;
  else if (space == NSCalibratedRGBColorSpace || space == NSDeviceRGBColorSpace)
    photometric = PHOTOMETRIC_RGB;
  else if (space == NSDeviceCMYKColorSpace)
    photometric = PHOTOMETRIC_SEPARATED;
  else
    return false;

  const int w = rep.pixelsWide(), h = rep.pixelsHigh(), bps = rep.bitsPerSample(), spp = rep.samplesPerPixel();
  TIFFSetField(raw, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(raw, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(raw, TIFFTAG_BITSPERSAMPLE, uint16_t(bps));
  TIFFSetField(raw, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
  TIFFSetField(raw, TIFFTAG_PLANARCONFIG, uint16_t(rep.isPlanar() ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
  TIFFSetField(raw, TIFFTAG_PHOTOMETRIC, photometric);
  if (photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(raw, TIFFTAG_INKSET, uint16_t(INKSET_CMYK));
  if (rep.hasAlpha()) {
    // The bitmap's samples are premultiplied, which TIFF calls associated alpha.
    uint16_t kind = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(raw, TIFFTAG_EXTRASAMPLES, uint16_t(1), &kind);
  }
  TIFFSetField(raw, TIFFTAG_COMPRESSION, scheme);
  // The quality setting exists only once the JPEG scheme has been chosen, so it has to follow the
  // compression tag.
  if (scheme == COMPRESSION_JPEG) TIFFSetField(raw, TIFFTAG_JPEGQUALITY, TIFFImageCodec::jpegQualityForFactor(factor));
  // The default depends on the row size, so width, depth and sample count must be set by now.
  TIFFSetField(raw, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(raw, 0));
  const QSizeF pts = rep.size();
  // The inverse of sizeInPoints: 600 pixels over 144 points are 300 dpi. A size of zero or less
  // gives 72.
  const double xdpi = pts.width() > 0 ? w * 72.0 / pts.width() : 72.0;
  const double ydpi = pts.height() > 0 ? h * 72.0 / pts.height() : 72.0;
  TIFFSetField(raw, TIFFTAG_XRESOLUTION, float(std::isfinite(xdpi) ? xdpi : 72.0));
  TIFFSetField(raw, TIFFTAG_YRESOLUTION, float(std::isfinite(ydpi) ? ydpi : 72.0));
  TIFFSetField(raw, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
  // The single calls above are not checked; an error in one of them shows up here.
  if (messages.failed) return false;

  // Rows go out packed (padding bits dropped) and 16-bit samples in host
  // order. Uncompressed packed 8-bit rows go out a strip at a time straight
  // from the planes; libtiff then writes them without a copy.
  const int planes = rep.numberOfPlanes();
  // Bits per pixel within one plane, without padding: 8-bit RGB gives 24 when meshed and 24 / 3 =
  // 8 when planar.
  const int packedBits = bps * spp / planes;
  const size_t rowBytes = size_t((int64_t(w) * packedBits + 7) / 8);
  // 16-bit samples are left out because they may need swapping, which must not touch the bitmap's
  // own data.
  if (scheme == COMPRESSION_NONE && bps != 16 && rep.bitsPerPixel() == packedBits &&
      size_t(rep.bytesPerRow()) == rowBytes) {
    uint32_t rps = 0;
    TIFFGetField(raw, TIFFTAG_ROWSPERSTRIP, &rps);
    if (rps == 0 || rps > uint32_t(h)) rps = uint32_t(h);
    const uint32_t stripsPerPlane = (uint32_t(h) + rps - 1) / rps;
    for (int p = 0; p < planes; ++p) {
      for (uint32_t s = 0; s < stripsPerPlane; ++s) {
        // The last strip of a plane holds only the rows that remain.
        const uint32_t rows = std::min<uint32_t>(rps, uint32_t(h) - s * rps);
        unsigned char* at = rep.planes()[p] + int64_t(s) * rps * rep.bytesPerRow();
        if (TIFFWriteEncodedStrip(raw, uint32_t(p) * stripsPerPlane + s, at, tmsize_t(rows) * tmsize_t(rowBytes)) < 0)
          return false;
      }
    }
    return TIFFWriteDirectory(raw) && !messages.failed;
  }
  // One row is reused for the whole image, so little memory is needed beside the bitmap.
  std::vector<unsigned char> row(rowBytes);
  for (int p = 0; p < planes; ++p) {
    for (int y = 0; y < h; ++y) {
      const unsigned char* src = rep.planes()[p] + int64_t(y) * rep.bytesPerRow();
      if (rep.bitsPerPixel() == packedBits)
        std::memcpy(row.data(), src, rowBytes);
      else
        BitmapImageRep::repackRow(src, rep.bitsPerPixel(), row.data(), packedBits, w);
      if (bps == 16) hostToBigEndian16(row.data(), rowBytes);  // the same swap both ways
      // Rows go out from top to bottom, plane after plane, since compressed strips can only be
      // written in sequence.
      if (TIFFWriteScanline(raw, row.data(), uint32_t(y), uint16_t(p)) < 0) return false;
    }
  }
  return TIFFWriteDirectory(raw) && !messages.failed;
}

}  // namespace

std::vector<uint8_t> TIFFImageCodec::write(const BitmapImageRep& rep, int compression, float factor) {
  return writeImages({&rep}, compression, factor);
}

namespace {

// Every image through libtiff opened on the handle; false when any fails.
bool encodeAll(thandle_t handle, TIFFReadWriteProc read, TIFFReadWriteProc write, TIFFSeekProc seek,
               TIFFCloseProc close, TIFFSizeProc size, const std::vector<const BitmapImageRep*>& reps,
               int compression, float factor) {
  if (reps.empty()) return false;
  // Every image is checked before libtiff opens the output, so a set with one unusable image
  // writes nothing.
  for (const BitmapImageRep* rep : reps)
    if (!rep || !rep->isValid() || !schemeFor(compression, *rep)) return false;
  Messages messages;
  Options options = makeOptions(&messages);
  if (!options) return false;
  TIFF* raw =
      TIFFClientOpenExt("output", "w", handle, read, write, seek, close, size, sinkMap, sinkUnmap, options.get());
  if (!raw) return false;
  TIFFPtr tif(raw);
  // Each call finishes one directory, so the images follow in the order of the list.
  for (const BitmapImageRep* rep : reps)
    if (!writeDirectory(raw, *rep, schemeFor(compression, *rep), factor, messages)) return false;
  // Closed here and not at the end of the scope: closing can still write or report an error, and
  // both must happen before the flag is read.
  tif.reset();
  return !messages.failed;
}

}  // namespace

std::vector<uint8_t> TIFFImageCodec::writeImages(const std::vector<const BitmapImageRep*>& reps, int compression,
                                                 float factor) {
  try {
    Sink sink;
    if (!encodeAll(&sink, sinkRead, sinkWrite, sinkSeek, sinkClose, sinkSize, reps, compression, factor)) return {};
    // The TIFF is closed by now, so nothing refers to the buffer any more and it can be moved out.
    return std::move(sink.bytes);
  } catch (...) {
    return {};
  }
}

bool TIFFImageCodec::writeImagesToFile(int fd, const std::vector<const BitmapImageRep*>& reps, int compression,
                                       float factor) {
  if (fd < 0) return false;
  try {
    FileSink sink(fd);
    // After a failure the file may hold part of the output; removing it is left to the caller, who
    // owns the descriptor.
    if (!encodeAll(&sink, fileSinkRead, fileSinkWrite, fileSinkSeek, fileSinkClose, fileSinkSize, reps, compression,
                   factor))
      return false;
    // The last buffered bytes go out while closing, and if that fails only this flag tells.
    return !sink.failed;
  } catch (...) {
    return false;
  }
}
