/*
 * Carries an action through one run: parameters in, buffers up, buffers down, plus the pixel areas
 * it may work in. The order matters: initWithEngineData clears the wiring, so the setters come
 * after it; preLaunchMainThread then copies size and colour mode from the source, and
 * preLaunchExecThread sizes the row buffers from those copies and decides which path the rows
 * take. Pixel requests go straight to the source, so an action that overrides none of them yields
 * its input unchanged.
 */
#include "engine/core/Action.h"

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/masks/Mask.h"
#include "engine/core/ActionData.h"
#include "kit/HVMaths.h"
#include "raster/OBitmap.h"

#include <algorithm>
#include <cmath>

void Action::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  source.reset();
  ground.reset();
  destination.reset();
  mask.reset();
  wantsRow = brushMode = ignoreMask = false;
  // Without data the five settings keep the values they had, which on a new instance are the
  // member defaults. An intensity of 0.5 becomes 128.
  if (data) {
    // Past 256 × 256 every selected byte already keeps the action's pixel;
    // the clamp keeps mask byte × intensity inside an int.
    intensity = static_cast<int>(std::clamp(HVRound(data->intensity() * 256.0), -65536.0, 65536.0));
    compositing = data->compositingTag();
    filtering = data->filteringTag();
    boundsType = data->boundsTypeTag();
  }
  // Cyan, magenta and yellow are served by the red, green and blue filters.
  if (filtering >= 3 && filtering <= 5) filtering -= 3;
  aTime = cTime = fTime = iTime = mTime = oTime = rTime = wTime = 0;
  timeCount = 0;
}

// Needs setSource first. The cached size also stands in for the layer's in getLayerBounds.
void Action::preLaunchMainThread() {
  if (!source) return;
  pixelsWide = source->width();
  pixelsHigh = source->height();
  isCMYKA_ = source->isCMYKA();
}

void Action::preLaunchExecThread() {
  if (mask) mask->setUpMask();
  const size_t w = static_cast<size_t>(std::max(pixelsWide, 0));
  // Five bytes a pixel suit CMYKA, and the RGBA pointers below view the same bytes, so only one of
  // the two views is meaningful in a run.
  rowData.assign(w * 5, 0);
  srcData.assign(w * 5, 0);
  mskData.assign(w, 0);
  rowRGBA = reinterpret_cast<RGBAPixel*>(rowData.data());
  rowCMYKA = reinterpret_cast<CMYKAPixel*>(rowData.data());
  srcRGBA = reinterpret_cast<RGBAPixel*>(srcData.data());
  srcCMYKA = reinterpret_cast<CMYKAPixel*>(srcData.data());
  msk = mskData.data();
  chooseKernels();
  // Only the blend itself remains: a fully selected row keeps the result.
  keepsSelectedRows_ = fastPathsAllowed_ && intensity >= 256 && !rgbaCompositor_ && !rgbaFilter_;
  rgb8Layout_ = RGB8Layout::None;
  rgb8Source_.reset();
  if (keepsSelectedRows_ && !isCMYKA_ && source && destination) {
    const RGB8Layout layout = destination->rgb8Layout();
    // The action is asked last, only once both bitmaps are known to share a layout.
    if (layout != RGB8Layout::None && source->rgb8Layout() == layout && acceptsRGB8Layout(layout)) {
      rgb8Layout_ = layout;
      rgb8Source_ = source;
    }
  }
}

void Action::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  if (source) source->getRGBAPixel(pixels, x, y, count);
}

void Action::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  if (source) source->getCMYKAPixel(pixels, x, y, count);
}

void Action::getRGB8Pixel(RGB8Pixel* pixels, int x, int y, int count) {
  if (rgb8Source_) rgb8Source_->getRGB8Pixel(pixels, x, y, count);
}

void Action::brushDownAt(float, float) {}

void Action::postEndExecThread() {
  // Swapping with an empty vector gives the memory back, which clear() would not do; the pointers
  // into the buffers are nulled below for that reason.
  std::vector<unsigned char>().swap(rowData);
  std::vector<unsigned char>().swap(srcData);
  std::vector<unsigned char>().swap(mskData);
  rgb8Source_.reset();
  rgb8Layout_ = RGB8Layout::None;
  rowRGBA = srcRGBA = nullptr;
  rowCMYKA = srcCMYKA = nullptr;
  msk = nullptr;
}

void Action::postEndMainThread() {}

double Action::dpi() { return source ? source->dpi() : 0; }
int Action::width() { return source ? source->width() : 0; }
int Action::height() { return source ? source->height() : 0; }
bool Action::isCMYKA() { return source && source->isCMYKA(); }

// Types 0 and 1 are "Document" and "Layer"; any other value falls to the marquee, in line with the
// default tag 2.
void Action::getBounds(int* minX, int* minY, int* maxX, int* maxY) {
  if (boundsType == 1)
    getLayerBounds(minX, minY, maxX, maxY);
  else if (boundsType == 0)
    getDocumentBounds(minX, minY, maxX, maxY);
  else
    getMarqueeBounds(minX, minY, maxX, maxY);
}

// The maxima are inclusive, so a width of 100 gives 0 to 99 and an empty layer gives a maximum of
// -1.
void Action::getLayerBounds(int* minX, int* minY, int* maxX, int* maxY) {
  int w = pixelsWide, h = pixelsHigh;
  if (layer && layer->bitmap()) {
    w = layer->bitmap()->width();
    h = layer->bitmap()->height();
  }
  *minX = 0;
  *minY = 0;
  *maxX = w - 1;
  *maxY = h - 1;
}

void Action::getMarqueeBounds(int* minX, int* minY, int* maxX, int* maxY) {
  if (!mask) return getDocumentBounds(minX, minY, maxX, maxY);
  *minX = mask->minX();
  *minY = mask->minY();
  *maxX = mask->maxX();
  *maxY = mask->maxY();
  // With no selection the engine passes a mask over the whole layer. A full mask matching the
  // layer's bounds is therefore read as no restriction and widened to the document.
  if (mask->isFullMask()) {
    int x0, y0, x1, y1;
    getLayerBounds(&x0, &y0, &x1, &y1);
    if (*minX == x0 && *minY == y0 && *maxX == x1 && *maxY == y1) getDocumentBounds(minX, minY, maxX, maxY);
  }
}

void Action::getDocumentBounds(int* minX, int* minY, int* maxX, int* maxY) {
  int x0, y0, x1, y1;
  getLayerBounds(&x0, &y0, &x1, &y1);
  *minX = x0;
  *minY = y0;
  *maxX = x1;
  *maxY = y1;
  // Without a document to measure against, the layer's own bounds already written stand.
  if (!layer || !layer->document()) return;
  const QRectF l = layer->boundingBox();
  const QRectF d = layer->document()->layerBoundingBox();
  // A layer without extent in document space has no scale: keep its own bounds.
  if (!(l.width() > 0) || !(l.height() > 0)) return;
  // Layer pixels per document unit. A layer 100 pixels wide, at x 10 and 50 units wide in a
  // document box from 0 to 100, has scale 2: minX is 0 - 10 × 2 = -20 and maxX is 99 + 40 × 2 =
  // 179. Floor and ceil round outwards, so no partly covered pixel is lost.
  const double sx = (x1 - x0 + 1) / l.width();
  const double sy = (y1 - y0 + 1) / l.height();
  *minX = static_cast<int>(std::floor(x0 - (l.x() - d.x()) * sx));
  *minY = static_cast<int>(std::floor(y0 - (l.y() - d.y()) * sy));
  *maxX = static_cast<int>(std::ceil(x1 + ((d.x() + d.width()) - (l.x() + l.width())) * sx));
  *maxY = static_cast<int>(std::ceil(y1 + ((d.y() + d.height()) - (l.y() + l.height())) * sy));
}

// Widened before multiplying, since a large layer's pixel count can exceed an int.
double Action::progressWeight() const { return static_cast<double>(pixelsWide) * pixelsHigh; }

// Replaces the ground too, so a separate ground has to be set after the source.
void Action::setSource(std::shared_ptr<PixelSource> s) {
  source = s;
  ground = std::move(s);
}
void Action::setGround(std::shared_ptr<PixelSource> g) { ground = std::move(g); }
void Action::setDestination(std::shared_ptr<PixelDestination> d) { destination = std::move(d); }
void Action::setMask(std::shared_ptr<Mask> m) { mask = std::move(m); }
void Action::setLayer(std::shared_ptr<Layer> l) { layer = std::move(l); }
