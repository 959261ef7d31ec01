/*
 * Instantiates the selection array once, for the header's extern declaration, and registers it for
 * archiving.
 */
#include "document/selections/MarqueeArray.h"

#include "document/objects/TreeObjectArray+Definitions.h"
#include "document/selections/Marquee.h"
#include "document/selections/MarqueeGroup.h"

template class TreeObjectArray<Marquee, MarqueeGroup>;

OV_REGISTER_ARCHIVABLE(MarqueeArray, 0)
