/*
 * Presents one action's composited output as a pixel source, forwarding each request to that
 * action.
 */
#include "ProcessActionAdapter.h"

#include "engine/core/Action.h"

// The action must not be null, as each method goes straight to it.
ProcessActionAdapter::ProcessActionAdapter(std::shared_ptr<Action> action) : action_(std::move(action)) {}

void ProcessActionAdapter::getRGBAPixel(RGBAPixel* pixels, int x, int y, int count) {
  action_->getCompositeRGBAPixel(pixels, x, y, count);
}

void ProcessActionAdapter::getCMYKAPixel(CMYKAPixel* pixels, int x, int y, int count) {
  action_->getCompositeCMYKAPixel(pixels, x, y, count);
}

// Size, resolution and colour model are asked anew on each call, not stored.
double ProcessActionAdapter::dpi() { return action_->dpi(); }
int ProcessActionAdapter::width() { return action_->width(); }
int ProcessActionAdapter::height() { return action_->height(); }
bool ProcessActionAdapter::isCMYKA() { return action_->isCMYKA(); }
