/*
 * Chooses the span function that shows a bitmap's alpha along an affine walk, from a table built
 * at compile time with one affineGeneric instance for each entry of kHVMaskFunctions, in
 * HVMaskFormat order.
 */
#include "raster/HVBitmapAffineFunctions.h"
#include "raster/HVBitmapPixelFunctions.h"

namespace {

template <size_t... I>
constexpr auto makeGenericMembers(std::index_sequence<I...>) {
  return std::array<HVAffineSpanFunction, sizeof...(I)>{&affineGeneric<kHVMaskFunctions[I]>...};
}
constexpr auto kGeneric = makeGenericMembers(std::make_index_sequence<std::size(kHVMaskFunctions)>());

}  // namespace

// Every layout shows its alpha through its per-pixel mask function.
HVAffineSpanFunction affineMaskFunction(HVBitmap& bitmap) {
  if (!bitmap.initialized()) bitmap.setupBitmap();
  return kGeneric[static_cast<size_t>(HVMaskFormatOf(bitmap))];
}
