// One operation as a user runs it inside the application, beside libvips on
// the same file in the same run. A 6000 × 6000 8-bit RGB TIFF at 72 dpi is
// opened as a document with its window; each iteration dispatches the
// operation through the document manager to the document's view and is
// timed until the document is idle again and its window has been painted
// (the undo of the result, untimed, gives the next iteration the same
// pixels), on one thread and on as many as the machine has processors. The
// vips entries are whole processes on all cores and on one;
// ours_vs_peer is our in-application time over the peer's (aim: below 0.6
// on all cores).
//   gaussian10  Smooth's Gaussian blur σ 10 px; vips gaussblur 10
//   conv3x3     Edge's convolution 1 2 1 / 2 4 2 / 1 2 1, a 16th; vips conv
//   resize50    Resample's resize to 50 %; vips resize 0.5
#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Edge/ConvolutionParameters.h"
#include "Resample/ResampleParameters.h"
#include "Smooth/SmoothParameters.h"
#include "app/documents/DocMgr.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/core/ActionData.h"
#include "engine/jobs/Scheduler.h"
#include "platform/NotificationCenter.h"
#include "raster/OBitmap.h"
#include "support/BenchImages.h"
#include "support/ModuleTestSupport.h"
#include "support/PeerRuns.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"

namespace {

constexpr int kSide = 6000;

bool modulesLoaded() {
  static const bool loaded = testsupport::loadBuiltModule("Edge") && testsupport::loadBuiltModule("Smooth") &&
                             testsupport::loadBuiltModule("Resample");
  return loaded;
}

// The photograph-like picture, 6000 × 6000 like a large photograph.
const std::string& inputTIFF() {
  static const std::string path = [] {
    auto bm = benchimages::photograph(kSide);
    std::string p = peers::workDir() + "/input.tif";
    if (peers::workDir().empty() || !peers::writeTIFF(*bm, p)) p.clear();
    return p;
  }();
  return path;
}

std::shared_ptr<EngineData> gaussianData() {
  auto data = ActionData::engineDataForRootName(smooth::gaussianblur::rootName);
  data->setDouble(10.0, smooth::gaussianblur::standardDeviationKey);  // points at 72 dpi: pixels
  return data;
}

std::shared_ptr<EngineData> convData() {
  auto data = ActionData::engineDataForRootName(convolution::rootName);
  convolution::writeDefaults(*data);
  const int k[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      data->setInt(k[r][c], convolution::matrixKey(convolution::kCentre - 1 + r, convolution::kCentre - 1 + c));
  data->setInt(16, convolution::denominatorKey);
  return data;
}

std::shared_ptr<EngineData> resizeData() {
  auto data = EngineData::engineDataForRootName(resample::resize::rootName);
  resample::resize::parameters().writeDefaults(*data);
  data->setBool(true, resample::resize::relativeKey);
  data->setDouble(0.5, resample::resize::scaleXKey);
  data->setDouble(0.5, resample::resize::scaleYKey);
  return data;
}

// The open document with its window, and the document manager that
// dispatches to it.
struct Session {
  Session() {
    DocView::installViewMaker();
    manager = std::make_unique<DocMgr>();
    manager->awakeFromNib();
    document = Document::initFromFile(inputTIFF());
    if (!document) return;
    view = dynamic_cast<DocView*>(document->documentViews().front().get());
    NotificationCenter::defaultCenter().addObserver(this, "DocumentIdle", document.get(),
                                                    [this](const Notification&) { idle = true; });
  }
  ~Session() { NotificationCenter::defaultCenter().removeObserver(this); }
  std::unique_ptr<DocMgr> manager;
  std::shared_ptr<Document> document;
  DocView* view = nullptr;
  bool idle = false;
};

Session& session() {
  static Session s;
  return s;
}

// Dispatch, then the loop until the document is idle and its window painted.
bool runOnce(Session& s, const std::shared_ptr<EngineData>& data) {
  s.idle = false;
  s.manager->processEngine({s.document}, data);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!s.idle) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (std::chrono::steady_clock::now() > deadline) return false;
  }
  QCoreApplication::processEvents();
  s.view->bitmapView()->repaint();
  return true;
}

void inApplication(benchmark::State& state, const std::string& task, std::shared_ptr<EngineData> (*make)()) {
  if (!modulesLoaded() || inputTIFF().empty()) {
    state.SkipWithError("the modules did not load or the input could not be written");
    return;
  }
  Session& s = session();
  if (!s.document || !s.view) {
    state.SkipWithError("the TIFF did not open as a document");
    return;
  }
  // Arg 0: as many threads as processors, the most the setting allows here.
  const int threads = state.range(0) > 0 ? int(state.range(0)) : int(std::max(1u, std::thread::hardware_concurrency()));
  Scheduler::sharedInstance().threadPool().setThreadLimit(threads);
  const auto data = make();
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!runOnce(s, data)) {
      state.SkipWithError("the job did not end");
      return;
    }
    wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (s.document->canUndo()) s.document->undo();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  // The run on every processor is the one the peers are set against.
  peers::oursMeans()[task] = {wall / double(state.iterations()), 0};
  state.counters["threads"] = threads;
}

const std::string vips = "/usr/bin/vips";

void vipsRun(benchmark::State& state, const std::string& task, std::vector<std::string> op, bool oneCore) {
  std::vector<std::string> args{vips, op[0], inputTIFF(), peers::workDir() + "/vips.tif"};
  args.insert(args.end(), op.begin() + 1, op.end());
  // Named either way: the speed script runs every benchmark with one vips thread.
  const unsigned cores = oneCore ? 1 : std::max(1u, std::thread::hardware_concurrency());
  args.push_back("--vips-concurrency=" + std::to_string(cores));
  const std::vector<std::string> env{"VIPS_CONCURRENCY=" + std::to_string(cores)};
  peers::run(state, vips, args, env, inputTIFF(), task);
}

std::string binomialMatrix() {
  const std::string path = peers::workDir() + "/binomial3.mat";
  return peers::writeFile(path, std::string("3 3 16 0\n1 2 1\n2 4 2\n1 2 1\n")) ? path : "";
}

void BM_Gaussian10InApplication(benchmark::State& s) { inApplication(s, "gaussian10", gaussianData); }
void BM_Gaussian10VipsAllCores(benchmark::State& s) { vipsRun(s, "gaussian10", {"gaussblur", "10"}, false); }
void BM_Gaussian10VipsOneCore(benchmark::State& s) { vipsRun(s, "gaussian10", {"gaussblur", "10"}, true); }
void BM_Conv3x3InApplication(benchmark::State& s) { inApplication(s, "conv3x3", convData); }
void BM_Conv3x3VipsAllCores(benchmark::State& s) {
  vipsRun(s, "conv3x3", {"conv", binomialMatrix(), "--precision", "integer"}, false);
}
void BM_Conv3x3VipsOneCore(benchmark::State& s) {
  vipsRun(s, "conv3x3", {"conv", binomialMatrix(), "--precision", "integer"}, true);
}
void BM_Resize50InApplication(benchmark::State& s) { inApplication(s, "resize50", resizeData); }
void BM_Resize50VipsAllCores(benchmark::State& s) { vipsRun(s, "resize50", {"resize", "0.5"}, false); }
void BM_Resize50VipsOneCore(benchmark::State& s) { vipsRun(s, "resize50", {"resize", "0.5"}, true); }

// Ours first in each group: the vips entries set their ratios against it.
BENCHMARK(BM_Gaussian10InApplication)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Gaussian10VipsAllCores)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Gaussian10VipsOneCore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Conv3x3InApplication)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Conv3x3VipsAllCores)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Conv3x3VipsOneCore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Resize50InApplication)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Resize50VipsAllCores)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Resize50VipsOneCore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

// The window needs a widget application; without a display it is off screen.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
