/*
 * Trains cluster centres on randomly placed runs of pixels, turns them into palette entries and
 * passes on to mapRows. The seed must be set by preLaunchMainThread before runEngine, since both
 * the starting centres and the sample positions draw from it. Training fills the first half of the
 * progress range and mapping the second.
 */
#include "PosterizeEngine.h"

#include "ReductionParameters.h"
#include "engine/core/EngineData.h"
#include "kit/HVMaths.h"
#include "kit/HVRandom.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"

#include <algorithm>

OV_REGISTER_CLASS(PosterizeEngine, Engine)

using namespace reduction;

bool PosterizeEngine::initWithEngineData(const EngineData& data) {
  if (!ReductionEngine::initWithEngineData(data)) return false;
  colors_ = clampedColorCount(data.intForKey(colorCountKey));
  range_ = 0.5;
  // Kept apart from seed_, which the draws advance, so each launch can start again from the stored
  // value.
  if (!data.objectForKey(seedKey).isNil()) fixedSeed_ = uint32_t(data.intForKey(seedKey));
  return true;
}

void PosterizeEngine::preLaunchMainThread() {
  ReductionEngine::preLaunchMainThread();
  if (fixedSeed_)
    HVSetSeed(&seed_, *fixedSeed_);
  else
    HVInitSeed(&seed_);
}

void PosterizeEngine::initClusters() {
  // For draws from 0 to 1 the centres start between 0.49 and 0.51, close to mid grey. The small
  // offsets matter: among identical centres addRow would move only the lowest index.
  for (int i = 0; i < colors_; ++i)
    for (double& c : cluster_[size_t(i)]) c = HVFRandom(&seed_) * 0.02 + 0.49;
}

void PosterizeEngine::addRow(const RGBAPixel* pixels, int count, double t) {
  // The rate falls from 0.201 at t = 0 through 0.151 at t = 0.5 towards 0.001, so early samples
  // spread the centres and late ones barely move them.
  const double rate = (1 - t * t) * 0.2 + 0.001;
  for (int i = 0; i < count; ++i) {
    const double p[3] = {pixels[i].r * 0.00392156862745098, pixels[i].g * 0.00392156862745098,
                         pixels[i].b * 0.00392156862745098};
    // Larger than any squared distance between colours in 0 to 1, which is at most 3.
    double best = 999.0;
    int nearest = 0;
    for (int j = 0; j < colors_; ++j) {
      const auto& c = cluster_[size_t(j)];
      const double e = (c[0] - p[0]) * (c[0] - p[0]) + (c[1] - p[1]) * (c[1] - p[1]) + (c[2] - p[2]) * (c[2] - p[2]);
      if (e < best) {
        best = e;
        nearest = j;
      }
    }
    auto& c = cluster_[size_t(nearest)];
    for (int k = 0; k < 3; ++k) c[size_t(k)] = (1 - rate) * c[size_t(k)] + rate * p[k];
  }
}

void PosterizeEngine::buildPalette() {
  for (int i = 0; i < colors_; ++i) {
    const auto& c = cluster_[size_t(i)];
    palette_[size_t(i)] = {uint8_t(HVRound(c[0] * 255)), uint8_t(HVRound(c[1] * 255)), uint8_t(HVRound(c[2] * 255)), 0};
  }
}

void PosterizeEngine::runEngine() {
  if (!bitmap_) return;
  OBitmap& src = *source_;
  const int w = src.pixelsWide(), h = src.pixelsHigh();
  const bool cmyk = src.isCMYKA();
  phase_ = 0;
  // Small images are sampled repeatedly: 100 by 100 pixels still gets 65536 draws.
  const int64_t n = std::max<int64_t>(int64_t(w) * h, 65536);
  initClusters();
  // The sampling pass does not look at the stop flag: it ends in the mapping pass.
  RGBAPixel run[3];
  CMYKAPixel runCMYK[3];
  for (int64_t i = 0; i < n; ++i) {
    const int x = HVRandom(&seed_) % w;
    const int y = HVRandom(&seed_) % h;
    // Cuts the run at the right edge: with w = 10 and x = 9 only one pixel is read.
    const int k = std::min(3, w - x);
    if (cmyk) {
      src.getCMYKAPixel(runCMYK, x, y, k);
      // Cyan, magenta and yellow take the places of red, green and blue; black plays no part in
      // the clustering.
      for (int j = 0; j < k; ++j) run[j] = {runCMYK[j].c, runCMYK[j].m, runCMYK[j].y, runCMYK[j].a};
    } else {
      src.getRGBAPixel(run, x, y, k);
    }
    addRow(run, k, double(i) / double(n));
    progress_ = range_ * double(i) / double(n) + phase_;
    if (paused_) waitPause();
  }
  phase_ += range_;
  buildPalette();
  mapRows(phase_, range_);
}
