/*
 * Instantiates the array template for marquee trees and registers MarqueeArray for archiving.
 */
#include "document/MarqueeArray.h"

#include "document/Marquee.h"
#include "document/MarqueeGroup.h"
#include "document/TreeObjectArray+Definitions.h"

template class TreeObjectArray<Marquee, MarqueeGroup>;

OV_REGISTER_ARCHIVABLE(MarqueeArray, 0)
