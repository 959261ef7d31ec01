// EPS and JFIF output: the EPS text of a small document exactly, every image
// encoding rendered back by Ghostscript to the document's pixels, and the
// JPEG compressor's quality and failures.
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/WriterFixtures.h"
#include "app/io/EPSJPGWrite.h"
#include "app/io/EPSWriter.h"
#include "app/io/JPGWriter.h"
#include "raster/OBitmap.h"
#include "support/TestSupport.h"

using namespace writertest;

namespace {

std::string asText(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

PlistValue withCompression(int compression, const std::string& path = {}) {
  PlistValue p = PlistValue::Dictionary{};
  p.setObjectForKey("Compression", std::to_string(compression));
  if (!path.empty()) p.setObjectForKey("OutputFileName", path);
  return p;
}

bool ghostscriptPresent() { return !QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty(); }

// The EPS rendered by Ghostscript at 72 dpi, cropped to its bounding box.
QImage rendered(const std::string& folder, const std::vector<uint8_t>& eps) {
  const std::string in = folder + "/in.eps", out = folder + "/out.ppm";
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(eps.data()), std::streamsize(eps.size()));
  QProcess gs;
  gs.start(QStringLiteral("gs"), {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=ppmraw", "-r72", "-dEPSCrop",
                                   "-dNOINTERPOLATE", QString::fromStdString("-sOutputFile=" + out),
                                   QString::fromStdString(in)});
  if (!gs.waitForFinished(30000) || gs.exitCode() != 0) return {};
  return QImage(QString::fromStdString(out));
}

TEST(EPSOutput, LevelOneTextOfASmallDocument) {
  auto document = documentOf({layerOf(rgbBitmap(100, 50), "a")});
  const std::string eps = asText(EPSWriter().dataForDocument(*document, withCompression(0)));
  const std::string head =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: EPSWrite V1.0\n%%BoundingBox: 0 0 100 50\n"
      "%%HiResBoundingBox: 0 0 100.000000 50.000000\n\n/linebuffer 300 string def\n"
      "100 50 8 [ 1.000000 0 0 -1.000000 0 50]\n{ currentfile linebuffer readhexstring pop } bind\n"
      "false 3 colorimage\n\n";
  ASSERT_EQ(eps.substr(0, head.size()), head);
  const std::string hex = eps.substr(head.size());
  // 30000 digits in lines of 72 (the last shorter), no end marker, one line feed after.
  size_t digits = 0, lines = 0;
  for (size_t i = 0, line = 0; i + 1 < hex.size(); ++i) {
    if (hex[i] == '\n') {
      EXPECT_EQ(line, 72u) << "line " << lines;
      ++lines, line = 0;
      continue;
    }
    ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(hex[i])) && !std::islower(static_cast<unsigned char>(hex[i])));
    ++digits, ++line;
  }
  EXPECT_EQ(digits, 30000u);
  EXPECT_EQ(lines, 30000u / 72);
  EXPECT_EQ(hex.back(), '\n');
  // The top row's first pixel leads (bitmap rows count from the bottom).
  const RGBAPixel p = layertest::pattern(0, 49);
  char first[7];
  std::snprintf(first, sizeof first, "%02X%02X%02X", p.r, p.g, p.b);
  EXPECT_EQ(hex.substr(0, 6), first);
}

// The box in whole points rounded outwards, the exact size beside it, for
// every encoding.
TEST(EPSOutput, TheBoundingBoxRoundsAPictureOfPartPointsOutwards) {
  const struct {
    QSizeF points;
    const char* box;
  } cases[] = {
      {{100, 50}, "%%BoundingBox: 0 0 100 50\n%%HiResBoundingBox: 0 0 100.000000 50.000000\n"},
      {{100.5, 50.25}, "%%BoundingBox: 0 0 101 51\n%%HiResBoundingBox: 0 0 100.500000 50.250000\n"},
      {{12.1, 6.9}, "%%BoundingBox: 0 0 13 7\n%%HiResBoundingBox: 0 0 12.100000 6.900000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    auto picture = rgbBitmap(201, 101);
    picture->setSize(c.points);
    const std::vector<uint8_t> encodings[] = {epsjpg::writeLevel1EPS(*picture), epsjpg::writeEPSRunlength(*picture, false),
                                              epsjpg::writeEPSRunlength(*picture, true),
                                              epsjpg::writeEPSJpgQFactor(*picture, 75)};
    for (const auto& eps : encodings) {
      const std::string text = asText(eps);
      const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: EPSWrite V1.0\n";
      EXPECT_EQ(text.substr(0, head.size() + std::string(c.box).size()), head + c.box);
    }
  }
}

TEST(EPSOutput, EveryEncodingRendersBackToThePixels) {
  if (!ghostscriptPresent()) GTEST_SKIP() << "no Ghostscript";
  const std::string folder = testsupport::makeTempDir("eps");
  const int w = 37, h = 23;
  auto bitmap = rgbBitmap(w, h);
  auto document = documentOf({layerOf(bitmap, "a")});
  const struct {
    int compression;
    const char* marker;
    int tolerance;  // the largest difference of a channel
    double meanTolerance;
  } cases[] = {{0, "readhexstring", 0, 0}, {1, "/ASCII85Decode", 0, 0}, {2, "/RunLengthDecode", 0, 0},
               {3, "/DCTDecode", 255, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    const std::vector<uint8_t> eps = EPSWriter().dataForDocument(*document, withCompression(c.compression));
    EXPECT_NE(asText(eps).find(c.marker), std::string::npos);
    const QImage image = rendered(folder, eps);
    ASSERT_EQ(image.size(), QSize(w, h));
    int worst = 0;
    double sum = 0;
    for (int y = 0; y < h; ++y) {
      std::vector<RGBAPixel> row(w);
      bitmap->getRGBAPixel(row.data(), 0, h - 1 - y, w);  // rows count from the bottom
      for (int x = 0; x < w; ++x) {
        const QRgb got = image.pixel(x, y);
        const int d[3] = {std::abs(qRed(got) - row[x].r), std::abs(qGreen(got) - row[x].g),
                          std::abs(qBlue(got) - row[x].b)};
        worst = std::max({worst, d[0], d[1], d[2]});
        sum += d[0] + d[1] + d[2];
      }
    }
    EXPECT_LE(worst, c.tolerance);
    EXPECT_LE(sum / (3.0 * w * h), c.meanTolerance);  // JPEG is lossy, and the fixture is noisy
  }
  // DCT data says how its colours are transformed.
  EXPECT_NE(asText(EPSWriter().dataForDocument(*document, withCompression(3))).find("/ColorTransform 1 def"),
            std::string::npos);
  auto grey = OBitmap::initWithBitmapDataPlanes(nullptr, 8, 8, 8, 1, false, false, NSCalibratedWhiteColorSpace);
  EXPECT_NE(asText(epsjpg::writeEPSJpgQFactor(*grey, 75)).find("/ColorTransform 0 def"), std::string::npos);
  EXPECT_NE(asText(epsjpg::writeLevel1EPS(*grey)).find("false 1 colorimage"), std::string::npos);
}

// A document wider than high keeps its shape in JFIF and EPS, whether its
// one layer is taken as it is or several are flattened.
TEST(JFIFOutput, ANonSquareDocumentKeepsItsShapeInJFIFAndEPS) {
  const std::string folder = testsupport::makeTempDir("shape");
  const struct {
    const char* what;
    std::vector<std::shared_ptr<Layer>> layers;
  } cases[] = {{"one 16 x 8 layer", {layerOf(rgbBitmap(16, 8), "a")}},
               {"a 16 x 8 and a 4 x 2 layer", {layerOf(rgbBitmap(4, 2), "a"), layerOf(rgbBitmap(16, 8), "b")}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto document = documentOf(c.layers);
    const std::string path = folder + "/out.jpg";
    ASSERT_TRUE(JPGWriter().writeDocument(*document, withCompression(80, path)));
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(16, 8));
    const std::string eps = asText(EPSWriter().dataForDocument(*document, withCompression(0)));
    EXPECT_NE(eps.find("%%BoundingBox: 0 0 16 8\n"), std::string::npos);
    EXPECT_NE(eps.find("16 8 8 [ 1.000000 0 0 -1.000000 0 8]"), std::string::npos);
  }
}

TEST(JFIFOutput, QualityShrinksTheFileAndFailuresAnswerNothing) {
  const std::string folder = testsupport::makeTempDir("jfif");
  auto document = documentOf({layerOf(rgbBitmap(64, 48), "a")});
  const std::vector<uint8_t> low = JPGWriter().dataForDocument(*document, withCompression(30));
  const std::vector<uint8_t> high = JPGWriter().dataForDocument(*document, withCompression(90));
  ASSERT_GT(low.size(), 4u);
  EXPECT_LT(low.size(), high.size());
  // A whole JFIF file: start of image, the JFIF marker, end of image.
  EXPECT_EQ(low[0], 0xFF);
  EXPECT_EQ(low[1], 0xD8);
  EXPECT_EQ(asText(low).substr(6, 5), std::string("JFIF\0", 5));
  // The APP0 segment says no unit and a density of 1 by 1: an aspect only.
  ASSERT_GT(low.size(), 18u);
  EXPECT_EQ(low[2], 0xFF);
  EXPECT_EQ(low[3], 0xE0);
  EXPECT_EQ(low[13], 0) << "density unit";
  EXPECT_EQ(low[14] << 8 | low[15], 1) << "x density";
  EXPECT_EQ(low[16] << 8 | low[17], 1) << "y density";
  EXPECT_EQ(low[low.size() - 2], 0xFF);
  EXPECT_EQ(low.back(), 0xD9);
  QImage back;
  ASSERT_TRUE(back.loadFromData(low.data(), int(low.size()), "JPEG"));
  EXPECT_EQ(back.size(), QSize(64, 48));

  // Past the compressor's 65535 pixels: no data, no end of the process.
  auto wide = OBitmap::initWithBitmapDataPlanes(nullptr, 70000, 1, 8, 3, false, false, NSDeviceRGBColorSpace);
  ASSERT_TRUE(wide);
  EXPECT_TRUE(epsjpg::writeJFIFJpgQFactor(*wide, 75).empty());
  EXPECT_TRUE(epsjpg::writeEPSJpgQFactor(*wide, 75).empty());
  const std::string path = folder + "/wide.jpg";
  auto wideDocument = documentOf({layerOf(wide, "w")});
  EXPECT_FALSE(JPGWriter().writeDocument(*wideDocument, withCompression(75, path)));

  // Saved through the writer: the file is there; a document without layers writes nothing.
  EXPECT_TRUE(JPGWriter().writeDocument(*document, withCompression(80, folder + "/a.jpg")));
  EXPECT_TRUE(QImage(QString::fromStdString(folder + "/a.jpg")).size() == QSize(64, 48));
  auto empty = documentOf({});
  EXPECT_FALSE(JPGWriter().writeDocument(*empty, withCompression(80, folder + "/b.jpg")));
  EXPECT_FALSE(EPSWriter().writeDocument(*empty, withCompression(0, folder + "/b.eps")));
}

}  // namespace
