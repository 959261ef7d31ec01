/*
 * Instantiates the array template for layer trees and registers LayerArray for archiving.
 */
#include "document/LayerArray.h"

#include "document/Layer.h"
#include "document/LayerGroup.h"
#include "document/TreeObjectArray+Definitions.h"

template class TreeObjectArray<Layer, LayerGroup>;

OV_REGISTER_ARCHIVABLE(LayerArray, 0)
