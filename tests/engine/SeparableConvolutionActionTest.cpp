// Separable convolution: the two passes against a direct two-dimensional sum
// written here, for several kernels over every edge mode of the row cache and
// both pixel kinds; then the worked cases of alpha weighting.
#include "engine/core/SeparableConvolutionAction.h"

#include "document/masks/Mask.h"
#include "engine/ActionFixtures.h"
#include "engine/core/ActionData.h"
#include "engine/numerics/GaussianKernel.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using action_fixtures::Px;
using action_fixtures::RowImage;

using KernelFunction = std::function<double(double)>;

// Sizes and values from the test; the base class's own where not given.
class KernelAction : public SeparableConvolutionAction {
 public:
  KernelAction() = default;
  KernelAction(double width, KernelFunction h, double height, KernelFunction v)
      : width_(width), height_(height), h_(std::move(h)), v_(std::move(v)) {}
  double kernelWidth() override { return width_ > 0 ? width_ : SeparableConvolutionAction::kernelWidth(); }
  double kernelHeight() override { return height_ > 0 ? height_ : SeparableConvolutionAction::kernelHeight(); }
  double horizontalKernelAt(double o) override { return h_ ? h_(o) : SeparableConvolutionAction::horizontalKernelAt(o); }
  double verticalKernelAt(double o) override { return v_ ? v_(o) : SeparableConvolutionAction::verticalKernelAt(o); }

 private:
  double width_ = 0, height_ = 0;
  KernelFunction h_, v_;
};

// The bitmap preference the row cache takes its edge rule from.
class WrapMode {
 public:
  explicit WrapMode(int mode) { UserDefaults::standardUserDefaults().setInteger(mode, "bWrap"); }
  ~WrapMode() { UserDefaults::standardUserDefaults().removeObjectForKey("bWrap"); }
};

// The whole image through the row pipeline with Copy, All, full strength and
// every pixel selected, into a separate destination.
std::shared_ptr<RowImage> convolved(SeparableConvolutionAction& action, const std::shared_ptr<RowImage>& src) {
  auto out = std::make_shared<RowImage>(src->width(), src->height(), src->isCMYKA());
  action.initWithEngineData(ActionData::engineDataForRootName("Test"));
  action.setSource(src);
  action.setDestination(out);
  action.setMask(std::make_shared<Mask>(0, 0, src->width(), src->height()));
  action.preLaunchMainThread();
  action.preLaunchExecThread();
  for (int y = 0; y < src->height(); ++y) action.compositeRow(y);
  action.postEndExecThread();
  action.postEndMainThread();
  return out;
}

// Straight pixels with clear, opaque and partial alphas; colours under
// alpha 0 are arbitrary and must lend nothing.
std::shared_ptr<RowImage> randomImage(int w, int h, bool cmyka, unsigned seed) {
  auto img = std::make_shared<RowImage>(w, h, cmyka);
  std::mt19937 rng(seed);
  const int n = cmyka ? 5 : 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Px p{};
      for (int c = 0; c < n - 1; ++c) p[size_t(c)] = int(rng() % 256);
      const unsigned kind = rng() % 4;
      p[size_t(n - 1)] = kind == 0 ? 255 : kind == 1 ? 0 : int(rng() % 256);
      img->set(x, y, p);
    }
  return img;
}

// ---- the reference: one output pixel at a time over the whole rectangle ----

std::vector<int> referenceKernel(int size, double gain, const KernelFunction& f) {
  std::vector<double> values;
  double sum = 0;
  for (int i = 0; i < size; ++i) {
    values.push_back(f(i - size / 2));
    sum += std::abs(values.back());
  }
  std::vector<int> k(size_t(size), 0);
  if (sum == 0) {
    k[size_t(size / 2)] = int(gain);  // an all-zero direction passes pixels through
    return k;
  }
  for (int i = 0; i < size; ++i) k[size_t(i)] = int(values[size_t(i)] * (gain / sum));
  return k;
}

int edge(int v, int size, int mode) {
  if (mode == 1) return std::clamp(v, 0, size - 1);
  if (mode == 2) return ((v % size) + size) % size;
  return v;
}

Px sourcePixel(RowImage& img, int x, int y, int mode) {
  x = edge(x, img.width(), mode);
  y = edge(y, img.height(), mode);
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return Px{};
  return img.pixel(x, y);
}

Px referencePixel(RowImage& img, int x, int y, int mode, const std::vector<int>& h, const std::vector<int>& v) {
  const int colours = img.isCMYKA() ? 4 : 3;
  const int kw = int(h.size()), kh = int(v.size());
  long long C[4] = {}, A = 0, W = 0;
  for (int j = 0; j < kh; ++j)
    for (int k = 0; k < kw; ++k) {
      const Px p = sourcePixel(img, x + k - kw / 2, y + j - kh / 2, mode);
      const int a = p[size_t(colours)];
      const long long w = (long long)h[size_t(k)] * v[size_t(j)];
      for (int c = 0; c < colours; ++c) C[c] += w * p[size_t(c)] * a;
      A += w * a;
      W += w;
    }
  // Quotients rounded to nearest, halves up; nothing to divide by gives 0.
  auto quotient = [](long long n, long long d) {
    return d < 1 || n <= 0 ? 0 : int(std::min(255LL, (2 * n + d) / (2 * d)));
  };
  Px out{};
  out[size_t(colours)] = quotient(A, W);
  for (int c = 0; c < colours; ++c) out[size_t(c)] = quotient(C[c], A);
  return out;
}

// The fixed-point scale of both directions' weights for kernels of up to
// 1024 taps.
const double kHorizontalGain = 16 * 2047;
const double kVerticalGain = 16 * 2047;

// A kernel of the table tests: sizes and values of both directions.
struct Kernel {
  const char* name;
  double width;
  KernelFunction h;
  double height;
  KernelFunction v;
};

}  // namespace

TEST(SeparableConvolution, MatchesTheDirectSumForEveryKernelAndEdge) {
  const KernelFunction box = [](double o) { return std::abs(o) <= 1.5 ? 1.0 : 0.0; };
  const Kernel kernels[] = {
      {"base 3 x 3 box", 0, nullptr, 0, nullptr},
      {"gauss 5 x 3", 5, [](double o) { return std::exp(-o * o / 2); }, 3, [](double o) { return std::exp(-o * o); }},
      {"even box 4 x 4", 4, box, 4, box},
      {"even 2 x 6, lopsided", 2.4, [](double o) { return o < 0 ? 1.0 : 3.0; }, 6,
       [](double o) { return 6.0 + o; }},
      {"not mirrored", 3, [](double o) { return 2.0 + o; }, 3, [](double o) { return 2.0 - o; }},
      {"sharpen", 3, [](double o) { return o == 0 ? 3.0 : -1.0; }, 3, [](double o) { return o == 0 ? 2.0 : -0.5; }},
      {"wider than the image", 15, [](double o) { return 1.0 / (1.0 + std::abs(o)); }, 1, nullptr},
  };
  for (bool cmyka : {false, true}) {
    auto src = randomImage(11, 9, cmyka, cmyka ? 7 : 8);
    for (int mode : {0, 1, 2}) {
      WrapMode wrap(mode);
      for (const Kernel& k : kernels) {
        KernelAction action(k.width, k.h, k.height, k.v ? k.v : k.h);
        const KernelFunction h = k.h ? k.h : box, v = k.v ? k.v : h;
        const int kw = int(std::floor((k.width ? k.width : 3) + 0.5));
        const int kh = int(std::floor((k.height ? k.height : kw) + 0.5));
        const auto hk = referenceKernel(kw, kHorizontalGain, h), vk = referenceKernel(kh, kVerticalGain, v);
        auto out = convolved(action, src);
        EXPECT_EQ(action.getSource(), src) << "the cache is taken away at the end";
        for (int y = 0; y < src->height(); ++y)
          for (int x = 0; x < src->width(); ++x)
            ASSERT_EQ(out->pixel(x, y), referencePixel(*src, x, y, mode, hk, vk))
                << k.name << (cmyka ? " CMYKA" : " RGBA") << " edge mode " << mode << " at " << x << ", " << y;
      }
    }
  }
}

TEST(SeparableConvolution, EachSourceRowIsReadOnce) {
  for (int mode : {0, 1}) {
    WrapMode wrap(mode);
    auto src = randomImage(20, 12, false, 3);
    KernelAction action(5, nullptr, 5, nullptr);
    convolved(action, src);
    // One read per row through the cache for all five kernel rows; at
    // intensity 1 with the Copy operator the pipeline reads no ground.
    EXPECT_EQ(src->reads, src->height()) << "edge mode " << mode;
  }
}

TEST(SeparableConvolution, AnAllZeroDirectionPassesThePixelsThrough) {
  // A vertical kernel of zeros acts as the one-row kernel; the horizontal
  // pass still blurs.
  auto src = randomImage(9, 7, false, 21);
  const KernelFunction h = [](double o) { return 2.0 - std::abs(o); };
  KernelAction zero(3, h, 5, [](double) { return 0.0; }), single(3, h, 1, [](double) { return 1.0; });
  auto a = convolved(zero, src), b = convolved(single, src);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(a->pixel(x, y), b->pixel(x, y)) << x << ", " << y;
  // Both directions zero (or not finite): the image as it was, for opaque pixels.
  auto opaque = std::make_shared<RowImage>(4, 3, false);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) opaque->set(x, y, {x * 60, y * 100, 7, 255});
  KernelAction none(3, [](double) { return 0.0; }, 3, [](double) { return std::nan(""); });
  auto c = convolved(none, opaque);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(c->pixel(x, y), opaque->pixel(x, y));
}

TEST(SeparableConvolution, AlphaWeighting) {
  WrapMode wrap(0);
  for (bool cmyka : {false, true}) {
    const int a = cmyka ? 4 : 3;
    // An opaque area of one colour keeps it; with zeros beyond the edge only
    // the alpha of the border falls.
    {
      auto flat = std::make_shared<RowImage>(6, 5, cmyka);
      const Px colour = cmyka ? Px{90, 160, 30, 12, 255} : Px{90, 160, 30, 255, 0};
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) flat->set(x, y, colour);
      SeparableConvolutionAction box;
      auto out = convolved(box, flat);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
          Px p = out->pixel(x, y);
          const bool inside = x > 0 && y > 0 && x < 5 && y < 4;
          if (inside) {
            EXPECT_EQ(p, colour);
          } else {
            EXPECT_LT(p[size_t(a)], 255);
          }
          p[size_t(a)] = colour[size_t(a)];
          EXPECT_EQ(p, colour) << x << ", " << y;
        }
    }
    // A clear neighbourhood, whatever colours it carries, gives clear black.
    {
      auto clear = randomImage(5, 4, cmyka, 2);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
          Px p = clear->pixel(x, y);
          p[size_t(a)] = 0;
          clear->set(x, y, p);
        }
      SeparableConvolutionAction box;
      auto out = convolved(box, clear);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
          EXPECT_EQ(out->pixel(x, y), Px{});
        }
    }
    // One opaque red pixel among clear green ones: the blur around it stays
    // red, only its alpha falls.
    {
      auto img = std::make_shared<RowImage>(5, 5, cmyka);
      const Px green = cmyka ? Px{255, 0, 255, 0, 0} : Px{0, 255, 0, 0, 0};
      const Px red = cmyka ? Px{0, 255, 255, 0, 255} : Px{255, 0, 0, 255, 0};
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) img->set(x, y, green);
      img->set(2, 2, red);
      SeparableConvolutionAction box;
      auto out = convolved(box, img);
      for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) {
          Px p = out->pixel(x, y);
          EXPECT_GT(p[size_t(a)], 20);
          EXPECT_LT(p[size_t(a)], 40);  // about a ninth
          p[size_t(a)] = 255;
          EXPECT_EQ(p, red) << x << ", " << y;
        }
      EXPECT_EQ(out->pixel(0, 0), Px{});
    }
  }
}

TEST(SeparableConvolution, SizeOneKernelLeavesEveryPixel) {
  // Every colour under every alpha but 0 (which keeps no colour), as one
  // kernel of size 1 and as a wide one (more taps than the narrow gains
  // hold) that weighs only its centre.
  const KernelFunction one = [](double o) { return o == 0 ? 1.0 : 0.0; };
  for (bool cmyka : {false, true}) {
    auto img = std::make_shared<RowImage>(256, 255, cmyka);
    const int n = cmyka ? 5 : 4;
    for (int y = 0; y < 255; ++y)
      for (int x = 0; x < 256; ++x) {
        Px p{};
        for (int c = 0; c < n - 1; ++c) p[size_t(c)] = (x + 64 * c) % 256;
        p[size_t(n - 1)] = y + 1;
        img->set(x, y, p);
      }
    for (double width : {1.0, 1101.0}) {
      KernelAction action(width, one, 1, one);
      auto out = convolved(action, img);
      for (int y = 0; y < 255; ++y)
        for (int x = 0; x < 256; ++x)
          ASSERT_EQ(out->pixel(x, y), img->pixel(x, y)) << (cmyka ? "CMYKA" : "RGBA") << " width " << width << " at " << x << ", " << y;
    }
  }
}

TEST(SeparableConvolution, OpaqueAndMixedSpansMatchTheDirectSum) {
  // Opaque rows take a faster form than rows with other alphas; spans mix
  // both, block by block, and the edge rule can make their ends clear.
  // Every image here against the direct sum: opaque noise, opaque with a
  // clear hole and a half-transparent column, random alphas; wide enough
  // for several blocks; whole rows and rows asked for in pieces.
  auto gauss = [](double sd) { return [sd](double o) { return gaussian::kernelAt(o, sd, 72); }; };
  const Kernel kernels[] = {
      {"gauss 1", double(gaussian::kernelWidth(1, 72)), gauss(1), double(gaussian::kernelWidth(1, 72)), gauss(1)},
      {"gauss 3", double(gaussian::kernelWidth(3, 72)), gauss(3), double(gaussian::kernelWidth(3, 72)), gauss(3)},
      {"sharpen", 3, [](double o) { return o == 0 ? 3.0 : -1.0; }, 5, [](double o) { return o == 0 ? 4.0 : -0.5; }},
      {"taller than the row path", 3, [](double o) { return 2.0 - std::abs(o); }, 67,
       [](double o) { return 40.0 - std::abs(o); }},
  };
  auto opaqueNoise = [](int w, int h, bool cmyka, unsigned seed) {
    auto img = randomImage(w, h, cmyka, seed);
    const int a = cmyka ? 4 : 3;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img->at(x, y)[a] = 255;
    return img;
  };
  auto holed = [&](int w, int h, bool cmyka, unsigned seed) {
    auto img = opaqueNoise(w, h, cmyka, seed);
    const int a = cmyka ? 4 : 3;
    img->at(w / 2, h / 2)[a] = 0;
    for (int y = 0; y < h; ++y) img->at(w - 2 > 0 ? w - 2 : 0, y)[a] = 128;
    return img;
  };
  struct Picture {
    const char* name;
    std::function<std::shared_ptr<RowImage>(int, int, bool, unsigned)> make;
  };
  const Picture pictures[] = {{"opaque", opaqueNoise}, {"holed", holed}, {"random alpha", randomImage}};
  for (bool cmyka : {false, true})
    for (int mode : {0, 1, 2}) {
      WrapMode wrap(mode);
      for (const Kernel& k : kernels)
        for (const Picture& picture : pictures)
          for (auto size : {std::pair{5, 3}, std::pair{37, 12}, std::pair{150, 7}}) {
            SCOPED_TRACE(std::string(k.name) + " " + picture.name + (cmyka ? " CMYKA" : " RGBA") + " edge mode " +
                         std::to_string(mode) + " " + std::to_string(size.first) + " x " +
                         std::to_string(size.second));
            auto src = picture.make(size.first, size.second, cmyka, unsigned(size.first + mode));
            const int kw = int(std::floor(k.width + 0.5)), kh = int(std::floor(k.height + 0.5));
            const auto hk = referenceKernel(kw, kHorizontalGain, k.h), vk = referenceKernel(kh, kVerticalGain, k.v);
            std::vector<Px> want;
            for (int y = 0; y < src->height(); ++y)
              for (int x = 0; x < src->width(); ++x) want.push_back(referencePixel(*src, x, y, mode, hk, vk));
            auto check = [&](RowImage& out, const char* how) {
              for (int y = 0; y < src->height(); ++y)
                for (int x = 0; x < src->width(); ++x)
                  ASSERT_EQ(out.pixel(x, y), want[size_t(y * src->width() + x)]) << how << " at " << x << ", " << y;
            };
            KernelAction whole(k.width, k.h, k.height, k.v);
            check(*convolved(whole, src), "whole rows");
            // Pieces of 29 pixels straight from the action.
            KernelAction pieces(k.width, k.h, k.height, k.v);
            auto out = std::make_shared<RowImage>(src->width(), src->height(), cmyka);
            pieces.initWithEngineData(ActionData::engineDataForRootName("Test"));
            pieces.setSource(src);
            pieces.setDestination(out);
            pieces.preLaunchMainThread();
            pieces.preLaunchExecThread();
            for (int y = 0; y < src->height(); ++y)
              for (int x = 0; x < src->width(); x += 29) {
                const int n = std::min(29, src->width() - x);
                if (cmyka)
                  pieces.getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(out->at(x, y)), x, y, n);
                else
                  pieces.getRGBAPixel(reinterpret_cast<RGBAPixel*>(out->at(x, y)), x, y, n);
              }
            pieces.postEndExecThread();
            pieces.postEndMainThread();
            check(*out, "in pieces");
          }
    }
}

namespace {

// Non-negative kernels of the blurs, narrow and wide (more taps than the
// narrow gains can weigh).
std::vector<Kernel> blurKernels() {
  const KernelFunction box = [](double o) { return std::abs(o) <= 1.5 ? 1.0 : 0.0; };
  auto gauss = [](double sd) { return [sd](double o) { return gaussian::kernelAt(o, sd, 72); }; };
  return {
      {"base 3 x 3 box", 0, nullptr, 0, nullptr},
      {"gauss 1", double(gaussian::kernelWidth(1, 72)), gauss(1), double(gaussian::kernelWidth(1, 72)), gauss(1)},
      {"gauss 2.5 x 0.6", double(gaussian::kernelWidth(2.5, 72)), gauss(2.5), double(gaussian::kernelWidth(0.6, 72)),
       gauss(0.6)},
      {"even box 4 x 4", 4, box, 4, box},
      {"lopsided 2 x 6", 2.4, [](double o) { return o < 0 ? 1.0 : 3.0; }, 6, [](double o) { return 6.0 + o; }},
      {"binomial 5 x 5", 5, [](double o) { return std::array{1.0, 4.0, 6.0, 4.0, 1.0}[size_t(o + 2)]; }, 5, nullptr},
      {"wide flat 1101 x 3", 1101, [](double) { return 1.0; }, 3, box},
  };
}

}  // namespace

TEST(SeparableConvolution, FlatAreasStayExactlyFlat) {
  // Any colour under any alpha: every blur leaves an area of it as it was,
  // where the edge rule continues the area (nearest, tiled) and, with clear
  // surroundings, wherever the whole window lies inside.
  std::mt19937 rng(41);
  for (bool cmyka : {false, true}) {
    const int n = cmyka ? 5 : 4;
    for (int round = 0; round < 6; ++round) {
      Px colour{};
      for (int c = 0; c < n - 1; ++c) colour[size_t(c)] = int(rng() % 256);
      colour[size_t(n - 1)] = std::array{1, 128, 160, 200, 254, 255}[size_t(round)];
      auto flat = std::make_shared<RowImage>(23, 19, cmyka);
      for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 23; ++x) flat->set(x, y, colour);
      for (int mode : {0, 1, 2}) {
        WrapMode wrap(mode);
        for (const Kernel& k : blurKernels()) {
          KernelAction action(k.width, k.h, k.height, k.v ? k.v : k.h);
          auto out = convolved(action, flat);
          const int kw = int(std::floor((k.width ? k.width : 3) + 0.5));
          const int kh = int(std::floor((k.height ? k.height : kw) + 0.5));
          for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 23; ++x) {
              const bool inside = x - kw / 2 >= 0 && x - kw / 2 + kw <= 23 && y - kh / 2 >= 0 && y - kh / 2 + kh <= 19;
              if (mode == 0 && !inside) continue;
              ASSERT_EQ(out->pixel(x, y), colour) << k.name << (cmyka ? " CMYKA" : " RGBA") << " edge mode " << mode
                                                  << " alpha " << colour[size_t(n - 1)] << " at " << x << ", " << y;
            }
        }
      }
    }
  }
}

TEST(SeparableConvolution, WithinOneLevelOfTheDoublePrecisionMean) {
  // The alpha-weighted mean with the kernel's own values in double
  // precision: the integer weights and rounded quotients stay within one
  // level of it, colour and alpha.
  for (bool cmyka : {false, true}) {
    auto src = randomImage(61, 17, cmyka, cmyka ? 5 : 6);
    const int n = cmyka ? 5 : 4;
    for (int mode : {1, 2}) {
      WrapMode wrap(mode);
      for (const Kernel& k : blurKernels()) {
        if (k.width > 1024) continue;  // its reference costs too much here; the flat test covers it
        const KernelFunction h = k.h ? k.h : [](double o) { return std::abs(o) <= 1.5 ? 1.0 : 0.0; };
        const KernelFunction v = k.v ? k.v : h;
        const int kw = int(std::floor((k.width ? k.width : 3) + 0.5));
        const int kh = int(std::floor((k.height ? k.height : kw) + 0.5));
        KernelAction action(k.width, k.h, k.height, k.v ? k.v : k.h);
        auto out = convolved(action, src);
        double worst = 0;
        for (int y = 0; y < src->height(); ++y)
          for (int x = 0; x < src->width(); ++x) {
            double C[4] = {}, A = 0, W = 0;
            for (int j = 0; j < kh; ++j)
              for (int i = 0; i < kw; ++i) {
                const Px p = sourcePixel(*src, x + i - kw / 2, y + j - kh / 2, mode);
                const double w = h(i - kw / 2) * v(j - kh / 2), a = p[size_t(n - 1)];
                for (int c = 0; c < n - 1; ++c) C[c] += w * a * p[size_t(c)];
                A += w * a;
                W += w;
              }
            const Px got = out->pixel(x, y);
            worst = std::max(worst, std::abs(got[size_t(n - 1)] - A / W));
            if (A > 0)
              for (int c = 0; c < n - 1; ++c) worst = std::max(worst, std::abs(got[size_t(c)] - C[c] / A));
          }
        EXPECT_LE(worst, 1.0) << k.name << (cmyka ? " CMYKA" : " RGBA") << " edge mode " << mode;
      }
    }
  }
}
