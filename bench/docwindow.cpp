// Scrolling a document window: a 4000 × 4000 RGBA document of two layers
// (a half-transparent one over an opaque one) in a window whose document
// area is 1920 × 1080. Each iteration scrolls to the next position and
// repaints the bitmap view at once: the screen image composed by the
// raster code and its blit into an image of the window system's backing
// store format, on the main thread (one core). "fps" is frames a second; compare with bench_display's
// screen composition of the same scene.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "raster/OBitmap.h"
#include "ui/window/BitmapScroll.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/DocWindow.h"

namespace {

constexpr int kSide = 4000, kWide = 1920, kHigh = 1080;

// Premultiplied random colours at the given alpha.
std::shared_ptr<OBitmap> layerBitmap(unsigned alpha, unsigned seed) {
  auto b = OBitmap::initWithBitmapDataPlanes(nullptr, kSide, kSide, 8, 4, true, false, NSDeviceRGBColorSpace);
  std::mt19937 rng(seed);
  for (int y = 0; y < kSide; ++y) {
    unsigned char* p = b->bitmapData() + static_cast<size_t>(y) * b->bytesPerRow();
    for (int x = 0; x < kSide; ++x, p += 4) {
      const unsigned r = rng();
      p[0] = static_cast<unsigned char>((r & 255) * alpha / 255);
      p[1] = static_cast<unsigned char>(((r >> 8) & 255) * alpha / 255);
      p[2] = static_cast<unsigned char>(((r >> 16) & 255) * alpha / 255);
      p[3] = static_cast<unsigned char>(alpha);
    }
  }
  b->setupBitmap();
  return b;
}

struct Scene {
  Scene() {
    DocView::installViewMaker();
    document = Document::initWithBitmap(layerBitmap(255, 2));
    auto top = Layer::initWithBitmap(layerBitmap(128, 1), document.get());
    top->centerForDocSize(document->boundingSize());
    document->addLayer(top);
    view = dynamic_cast<DocView*>(document->documentViews().front().get());
    DocWindow* window = view->docWindow();
    const QSizeF frame = window->frameSizeForDocSize(QSizeF(kWide, kHigh));
    window->setFrame(QRect(0, 0, int(frame.width()), int(frame.height())), true);
  }
  std::shared_ptr<Document> document;
  DocView* view = nullptr;
};

Scene& scene() {
  static Scene s;
  return s;
}

void scrollFrames(benchmark::State& state, bool smooth) {
  Scene& s = scene();
  DocView* view = s.view;
  view->interpolateSwitch()->setChecked(smooth);
  view->zoomToFactor(state.range(0) / 100.0, false, QPointF(kSide / 2.0, kSide / 2.0));
  BitmapView* bitmap = view->bitmapView();
  QScrollBar* h = view->scrollView()->horizontalScrollBar();
  QScrollBar* v = view->scrollView()->verticalScrollBar();
  const QSize area = bitmap->size();
  if (area != QSize(kWide, kHigh)) state.SkipWithError("the document area is not 1920 x 1080");
  QImage backing(area, QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    // Diagonal steps of 24 pixels, back and forth over the scrollable range.
    ++step;
    const int hx = h->maximum() ? (step * 24) % (2 * h->maximum()) : 0;
    const int vy = v->maximum() ? (step * 24) % (2 * v->maximum()) : 0;
    h->setValue(hx > h->maximum() ? 2 * h->maximum() - hx : hx);
    v->setValue(vy > v->maximum() ? 2 * v->maximum() - vy : vy);
    // The paint event into an image of the backing store's format, as the
    // window system would show it.
    bitmap->render(&backing, QPoint(), QRegion(), QWidget::RenderFlags());
    benchmark::DoNotOptimize(backing.constBits());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ScrollRepaint(benchmark::State& state) { scrollFrames(state, false); }
void BM_ScrollRepaintSmooth(benchmark::State& state) { scrollFrames(state, true); }

}  // namespace

BENCHMARK(BM_ScrollRepaint)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollRepaintSmooth)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window needs a widget application; without a display it is off screen.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
