/*
 * Tones pixels by table lookup. The six stored values become factors at initialization,
 * preLaunchExecThread builds one table per channel from them, and the pixel methods then only
 * compute a grey level and look up. The tables must therefore exist before the first row is
 * processed.
 */
#include "ToneAction.h"

#include "CorrectionParameters.h"
#include "GreyDistanceTable.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "raster/PixelRow.h"

OV_REGISTER_CLASS(ToneAction, Action)

using namespace tone;

void ToneAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  wantsRow = true;
  if (!data) return;
  red = distanceFactor(data->doubleForKey(redKey));
  yellow = distanceFactor(data->doubleForKey(yellowKey));
  green = distanceFactor(data->doubleForKey(greenKey));
  cyan = distanceFactor(data->doubleForKey(cyanKey));
  blue = distanceFactor(data->doubleForKey(blueKey));
  magenta = distanceFactor(data->doubleForKey(magentaKey));
}

void ToneAction::preLaunchExecThread() {
  Action::preLaunchExecThread();
  // The factor for values below grey comes first, the one for values above grey second.
  transferR = greyDistanceTable(cyan, red);
  transferG = greyDistanceTable(magenta, green);
  transferB = greyDistanceTable(yellow, blue);
}

void ToneAction::getRGBAPixel(RGBAPixel* pixels, int, int, int count) {
  const uint8_t *tr = transferR.data(), *tg = transferG.data(), *tb = transferB.data();
  for (int i = 0; i < count; ++i) {
    RGBAPixel& p = pixels[i];
    // Taken before any channel is overwritten, so all three use the original grey. Grey 100 and
    // red 150 read entry 100 * 256 + 150 = 25750.
    const int g = greyLevel(p.r, p.g, p.b) * 256;
    p.r = tr[g + p.r];
    p.g = tg[g + p.g];
    p.b = tb[g + p.b];
  }
}

void ToneAction::getCMYKAPixel(CMYKAPixel* pixels, int, int, int count) {
  const uint8_t *tr = transferR.data(), *tg = transferG.data(), *tb = transferB.data();
  for (int i = 0; i < count; ++i) {
    CMYKAPixel& p = pixels[i];
    // Cyan 55 is looked up as red 200; black is neither read nor changed.
    const int r = 255 - p.c, gr = 255 - p.m, b = 255 - p.y;
    const int g = greyLevel(r, gr, b) * 256;
    p.c = uint8_t(255 - tr[g + r]);
    p.m = uint8_t(255 - tg[g + gr]);
    p.y = uint8_t(255 - tb[g + b]);
  }
}
