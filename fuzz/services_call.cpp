// The arguments of a Services call as another program sends them over the
// bus (the image bytes and their type), read as the services read them and
// the image taken from the pasteboard as the New Layer service takes it.
// Byte 0 picks the type: 0 "TIFF", 1 "PostScript", anything else the text
// up to the first NUL byte. PostScript is put on the pasteboard only, not
// rendered: Ghostscript is another program.
//
// ORVELLA_WRITE_SEEDS=<folder> makes the target write its seeds there and
// exit (that is how fuzz/seeds/services_call/ was made).
#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/services/Orvella3Services.h"
#include "platform/BitmapImageRep.h"
#include "platform/Color.h"
#include "platform/Pasteboard.h"
#include "raster/OBitmap.h"
#include "support/FuzzSeeds.h"

namespace {

void writeSeeds(const std::string& dir) {
  auto rep = BitmapImageRep::initWithBitmapDataPlanes(nullptr, 6, 4, 8, 3, false, false, NSDeviceRGBColorSpace);
  if (!rep) std::abort();
  std::vector<uint8_t> tiff = rep->TIFFRepresentation();
  tiff.insert(tiff.begin(), 0);
  writeSeedFile(dir, "tiff", tiff);
  const std::string ps = std::string(1, '\1') + "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\nshowpage\n";
  writeSeedFile(dir, "postscript", std::vector<uint8_t>(ps.begin(), ps.end()));
  const std::string other = std::string("\2PNG") + '\0' + "data";
  writeSeedFile(dir, "other-type", std::vector<uint8_t>(other.begin(), other.end()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  writeSeedsIfAsked(writeSeeds);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  QString type;
  QByteArray image;
  if (data[0] <= 1) {
    type = data[0] == 0 ? QStringLiteral("TIFF") : QStringLiteral("PostScript");
    image = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  } else {
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype nul = rest.indexOf('\0');
    type = QString::fromUtf8(rest.left(nul < 0 ? rest.size() : nul));
    image = nul < 0 ? QByteArray() : rest.mid(nul + 1);
  }
  Pasteboard pasteboard;
  const std::string error = Orvella3Services::pasteboardFromCall(image, type, pasteboard);
  const bool taken = type == QLatin1String("TIFF") || type == QLatin1String("PostScript");
  if (error.empty() != (taken && !image.isEmpty())) std::abort();
  if (!error.empty()) {
    if (!pasteboard.types().empty()) std::abort();  // a refused call leaves nothing
    return 0;
  }
  if (type != QLatin1String("TIFF")) return 0;
  std::shared_ptr<OBitmap> bitmap = OBitmap::imageRepWithPasteboard(pasteboard);
  if (bitmap && (bitmap->pixelsWide() <= 0 || bitmap->pixelsHigh() <= 0)) std::abort();
  return 0;
}
