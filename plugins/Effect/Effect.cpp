/*
 * Registers the module's main class and names its single root, Diffusion.
 */
#include "Effect.h"

#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(Effect, BundleMain)

std::vector<std::string> Effect::bundleClassRootNames() const { return {"Diffusion"}; }
