#pragma once
// The array of layer-tree objects behind the "LayerGroupType" pasteboard data
// and ".ovlayer" entry files: layers and layer groups that hold nothing else.
#include "document/objects/TreeObjectArray.h"

class Layer;
class LayerGroup;
using LayerArray = TreeObjectArray<Layer, LayerGroup>;
extern template class TreeObjectArray<Layer, LayerGroup>;
