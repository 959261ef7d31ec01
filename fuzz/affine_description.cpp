// The transform's text form comes from document folders on disk: any text
// must read without a crash, and what it reads must survive a write and a
// second read.
#include "raster/HVAffineTransform.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const HVAffineTransform t(std::string_view(reinterpret_cast<const char*>(data), size));
  const HVAffineTransform again(t.description());
  double a[6], b[6];
  t.getMatrix(a);
  again.getMatrix(b);
  for (int i = 0; i < 6; ++i) {
    if (!std::isfinite(a[i]) || std::fabs(a[i] - b[i]) > 1e-10) std::abort();
  }
  return 0;
}
