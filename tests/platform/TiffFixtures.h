/*
 * Produces test images with libtiff together with the sample bytes expected from a reader. Both
 * sides draw on the same formula: writeTiff passes each layout to writeDirectory, which stores the
 * rows of planeRow as strips or tiles, and a test calls planeRow itself for the bytes to compare.
 * A change to the sample formula therefore moves file and expectation together. Nothing random is
 * involved, so the same arguments give the same samples.
 */
#pragma once
// TIFF files written with libtiff's own API, and the sample bytes a reader
// that keeps the file's layout must answer for them.
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tifffixtures {

// The value for no extra sample is -1 because libtiff's own codes start at 0, which already means
// an unspecified extra sample.
enum Extra { kNoExtra = -1, kUnspecified = EXTRASAMPLE_UNSPECIFIED, kAssociated = EXTRASAMPLE_ASSOCALPHA,
             kUnassociated = EXTRASAMPLE_UNASSALPHA };

// One image format to write. spp must equal the colour components plus one if extra is set, since
// the sample after the colours is taken as the extra one.
struct Layout {
  const char* name;
  uint16_t photometric;
  int bps;
  int spp;  // in the file, extra sample included
  int extra;
  bool planar;
  uint16_t compression = COMPRESSION_NONE;
  bool tiled = false;
  bool bigEndian = false;
};

inline int colourComponents(uint16_t photometric) {
  switch (photometric) {
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YCBCR:
      return 3;
    case PHOTOMETRIC_SEPARATED:
      return 4;
    // Grey and palette images have one component; for a palette it is the index.
    default:
      return 1;
  }
}

// The sample the writer stores at (x, y) for sample c; alpha (the sample
// after the colours) runs through 0, full and values between.
inline unsigned sampleValue(const Layout& l, int x, int y, int c) {
  // The largest sample value, used both as full alpha and as the mask below: 255 for 8 bits, 65535
  // for 16.
  const unsigned max = (1u << l.bps) - 1;
  if (l.compression == COMPRESSION_JPEG) return unsigned(20 + x * 2 + y * 2 + c * 40) & 0xff;  // smooth, below 256 for 40 × 24
  if (c == colourComponents(l.photometric) && l.extra != kNoExtra) {
    // Cycles through four alphas along a row. With 8 bits they are 0, 255, 102 and 153.
    const unsigned k = unsigned(x + 2 * y) % 4;
    return k == 0 ? 0 : k == 1 ? max : (max * k) / 5;
  }
  // The product is formed before the mask. At (3, 3) with c = 1 the sum is 111 + 273 + 53 + 2 =
  // 439, stored as 183 in 8 bits. For 16 bits the factor 257 fills both bytes: 37 becomes 0x2525.
  return unsigned(x * 37 + y * 91 + c * 53 + (x * y) % 7) * (l.bps == 16 ? 257u : 1u) & max;
}

// Stores a sample at a bit offset, highest bit first. Smaller samples are only ORed in, so the row
// must start as zeros; 16-bit samples must begin on a whole byte. Example: 0xA with 4 bits at
// offset 4 gives the byte 0x0A.
inline void putBits(std::vector<uint8_t>& row, int64_t bit, int bps, unsigned v) {
  if (bps == 16) {
    row[size_t(bit / 8)] = uint8_t(v >> 8);
    row[size_t(bit / 8 + 1)] = uint8_t(v);
    return;
  }
  for (int b = bps - 1; b >= 0; --b, ++bit)
    if (v & (1u << b)) row[size_t(bit / 8)] |= uint8_t(0x80 >> (bit % 8));
}

inline int planeCount(const Layout& l) { return l.planar ? l.spp : 1; }
inline int pixelBits(const Layout& l) { return l.planar ? l.bps : l.bps * l.spp; }
// Rounded up to whole bytes: 10 pixels of 3 one-bit samples are 30 bits and take 4 bytes.
inline int64_t rowBytes(const Layout& l, int w) { return (int64_t(w) * pixelBits(l) + 7) / 8; }

// One row of one plane with 16-bit samples high byte first (`bigEndian16`)
// or in host order (what libtiff's writer takes).
inline std::vector<uint8_t> planeRow(const Layout& l, int w, int y, int plane, bool premultiplied, bool bigEndian16) {
  std::vector<uint8_t> row(size_t(rowBytes(l, w)), 0);
  const unsigned max = (1u << l.bps) - 1;
  const int comps = colourComponents(l.photometric);
  for (int x = 0; x < w; ++x) {
    // A separate plane holds a single sample per pixel; otherwise the row interleaves all of them.
    const int first = l.planar ? plane : 0, last = l.planar ? plane + 1 : l.spp;
    for (int c = first; c < last; ++c) {
      unsigned v = sampleValue(l, x, y, c);
      if (premultiplied && l.extra == kUnassociated && c < comps) {
        const uint64_t a = sampleValue(l, x, y, comps);
        // Rounds to nearest: 37 with alpha 102 of 255 is 14.8 and becomes 15. Alpha is computed
        // afresh by formula, so this works for separate planes too, where the row holds no alpha.
        v = unsigned((v * a + max / 2) / max);
      }
      const int64_t bit = l.planar ? int64_t(x) * l.bps : int64_t(x) * l.bps * l.spp + int64_t(c) * l.bps;
      putBits(row, bit, l.bps, v);
    }
  }
  if (l.bps == 16 && !bigEndian16)
    for (size_t i = 0; i + 1 < row.size(); i += 2) {
      // Joins the two bytes to a value and copies it back as the host stores it, which swaps them
      // on a little-endian machine.
      const uint16_t v = uint16_t(row[i] << 8 | row[i + 1]);
      std::memcpy(&row[i], &v, 2);
    }
  return row;
}

// Returns an empty vector if the file cannot be opened.
inline std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Appends one directory of the layout to an open file.
inline bool writeDirectory(TIFF* tif, const Layout& l, int w, int h, float dpi = 0) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(l.bps));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(l.spp));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(l.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
  if (l.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tif, TIFFTAG_INKSET, uint16_t(INKSET_CMYK));
  if (l.extra != kNoExtra) {
    uint16_t kinds[1] = {uint16_t(l.extra)};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), kinds);
  }
  // The JPEG settings belong to the codec and exist only once the compression is set. The colour
  // mode lets rows be passed as RGB, with libtiff converting them to YCbCr.
  if (l.compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
    if (l.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (dpi > 0) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
  }
  if (l.photometric == PHOTOMETRIC_PALETTE) {
    // One entry for each possible index. The factor 257 widens 8 bits to 16: index 7 has red 280 %
    // 256 = 24, stored as 6168.
    const size_t n = size_t(1) << l.bps;
    std::vector<uint16_t> r(n), g(n), b(n);
    for (size_t i = 0; i < n; ++i) {
      r[i] = uint16_t((i * 40 % 256) * 257);
      g[i] = uint16_t((255 - i * 3 % 256) * 257);
      b[i] = uint16_t((i * 7 % 256) * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  if (l.tiled) {
    const int tw = 16, th = 16;
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tw));
    TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(th));
    const int64_t tileRow = (int64_t(tw) * pixelBits(l) + 7) / 8;
    std::vector<uint8_t> tile(size_t(tileRow * th));
    for (int p = 0; p < planeCount(l); ++p)
      for (int ty = 0; ty < h; ty += th)
        for (int tx = 0; tx < w; tx += tw) {
          // The buffer is reused, so without this a tile at the right or bottom edge would keep
          // samples of the one before.
          std::fill(tile.begin(), tile.end(), 0);
          for (int r = 0; r < th && ty + r < h; ++r) {
            const std::vector<uint8_t> row = planeRow(l, w, ty + r, p, false, false);
            // Exact for any depth, because tx is a multiple of 16 and the bit offset thus a
            // multiple of 8.
            const int64_t x0 = int64_t(tx) * pixelBits(l) / 8;
            // Cuts the copy at the end of the row. For 40 RGB pixels of 8 bits the tile at 32
            // starts at byte 96 of 120 and gets 24 bytes, not 48.
            const int64_t n = std::min<int64_t>(tileRow, int64_t(row.size()) - x0);
            std::memcpy(tile.data() + r * tileRow, row.data() + x0, size_t(n));
          }
          if (TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(p)) < 0) return false;
        }
  } else {
    // JPEG strips need a height that fits its blocks, hence 16 rows.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(l.compression == COMPRESSION_JPEG ? 16 : 3));
    for (int p = 0; p < planeCount(l); ++p)
      for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> row = planeRow(l, w, y, p, false, false);
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(p)) < 0) return false;
      }
  }
  // Closes the directory, so the next call on the same file starts a new one.
  return TIFFWriteDirectory(tif) != 0;
}

// Writes one directory per layout, all of the same size. The list must not be empty, as the first
// layout decides the byte order of the whole file.
inline bool writeTiff(const std::string& path, const std::vector<Layout>& layouts, int w, int h, float dpi = 0) {
  TIFF* tif = TIFFOpen(path.c_str(), layouts.front().bigEndian ? "wb" : "wl");
  if (!tif) return false;
  bool ok = true;
  // After a failure the remaining layouts are passed over, but the file is still closed below.
  for (const Layout& l : layouts) ok = ok && writeDirectory(tif, l, w, h, dpi);
  TIFFClose(tif);
  return ok;
}

}  // namespace tifffixtures
