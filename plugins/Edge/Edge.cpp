#include "Edge.h"

#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Edge, BundleMain)

std::vector<std::string> Edge::bundleClassRootNames() const {
  // Plain action roots; the menu orders them by display name, not by this list.
  return {"Convolution", "Dilation", "Erosion", "Sharp", "Abdou", "Extremum", "GaussianSharp", "Prewitt", "Sobel", "Span"};
}
