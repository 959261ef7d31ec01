#pragma once
// The platform's bitmap image representation: up to five planes of packed
// samples with their geometry, a colour-space name and a size in points,
// plus the codecs that bring images in and out (TIFF through libtiff,
// keeping the file's layout; PNG, JPEG, GIF, BMP, PNM through Qt's readers;
// PostScript through Ghostscript).
//
// Samples are stored premultiplied by alpha. Samples narrower than a byte
// fill each byte from its most significant bit; a 16-bit sample is stored
// with its high byte first in memory.
#include <QSizeF>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;

// TIFF compression codes of the platform (as stored in documents).
inline constexpr int NSTIFFCompressionNone = 1;
inline constexpr int NSTIFFCompressionCCITTFAX3 = 3;
inline constexpr int NSTIFFCompressionCCITTFAX4 = 4;
inline constexpr int NSTIFFCompressionLZW = 5;
inline constexpr int NSTIFFCompressionJPEG = 6;
inline constexpr int NSTIFFCompressionNEXT = 32766;
inline constexpr int NSTIFFCompressionPackBits = 32773;
inline constexpr int NSTIFFCompressionOldJPEG = 32865;

class BitmapImageRep {
 public:
  static constexpr int kMaxPlanes = 5;
  // No bitmap may hold more sample bytes than this (all planes together); a
  // header that asks for more is refused before anything is allocated.
  static constexpr int64_t kMaxBytes = int64_t(1) << 30;
  // A file gives at most this many images; imageCountOfFile says how many
  // it holds.
  static constexpr int kMaxImages = 4096;

  // The bound of one read: while a budget is open on a thread, every bitmap
  // allocated there counts against it and against every budget it is
  // opened inside, and a bitmap that would take one past its bound is not
  // allocated. A multi-image file is read inside one (its images together
  // never pass kMaxBytes), and a whole document inside another, so that
  // its layers, extra images and pages together do not either.
  class ReadBudget {
   public:
    explicit ReadBudget(int64_t bytes = kMaxBytes);
    ~ReadBudget();
    ReadBudget(const ReadBudget&) = delete;
    ReadBudget& operator=(const ReadBudget&) = delete;
    int64_t used() const { return used_; }
    // Whether every open budget of the thread has room for the bytes.
    static bool fits(int64_t bytes);
    // Counts the bytes against every open budget; false, counting nothing,
    // when they do not fit.
    static bool charge(int64_t bytes);

   private:
    int64_t limit_;
    int64_t used_ = 0;
    ReadBudget* outer_;
  };

  // An empty representation (0 × 0, no planes); only loaders and
  // initWithBitmapDataPlanes produce usable ones.
  BitmapImageRep() = default;
  BitmapImageRep(const BitmapImageRep& other);  // deep: the copy owns its pixels
  BitmapImageRep& operator=(const BitmapImageRep& other);
  BitmapImageRep(BitmapImageRep&& other) noexcept;
  BitmapImageRep& operator=(BitmapImageRep&& other) noexcept;
  virtual ~BitmapImageRep() = default;

  // The platform initializer. With `planes` null (or its first entry null)
  // the representation allocates zero-filled planes of its own; otherwise it
  // adopts the caller's planes, which must outlive it. bytesPerRow 0 and
  // bitsPerPixel 0 are computed (packed). Answers nothing for a layout the
  // platform does not hold: bits per sample other than 1, 2, 4, 8, 16;
  // samples per pixel that do not match the colour space (plus one for
  // alpha); an unknown colour space; rows or pixels narrower than their
  // samples; more than kMaxBytes.
  static std::optional<BitmapImageRep> initWithBitmapDataPlanes(
      unsigned char* const* planes, int pixelsWide, int pixelsHigh, int bitsPerSample, int samplesPerPixel,
      bool hasAlpha, bool isPlanar, const std::string& colorSpaceName, int bytesPerRow = 0,
      int bitsPerPixel = 0);

  // The same pixels, moved, under another colour space whose samples are
  // laid out alike (a device space for its calibrated twin); nothing when
  // the layout does not hold in that space.
  static std::optional<BitmapImageRep> withColorSpaceName(BitmapImageRep&& rep, const std::string& colorSpaceName);

  // Geometry.
  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }
  int bitsPerSample() const { return bps_; }
  int samplesPerPixel() const { return spp_; }
  int bitsPerPixel() const { return bpp_; }
  int bytesPerRow() const { return bpr_; }
  bool hasAlpha() const { return alpha_; }
  bool isPlanar() const { return planar_; }
  int numberOfPlanes() const { return planar_ ? spp_ : 1; }
  const std::string& colorSpaceName() const { return space_; }
  bool isValid() const { return width_ > 0; }

  // Plane base pointers, kMaxPlanes entries (unused ones null).
  unsigned char* const* planes() const { return planes_.data(); }
  void getBitmapDataPlanes(unsigned char** planes) const;
  unsigned char* bitmapData() const { return planes_[0]; }

  // Size in points; pixels at 72 dpi unless the file said otherwise.
  QSizeF size() const { return size_; }
  void setSize(QSizeF size) { size_ = size; }

  // The TIFF compression the pixels were read with, used when writing.
  void getCompression(int* compression, float* factor) const;
  int compression() const { return compression_; }
  float compressionFactor() const { return factor_; }
  void setCompression(int compression, float factor);

  // TIFF data of this bitmap in its own layout, alpha marked associated.
  // Compressions None, LZW, PackBits and JPEG; JPEG needs 8-bit samples and
  // falls back to LZW otherwise; its factor follows the platform's scale, 1
  // (best) to 255, 0 meaning the default quality. Empty on failure or for
  // any other compression code.
  std::vector<uint8_t> TIFFRepresentation() const;
  std::vector<uint8_t> TIFFRepresentationUsingCompression(int compression, float factor) const;
  // Several bitmaps as one multi-image TIFF, in the given order, each at its
  // own size in points; empty on failure.
  static std::vector<uint8_t> TIFFRepresentationOfImageRepsInArray(const std::vector<const BitmapImageRep*>& reps,
                                                                   int compression, float factor);
  // Whether the pixels can be written with the compression as asked (JPEG
  // takes 8-bit samples only, at most four meshed to a pixel).
  bool canBeCompressedUsing(int compression) const;

  // Loaders. Files and data are recognised by their content: TIFF through
  // libtiff (every directory), anything else through Qt's readers. A
  // damaged or hostile input answers nothing, never more than kMaxBytes.
  static std::optional<BitmapImageRep> imageRepWithContentsOfFile(const std::string& path);
  static std::vector<BitmapImageRep> imageRepsWithContentsOfFile(const std::string& path);
  static std::optional<BitmapImageRep> imageRepWithData(const uint8_t* bytes, size_t length);
  static std::vector<BitmapImageRep> imageRepsWithData(const uint8_t* bytes, size_t length);
  static bool canInitWithData(const uint8_t* bytes, size_t length);
  static std::optional<BitmapImageRep> imageRepWithTIFFData(const uint8_t* bytes, size_t length);
  static std::vector<BitmapImageRep> imageRepsWithTIFFData(const uint8_t* bytes, size_t length);
  // How many images the file holds, read or not (TIFF directories, or what
  // Qt's reader counts); 0 when it cannot be read.
  static int imageCountOfFile(const std::string& path);

  // A Qt image in the nearest layout: 1-bit black-and-white as 1-bit white,
  // grey as 8- or 16-bit white, colour as meshed RGB, colour with alpha as
  // premultiplied meshed RGBA (8 or 16 bits per sample).
  static std::optional<BitmapImageRep> imageRepWithImage(const QImage& image);

  // PostScript rendered by Ghostscript at 72 dpi into premultiplied RGBA; an
  // EPS is cropped to its bounding box, and one whose box is smaller than a
  // point either way, or too large for the reader's cap, answers nothing
  // before Ghostscript runs. Nothing either without `gs`, for data that is
  // not PostScript, or when rendering fails, takes too long or is stopped.
  static bool isPostScriptData(const uint8_t* bytes, size_t length);
  static std::optional<BitmapImageRep> imageRepWithPostScriptData(const uint8_t* bytes, size_t length);
  static std::optional<BitmapImageRep> imageRepWithPostScriptFile(const std::string& path);

  // Bounds of one Ghostscript run: how long the caller waits at most (start
  // included), the CPU time the child may use, the largest file it may
  // write, and its address space: the largest page the reader takes back
  // (a third of the cap) and room for Ghostscript itself, which bands
  // larger pages. The child sees only its own folder as the temporary folder.
  struct PostScriptLimits {
    int wallMilliseconds = 60000;
    int cpuSeconds = 30;
    int64_t fileBytes = kMaxBytes + kMaxBytes / 64 + (int64_t(1) << 20);  // the largest PNG of a bitmap
    int64_t addressSpaceBytes = kMaxBytes / 3 + (int64_t(256) << 20);
  };
  static PostScriptLimits postScriptLimits();
  static void setPostScriptLimits(const PostScriptLimits& limits);

  // How the main thread waits while Ghostscript renders in a worker thread:
  // `ended` answers whether the run is over, `stop` ends it at once. The
  // application installs a wait that keeps its windows alive and lets the
  // user stop; without one (and on any other thread) the caller blocks.
  using PostScriptWait = std::function<void(const std::function<bool()>& ended, const std::function<void()>& stop)>;
  static void setPostScriptWait(PostScriptWait wait);

  // File extensions the loaders read.
  static std::vector<std::string> imageUnfilteredFileTypes();
  // The pasteboard (MIME) types of image files the loaders read, most
  // preferred first: TIFF, then every type Qt's readers decode. PostScript
  // and Qt's decoded image data are not among them.
  static const std::vector<std::string>& imagePasteboardTypes();

  // Copies `count` pixels of `pixelBits` bits each from `src` (starting at
  // bit 0) to `dst`, keeping only the first `packedBits` bits of each pixel;
  // a final partial byte of `dst` gets its unused low bits zero.
  static void repackRow(const unsigned char* src, int pixelBits, unsigned char* dst, int packedBits, int count);

 private:
  friend class TIFFImageCodec;

  // Planes of the given geometry in one owned buffer, left uninitialised
  // (the codecs fill every byte); nothing above kMaxBytes.
  // A rep with the geometry checked and filled in, and no planes yet.
  static std::optional<BitmapImageRep> withGeometry(int pixelsWide, int pixelsHigh, int bitsPerSample,
                                                    int samplesPerPixel, bool hasAlpha, bool isPlanar,
                                                    const std::string& colorSpaceName, int bytesPerRow,
                                                    int bitsPerPixel);
  static std::optional<BitmapImageRep> allocate(int pixelsWide, int pixelsHigh, int bitsPerSample,
                                                int samplesPerPixel, bool hasAlpha, bool isPlanar,
                                                const std::string& colorSpaceName, int bytesPerRow,
                                                int bitsPerPixel, bool zeroed);
  static bool validLayout(int pixelsWide, int pixelsHigh, int bitsPerSample, int samplesPerPixel, bool hasAlpha,
                          bool isPlanar, const std::string& colorSpaceName, int bytesPerRow, int bitsPerPixel);

  std::array<unsigned char*, kMaxPlanes> planes_{};
  std::unique_ptr<unsigned char[]> storage_;  // null when the planes are adopted
  int width_ = 0;
  int height_ = 0;
  int bps_ = 0;
  int spp_ = 0;
  int bpp_ = 0;
  int bpr_ = 0;
  bool alpha_ = false;
  bool planar_ = false;
  std::string space_;
  QSizeF size_;
  int compression_ = NSTIFFCompressionNone;
  float factor_ = 0;
};
