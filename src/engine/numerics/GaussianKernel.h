#pragma once
// The Gaussian kernel the blurring and sharpening filters share, with σ in
// points (1/72 inch) and offsets in pixels at a resolution: the kernel
// covers the central 95 % of the Gaussian. A deviation of 0 is the
// identity (one tap of weight 1); a negative one acts as its magnitude.

namespace gaussian {

// The width, in the unit of σ, of the central part of a normal
// distribution of the variance that holds 95 % of its weight (≈ 3.92 σ).
double filterSizeForVariance(double variance);

// The number of taps at the resolution: the size in pixels, rounded up,
// odd.
int kernelWidth(double sd, double dpi);

// The weight at an offset in pixels.
double kernelAt(double offset, double sd, double dpi);

// The five-tap binomial kernel: 1, 4, 6, 4, 1 sixteenths at −2 … 2.
double fiveTapAt(double offset);

}  // namespace gaussian
