/*
 * Registers the diffusion panel and its nib, and answers the one static table of the diffusion
 * namespace.
 */
#include "DiffusionInterface.h"

#include "DiffusionParameters.h"
#include "engine/modules/InterfaceNibs.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(DiffusionInterface, Interface)

const ParameterTable& DiffusionInterface::parameters() const { return diffusion::parameters(); }

OV_REGISTER_NIB("Diffusion.nib", buildParameterRowsNib)
