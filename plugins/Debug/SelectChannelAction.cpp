/*
 * Flattens the colours of each pixel in place to one extreme of its own channels, chosen once when
 * the data is read; null data means the darkest.
 */
#include "SelectChannelAction.h"

#include <algorithm>

#include "DebugParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(SelectChannelAction, Action)

void SelectChannelAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  Action::initWithEngineData(data);
  maximum_ = data && data->boolForKey(selectchannel::maximumKey);
  wantsRow = true;
}

void SelectChannelAction::getRGBAPixel(RGBAPixel* pixels, int, int, int count) {
  for (int i = 0; i < count; ++i) {
    RGBAPixel& p = pixels[i];
    // The lists copy the channels before the writes: (10, 200, 90) becomes 200 or 10 throughout.
    p.r = p.g = p.b = maximum_ ? std::max({p.r, p.g, p.b}) : std::min({p.r, p.g, p.b});
  }
}

void SelectChannelAction::getCMYKAPixel(CMYKAPixel* pixels, int, int, int count) {
  for (int i = 0; i < count; ++i) {
    // C 40, M 90, Y 60, K 20 give 20 for brightest, 90 for darkest.
    CMYKAPixel& p = pixels[i];
    // Brightest means least ink; black takes part in that minimum.
    p.c = p.m = p.y = maximum_ ? std::min({p.c, p.m, p.y, p.k}) : std::max({p.c, p.m, p.y});
  }
}
