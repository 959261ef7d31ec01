#pragma once
// Running a Texture action by hand: made from data, wired to a row image,
// a layer and a mask as the engine wires it, prepared, then asked for the
// raw generated pixels of every row (before any compositing).
#include <cmath>
#include <memory>
#include <string>

#include "document/layers/Layer.h"
#include "document/masks/Mask.h"
#include "engine/ActionFixtures.h"
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"

namespace texturetest {

using Image = action_fixtures::RowImage;

// A row image at a resolution of its own.
using DpiImage = action_fixtures::RowImage;

// New data with the panel's defaults, as the action manager makes it.
inline std::shared_ptr<ActionData> dataFor(const std::string& root) {
  auto data = ActionData::engineDataForRootName(root);
  data->interface()->modifyDataToReflectDefaults(*data);
  return data;
}

template <class A>
struct Run {
  std::shared_ptr<A> action;
  std::shared_ptr<Image> out;
};

// The action of the data over the source; the layer and mask may be null.
template <class A>
Run<A> generate(const std::shared_ptr<ActionData>& data, const std::shared_ptr<Image>& source,
                std::shared_ptr<Layer> layer = nullptr, std::shared_ptr<Mask> mask = nullptr) {
  Run<A> run;
  run.action = std::static_pointer_cast<A>(ClassRegistry::shared().create<Action>(*data->module() + "Action"));
  if (!run.action) return run;
  run.out = std::make_shared<Image>(source->width(), source->height(), source->isCMYKA());
  run.action->initWithEngineData(data);
  run.action->setSource(source);
  run.action->setDestination(run.out);
  if (layer) run.action->setLayer(layer);
  if (mask) run.action->setMask(mask);
  run.action->preLaunchMainThread();
  run.action->preLaunchExecThread();
  for (int y = 0; y < source->height(); ++y) {
    if (source->isCMYKA())
      run.action->getCMYKAPixel(reinterpret_cast<CMYKAPixel*>(run.out->at(0, y)), 0, y, source->width());
    else
      run.action->getRGBAPixel(reinterpret_cast<RGBAPixel*>(run.out->at(0, y)), 0, y, source->width());
  }
  run.action->postEndExecThread();
  run.action->postEndMainThread();
  return run;
}

// The grey of a black-to-white palette's entry e of n entries.
inline int greyOfEntry(double e, int n) { return int(std::floor(255.0 * e / (n - 1) + 0.5)); }

}  // namespace texturetest
