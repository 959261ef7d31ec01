/*
 * Turns a bitmap into EPS or JFIF bytes held in memory. Each EPS function writes its PostScript
 * text straight to the last filter of a chain and sends the samples in through the first, so the
 * text stays readable and only the image data is encoded. RowSource converts the rows, which
 * travel either raw through writeImageData or through libjpeg in writeJPGimageData, whose output
 * buffer empties into the same chain. A chain must be ended before its bytes are returned, because
 * the encoders hold back unfinished lines and groups.
 */
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "app/io/EPSJPGWrite.h"
#include "app/io/HVASCII85EncodeFilter.h"
#include "app/io/HVASCIIHexEncodeFilter.h"
#include "app/io/HVRunLengthEncodeFilter.h"
#include "app/io/HVStreamOutputFilter.h"
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"
#include "raster/BitmapImageRepRows.h"

namespace epsjpg {

namespace {

constexpr int kRun = 256;  // pixels converted at a time

void text(HVNullEncodeFilter& filter, const std::string& s) {
  filter.processBytes(reinterpret_cast<const uint8_t*>(s.data()), int(s.size()));
}

std::string format(const char* f, auto... values) {
  char buffer[256];
  const int n = std::snprintf(buffer, sizeof buffer, f, values...);
  // snprintf answers the length it wanted, not what fitted, so the clamp limits a long result to
  // the 255 characters in the buffer and turns a negative error value into an empty string.
  return std::string(buffer, size_t(std::clamp(n, 0, int(sizeof buffer) - 1)));
}

bool isGrey(const BitmapImageRep& rep) {
  const std::string& s = rep.colorSpaceName();
  return s == NSCalibratedWhiteColorSpace || s == NSDeviceWhiteColorSpace || s == NSCalibratedBlackColorSpace ||
         s == NSDeviceBlackColorSpace;
}
bool isRGB(const BitmapImageRep& rep) {
  return rep.colorSpaceName() == NSCalibratedRGBColorSpace || rep.colorSpaceName() == NSDeviceRGBColorSpace;
}
bool isCMYK(const BitmapImageRep& rep) { return rep.colorSpaceName() == NSDeviceCMYKColorSpace; }

// Alpha counts as a sample but is not written, so an RGBA bitmap of 4 samples gives 3. The result
// has to equal the bytes a pixel that RowSource yields, since colorimage reads the data by it.
int colourComponents(const BitmapImageRep& rep) { return rep.samplesPerPixel() - (rep.hasAlpha() ? 1 : 0); }

// The image matrix line: W × H samples, top row first, onto the bounding box.
std::string matrixLine(const BitmapImageRep& rep) {
  // A bitmap of 200 × 100 pixels and 100 × 50 points gives [2 0 0 -2 0 100]: y = 50 maps to row 0
  // and y = 0 to row 100, which puts the top row at the top. A zero size falls back to one pixel a
  // point.
  const QSizeF size = rep.size();
  const int w = rep.pixelsWide(), h = rep.pixelsHigh();
  const double sx = size.width() > 0 ? w / size.width() : 1.0, sy = size.height() > 0 ? -h / size.height() : -1.0;
  return format("%d %d 8 [ %f 0 0 %f 0 %d]\n", w, h, sx, sy, h);
}

// One converted row of straight 8-bit pixels, top row first, in the
// components the file holds.
class RowSource {
 public:
  explicit RowSource(const BitmapImageRep& rep) : rep_(rep) {}
  // The row's bytes: grey 1, RGB 3, CMYK 4 a pixel; nothing for another space.
  const std::vector<uint8_t>& row(int y, bool greyAsRGB = false) {
    // The answer refers to a buffer that the next call overwrites, so a row must be used up before
    // another is asked for.
    const int w = rep_.pixelsWide();
    const int per = isCMYK(rep_) ? 4 : (isGrey(rep_) && !greyAsRGB) ? 1 : (isGrey(rep_) || isRGB(rep_)) ? 3 : 0;
    bytes_.assign(size_t(w) * size_t(per), 0);
    if (per == 0) {
      bytes_.clear();
      return bytes_;
    }
    // A row 600 pixels wide is converted in runs of 256, 256 and 88, so the fixed pixel buffers
    // serve any width.
    for (int x = 0; x < w; x += kRun) {
      const int n = std::min(kRun, w - x);
      uint8_t* out = bytes_.data() + size_t(x) * size_t(per);
      if (per == 4) {
        HVGetRepRowCMYKA(rep_, cmyka_, x, y, n);
        for (int i = 0; i < n; ++i, out += 4) out[0] = cmyka_[i].c, out[1] = cmyka_[i].m, out[2] = cmyka_[i].y, out[3] = cmyka_[i].k;
      } else {
        HVGetRepRowRGBA(rep_, rgba_, x, y, n);
        for (int i = 0; i < n; ++i, out += per) {
          out[0] = rgba_[i].r;
          if (per == 3) out[1] = rgba_[i].g, out[2] = rgba_[i].b;
        }
      }
    }
    return bytes_;
  }

 private:
  const BitmapImageRep& rep_;
  std::vector<uint8_t> bytes_;
  RGBAPixel rgba_[kRun];
  CMYKAPixel cmyka_[kRun];
};

// libjpeg reports errors by jumping back here instead of ending the process.
struct ErrorManager {
  // Must stay the first member: errorExit casts libjpeg's pointer to the base back to the whole
  // struct.
  jpeg_error_mgr base;
  std::jmp_buf back;
};

// libjpeg requires that error_exit never returns; the jump lands at the setjmp in
// writeJPGimageData.
void errorExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  char message[JMSG_LENGTH_MAX];
  info->err->format_message(info, message);
  std::fprintf(stderr, "JPEG compression failed: %s\n", message);
  std::longjmp(manager->back, 1);
}

// The compressor's output buffer, handed to the filter as it fills.
struct Destination {
  // First member for the same reason: the callbacks cast info->dest back to Destination.
  jpeg_destination_mgr base;
  HVNullEncodeFilter* filter;
  JOCTET buffer[4096];
};

void initDestination(j_compress_ptr info) {
  auto* d = reinterpret_cast<Destination*>(info->dest);
  d->base.next_output_byte = d->buffer;
  d->base.free_in_buffer = sizeof d->buffer;
}

boolean emptyOutputBuffer(j_compress_ptr info) {
  auto* d = reinterpret_cast<Destination*>(info->dest);
  // libjpeg calls this with the buffer full and expects all 4096 bytes to be taken, whatever
  // free_in_buffer says at that moment.
  d->filter->processBytes(d->buffer, int(sizeof d->buffer));
  d->base.next_output_byte = d->buffer;
  d->base.free_in_buffer = sizeof d->buffer;
  return TRUE;
}

void termDestination(j_compress_ptr info) {
  auto* d = reinterpret_cast<Destination*>(info->dest);
  // Only the used part goes out: with 1000 bytes still free, 3096 are passed on.
  d->filter->processBytes(d->buffer, int(sizeof d->buffer - d->base.free_in_buffer));
}

std::vector<uint8_t> finished(std::vector<uint8_t> data, bool ok) {
  if (!ok) return {};
  data.push_back('\n');
  return data;
}

}  // namespace

void buildHeader(const BitmapImageRep& rep, HVNullEncodeFilter& filter, bool) {
  // Document structuring wants integers: the box rounded outwards, then the
  // exact size.
  const QSizeF size = rep.size();
  // This string skips format, so its percent signs stand as they are; the lines below double them,
  // "%%%%" coming out as "%%".
  text(filter, "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: EPSWrite V1.0\n");
  text(filter, format("%%%%BoundingBox: 0 0 %d %d\n", int(std::ceil(size.width())), int(std::ceil(size.height()))));
  text(filter, format("%%%%HiResBoundingBox: 0 0 %f %f\n", size.width(), size.height()));
}

void writeImageData(const BitmapImageRep& rep, HVNullEncodeFilter& filter) {
  RowSource source(rep);
  for (int y = 0; y < rep.pixelsHigh(); ++y) {
    const std::vector<uint8_t>& row = source.row(y);
    filter.processBytes(row.data(), int(row.size()));
  }
}

bool writeJPGimageData(const BitmapImageRep& rep, HVNullEncodeFilter& filter, int quality) {
  // Another colour space would give empty rows, from which libjpeg would still read a full
  // scanline.
  if (!isGrey(rep) && !isRGB(rep) && !isCMYK(rep)) return false;
  jpeg_compress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  // Comes after jpeg_std_error, which installs the default handler that ends the process.
  errors.base.error_exit = errorExit;
  Destination destination{};
  destination.filter = &filter;
  destination.base.init_destination = initDestination;
  destination.base.empty_output_buffer = emptyOutputBuffer;
  destination.base.term_destination = termDestination;
  // Everything the jump can skip lives above it.
  RowSource source(rep);
  // Zero on the first pass; a libjpeg error comes back here with 1, and the compressor's memory is
  // released before answering false.
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  info.dest = &destination.base;
  info.image_width = JDIMENSION(rep.pixelsWide());
  info.image_height = JDIMENSION(rep.pixelsHigh());
  info.input_components = isGrey(rep) ? 1 : isCMYK(rep) ? 4 : 3;
  info.in_color_space = isGrey(rep) ? JCS_GRAYSCALE : isCMYK(rep) ? JCS_CMYK : JCS_RGB;
  // The defaults are derived from the input colour space and component count, so those are set
  // before; quality and density come after, or they would be overwritten.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(quality, 0, 100), FALSE);
  // Stores the four inks untransformed, which matches the ColorTransform 0 that writeEPSJpgQFactor
  // declares for CMYK.
  if (isCMYK(rep)) jpeg_set_colorspace(&info, JCS_CMYK);
  // Unit 0 with 1:1 records square pixels only, not a resolution.
  info.density_unit = 0;
  info.X_density = 1;
  info.Y_density = 1;
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which both picks the row and ends the loop.
  while (info.next_scanline < info.image_height) {
    const std::vector<uint8_t>& row = source.row(int(info.next_scanline), !isGrey(rep));
    JSAMPROW rows[1] = {const_cast<JSAMPLE*>(row.data())};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

std::vector<uint8_t> writeLevel1EPS(const BitmapImageRep& rep) {
  std::vector<uint8_t> data;
  auto stream = std::make_shared<HVStreamOutputFilter>(&data);
  auto hex = std::make_shared<HVASCIIHexEncodeFilter>();
  // No ">" is needed: readhexstring fills a buffer of known length and skips the line feeds
  // between the digits.
  hex->sendTrailer(false);
  hex->setSuccessor(stream);
  const int c = colourComponents(rep);
  buildHeader(rep, *stream, false);
  // One row a read: 100 RGB pixels make a 300-byte string.
  text(*stream, format("\n/linebuffer %d string def\n", rep.pixelsWide() * c));
  text(*stream, matrixLine(rep));
  text(*stream, "{ currentfile linebuffer readhexstring pop } bind\n");
  text(*stream, format("false %d colorimage\n\n", c));
  writeImageData(rep, *hex);
  hex->endOfStream();
  return finished(std::move(data), true);
}

std::vector<uint8_t> writeEPSRunlength(const BitmapImageRep& rep, bool runLength) {
  std::vector<uint8_t> data;
  auto stream = std::make_shared<HVStreamOutputFilter>(&data);
  std::shared_ptr<HVNullEncodeFilter> first = HVMakeFilterChain(std::make_shared<HVASCII85EncodeFilter>(), stream);
  // Encoding runs in the reverse order of decoding: run-length first and ASCII85 last here, so the
  // file names ASCII85Decode first.
  if (runLength) first = HVMakeFilterChain(std::make_shared<HVRunLengthEncodeFilter>(), first);
  buildHeader(rep, *stream, true);
  text(*stream, "\n" + matrixLine(rep));
  text(*stream, "currentfile /ASCII85Decode filter\n");
  if (runLength) text(*stream, "/RunLengthDecode filter\n");
  text(*stream, format("false %d colorimage\n\n", colourComponents(rep)));
  writeImageData(rep, *first);
  first->endOfStream();
  return finished(std::move(data), true);
}

std::vector<uint8_t> writeEPSJpgQFactor(const BitmapImageRep& rep, int quality) {
  std::vector<uint8_t> data;
  auto stream = std::make_shared<HVStreamOutputFilter>(&data);
  auto a85 = HVMakeFilterChain(std::make_shared<HVASCII85EncodeFilter>(), stream);
  buildHeader(rep, *stream, true);
  text(*stream, "\n" + matrixLine(rep));
  text(*stream, "currentfile /ASCII85Decode filter\n");
  // currentdict leaves the dictionary on the stack as the parameter of DCTDecode. The transform is
  // 1 for RGB because libjpeg stores it as YCbCr by default.
  text(*stream, format("1 dict begin\n\t/ColorTransform %d def\n", isRGB(rep) ? 1 : 0));
  text(*stream, "\tcurrentdict\nend\n/DCTDecode filter\n");
  text(*stream, format("false %d colorimage\n\n", colourComponents(rep)));
  const bool ok = writeJPGimageData(rep, *a85, quality);
  // The chain is ended even after a failure; finished then drops the partial file.
  a85->endOfStream();
  return finished(std::move(data), ok);
}

std::vector<uint8_t> writeJFIFJpgQFactor(const BitmapImageRep& rep, int quality) {
  std::vector<uint8_t> data;
  HVStreamOutputFilter stream(&data);
  const bool ok = writeJPGimageData(rep, stream, quality);
  stream.endOfStream();
  // Bytes may already have been collected when libjpeg fails, so they are discarded here.
  return ok ? data : std::vector<uint8_t>{};
}

void buildDCSHeader(const BitmapImageRep& rep, HVNullEncodeFilter& filter, const std::string& name) {
  buildHeader(rep, filter, true);
  text(filter, "%%DocumentProcessColors: Cyan Magenta Yellow Black\n");
  const std::pair<const char*, char> plates[] = {{"Cyan", 'C'}, {"Magenta", 'M'}, {"Yellow", 'Y'}, {"Black", 'K'}};
  // For the name "photo" the first line reads "%%CyanPlate: photo.C".
  for (const auto& [plate, letter] : plates) text(filter, format("%%%%%sPlate: %s.%c\n", plate, name.c_str(), letter));
}

std::vector<uint8_t> writeMainDCSNamed(const BitmapImageRep& rep, const std::string& name) {
  std::vector<uint8_t> data;
  auto stream = std::make_shared<HVStreamOutputFilter>(&data);
  auto a85 = HVMakeFilterChain(std::make_shared<HVASCII85EncodeFilter>(), stream);
  buildDCSHeader(rep, *stream, name);
  text(*stream, matrixLine(rep));
  text(*stream, "currentfile /ASCII85Decode filter\n");
  text(*stream, format("false %d colorimage\n\n", colourComponents(rep)));
  // The samples are written whole and interleaved, as in writeEPSRunlength without run-length.
  writeImageData(rep, *a85);
  a85->endOfStream();
  return finished(std::move(data), true);
}

}  // namespace epsjpg
