/*
 * Instantiates the layer tree's array template once and registers it for archiving.
 */
#include "document/layers/LayerArray.h"

#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/TreeObjectArray+Definitions.h"

template class TreeObjectArray<Layer, LayerGroup>;

OV_REGISTER_ARCHIVABLE(LayerArray, 0)
