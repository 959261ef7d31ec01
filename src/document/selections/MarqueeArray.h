#pragma once
// The array of selection-tree objects behind the "SelGroupType" pasteboard
// data and ".ovmarquee" entry files: selections and selection groups that
// hold nothing else.
#include "document/objects/TreeObjectArray.h"

class Marquee;
class MarqueeGroup;
using MarqueeArray = TreeObjectArray<Marquee, MarqueeGroup>;
extern template class TreeObjectArray<Marquee, MarqueeGroup>;
