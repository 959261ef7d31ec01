#pragma once
// The system's bitmap: the platform's bitmap representation plus the
// geometry cache the pixel-row functions read, the per-format pixel
// functions chosen for its layout, and the loaders through which every
// image enters the system. Every loader repacks pixels that carry padding
// bits, so the rest of the system only sees packed layouts.
//
// Loaders are templates over the class they make: HVBitmap by default,
// a subclass (OBitmap) when asked, `HVBitmap::imageRepWithContentsOfFile<OBitmap>(path)`.
// A subclass is constructible from (BitmapImageRep&&, reference) - inheriting
// HVBitmap's constructors does it - and overrides bitmapOfSameClass so that
// copies and compacted copies keep its class. The template argument is not
// deduced from the class named: `OBitmap::imageRepWithContentsOfFile(path)`
// still makes an HVBitmap unless OBitmap declares its own one-line wrappers.
#include "kit/MemoryManagement.h"
#include "platform/BitmapImageRep.h"
#include "raster/HVBitmapReductions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class QImage;
class Pasteboard;
class QMimeData;

// What remains of a premultiplied sample v under a covering alpha a:
// entry a × 256 + v = v × (255 − a) / 255. Read by all compositing code.
extern const std::array<unsigned char, 65536> overAlphaTable;

class HVBitmap : public BitmapImageRep {
 public:
  // Combines the pixel (x, y counted from the bottom) of `bitmap` into one
  // premultiplied 8-bit R, G, B, A screen pixel, in place.
  using PixelFunction = void (*)(const HVBitmap* bitmap, int x, int y, unsigned char* screenPixel);

  // What row and pixel code reads without a call; valid once `initialized`.
  struct Cache {
    PixelFunction composite = nullptr;  // the per-format functions for this
    PixelFunction fade = nullptr;       // layout, chosen once by setupBitmap
    PixelFunction mask = nullptr;
    std::string space;
    unsigned char* data[kMaxPlanes] = {};
    std::vector<int> scanline;  // byte offset of each row counted from the bottom
    int bpr = 0;
    int bps = 0;
    int spp = 0;
    int bpp = 0;
    int pixelsWide = 0;
    int pixelsHigh = 0;
    bool initialized = false;
    bool alpha = false;
    bool planar = false;
  };

  // A bitmap over the platform representation `rep`. `reference`, when
  // given, owns memory the planes point into and lives as long as the bitmap.
  explicit HVBitmap(BitmapImageRep&& rep, std::shared_ptr<const void> reference = nullptr);
  // The platform's copy: own pixels, an empty cache, no reference object.
  HVBitmap(const HVBitmap& other);
  HVBitmap& operator=(const HVBitmap&) = delete;
  // A bitmap made in a zone of its own gives the zone back.
  ~HVBitmap() override;

  // The platform initializer (see BitmapImageRep) with a reference object;
  // empty when the platform refuses the layout.
  template <class T = HVBitmap>
  static std::shared_ptr<T> initWithBitmapDataPlanes(unsigned char* const* planes, int pixelsWide, int pixelsHigh,
                                                     int bitsPerSample, int samplesPerPixel, bool hasAlpha,
                                                     bool isPlanar, const std::string& colorSpaceName,
                                                     int bytesPerRow = 0, int bitsPerPixel = 0,
                                                     std::shared_ptr<const void> reference = nullptr) {
    return wrap<T>(BitmapImageRep::initWithBitmapDataPlanes(planes, pixelsWide, pixelsHigh, bitsPerSample,
                                                            samplesPerPixel, hasAlpha, isPlanar, colorSpaceName,
                                                            bytesPerRow, bitsPerPixel),
                   std::move(reference));
  }

  // Fills the cache. Sent lazily before the first pixel access; nothing
  // invalidates it, so geometry and plane memory must not change afterwards.
  void setupBitmap();
  bool initialized() const { return cache_.initialized; }
  const Cache& cache() const { return cache_; }
  const std::shared_ptr<const void>& referenceObject() const { return reference_; }

  // The reduced copies the screen reads below zoom 1. Whatever writes
  // pixels reports the rows it changed (y counted from the bottom) once
  // they are written, so that the copies follow; any thread may report.
  void pixelsChanged(int y, int count) const { reductions_.rowsChanged(y, count); }
  HVBitmapReductions& reductions() const { return reductions_; }

  // copyWithZone: a copy of this object's class that builds its own cache.
  std::shared_ptr<HVBitmap> copy() const;
  // Whether each pixel carries padding bits.
  bool canCompact() const;
  // The same pixels packed, in a new bitmap of this object's class.
  std::shared_ptr<HVBitmap> compactedBitmap() const;
  // The bitmap itself when it cannot be compacted, else its compacted copy.
  template <class T>
  static std::shared_ptr<T> compactedBitmap(const std::shared_ptr<T>& bitmap) {
    if (!bitmap || !bitmap->canCompact()) return bitmap;
    return std::static_pointer_cast<T>(bitmap->compactedBitmap());
  }

  // Loaders: empty (nil) or an empty vector on failure, never an exception.
  // One bitmap from a file: a Kodak raw file, else the platform's readers,
  // else an EPS rendering.
  template <class T = HVBitmap>
  static std::shared_ptr<T> imageRepWithContentsOfFile(const std::string& path) {
    return wrap<T>(guarded([&] { return loadFile(path); }));
  }
  // Every image of a file, in the file's order.
  template <class T = HVBitmap>
  static std::vector<std::shared_ptr<T>> imageRepsWithContentsOfFile(const std::string& path) {
    return wrapAll<T>(loadFiles(path));
  }
  // The first image of a TIFF file, decoded from the file as it is read:
  // the file is never held in memory whole. Nothing for any other type.
  template <class T = HVBitmap>
  static std::shared_ptr<T> imageRepWithTIFFFile(const std::string& path) {
    return wrap<T>(guarded([&] { return loadTIFFFile(path); }));
  }
  // One bitmap from image data in memory (a Kodak raw file first, then the
  // platform's readers).
  template <class T = HVBitmap>
  static std::shared_ptr<T> imageRepWithData(const uint8_t* bytes, size_t length) {
    return wrap<T>(guarded([&] { return loadData(bytes, length); }));
  }
  template <class T = HVBitmap>
  static std::shared_ptr<T> imageRepWithData(const std::vector<uint8_t>& data) {
    return imageRepWithData<T>(data.data(), data.size());
  }
  // Every image of image data in memory.
  template <class T = HVBitmap>
  static std::vector<std::shared_ptr<T>> imageRepsWithData(const uint8_t* bytes, size_t length) {
    return wrapAll<T>(loadDatas(bytes, length));
  }
  template <class T = HVBitmap>
  static std::vector<std::shared_ptr<T>> imageRepsWithData(const std::vector<uint8_t>& data) {
    return imageRepsWithData<T>(data.data(), data.size());
  }
  // The platform's initializer from image data (first image).
  template <class T = HVBitmap>
  static std::shared_ptr<T> initWithData(const uint8_t* bytes, size_t length) {
    return wrap<T>(guarded([&] { return compacted(BitmapImageRep::imageRepWithData(bytes, length)); }));
  }
  template <class T = HVBitmap>
  static std::shared_ptr<T> initWithData(const std::vector<uint8_t>& data) {
    return initWithData<T>(data.data(), data.size());
  }
  // TIFF data in memory (first image).
  template <class T = HVBitmap>
  static std::shared_ptr<T> imageRepWithTIFFData(const uint8_t* bytes, size_t length) {
    return wrap<T>(guarded([&] { return compacted(BitmapImageRep::imageRepWithTIFFData(bytes, length)); }));
  }
  // Pasteboard contents: an image file's bytes under any type the loaders
  // read (TIFF first, then PNG, JPEG, GIF, BMP, ...), else Qt's decoded
  // image data, else its PostScript rendered; through the capped readers.
  template <class T = HVBitmap>
  static std::shared_ptr<T> imageRepWithPasteboard(const QMimeData* pasteboard) {
    return wrap<T>(guarded([&] { return loadPasteboard(pasteboard); }));
  }
  template <class T = HVBitmap>
  static std::shared_ptr<T> imageRepWithPasteboard(Pasteboard& pasteboard) {
    return wrap<T>(guarded([&] { return loadPasteboard(pasteboard); }));
  }
  // An EPS (or PostScript) file rendered at one pixel per point.
  template <class T = HVBitmap>
  static std::shared_ptr<T> bitmapFromEPSFile(const std::string& path) {
    return wrap<T>(guarded([&] { return renderEPSFile(path); }));
  }
  // PostScript data rendered at one pixel per point.
  template <class T = HVBitmap>
  static std::shared_ptr<T> bitmapFromPostScriptData(const uint8_t* bytes, size_t length) {
    return wrap<T>(guarded([&] { return compacted(BitmapImageRep::imageRepWithPostScriptData(bytes, length)); }));
  }
  // An image of the platform's image class (QImage) as a bitmap.
  template <class T = HVBitmap>
  static std::shared_ptr<T> bitmapFromImage(const QImage& image) {
    return wrap<T>(guarded([&] { return compacted(BitmapImageRep::imageRepWithImage(image)); }));
  }

  // Whether the platform can read the data or it is a Kodak raw file.
  static bool canInitWithData(const uint8_t* bytes, size_t length);
  // Whether contents offering these types hold an image the pasteboard
  // loaders take.
  static bool canInitWithPasteboardTypes(const std::vector<std::string>& types);
  // The platform's file types followed by "kif", "KIF", "kiff", "KIFF", "TIF".
  static std::vector<std::string> imageUnfilteredFileTypes();
  static std::vector<std::string> imageFileTypes() { return imageUnfilteredFileTypes(); }
  // Orientation handed to the Kodak raw decoder (0 at start).
  static void setKiffOrientation(int orientation);
  static int kiffOrientation();

 protected:
  // How loaders make an instance of T: each plain bitmap in a zone created
  // for it alone, recycled with it. A subclass that allocates its instances
  // elsewhere (OBitmap in its class-wide zone) hides it.
  template <class T>
  static std::shared_ptr<T> newInstance(BitmapImageRep&& rep, std::shared_ptr<const void> reference) {
    return allocTemp<T>(std::move(rep), std::move(reference));
  }

  // A new bitmap of this object's own class over `rep`; subclasses answer
  // their own class so copies keep it.
  virtual std::shared_ptr<HVBitmap> bitmapOfSameClass(BitmapImageRep&& rep) const;

 private:
  template <class T>
  static std::shared_ptr<T> wrap(std::optional<BitmapImageRep>&& rep, std::shared_ptr<const void> reference = nullptr) {
    static_assert(std::is_base_of_v<HVBitmap, T>, "loaders make HVBitmap or a subclass");
    if (!rep) return nullptr;
    try {
      return T::template newInstance<T>(std::move(*rep), std::move(reference));
    } catch (...) {
      return nullptr;
    }
  }
  template <class T>
  static std::vector<std::shared_ptr<T>> wrapAll(std::vector<BitmapImageRep>&& reps) {
    std::vector<std::shared_ptr<T>> out;
    try {
      out.reserve(reps.size());
      for (BitmapImageRep& rep : reps) out.push_back(wrap<T>(std::optional<BitmapImageRep>(std::move(rep))));
    } catch (...) {
      return {};
    }
    for (const auto& b : out)
      if (!b) return {};
    return out;
  }
  template <class F>
  static std::optional<BitmapImageRep> guarded(F&& load) {
    try {
      return load();
    } catch (...) {
      return std::nullopt;
    }
  }

  // The packed form of a representation when its pixels carry padding.
  static std::optional<BitmapImageRep> compacted(std::optional<BitmapImageRep>&& rep);
  static std::optional<BitmapImageRep> compactedRep(const BitmapImageRep& rep);
  static bool canCompactRep(const BitmapImageRep& rep);

  static std::optional<BitmapImageRep> loadFile(const std::string& path);
  static std::optional<BitmapImageRep> loadTIFFFile(const std::string& path);
  static std::vector<BitmapImageRep> loadFiles(const std::string& path);
  static std::optional<BitmapImageRep> loadData(const uint8_t* bytes, size_t length);
  static std::vector<BitmapImageRep> loadDatas(const uint8_t* bytes, size_t length);
  static std::optional<BitmapImageRep> loadPasteboard(const QMimeData* pasteboard);
  static std::optional<BitmapImageRep> loadPasteboard(Pasteboard& pasteboard);
  static std::optional<BitmapImageRep> renderEPSFile(const std::string& path);
  // A file of a Kodak raw file's length decoded as one, else nothing.
  static std::optional<BitmapImageRep> loadKIFFFile(const std::string& path);

  std::shared_ptr<const void> reference_;
  Cache cache_;
  mutable HVBitmapReductions reductions_;  // a copy starts without any
};
