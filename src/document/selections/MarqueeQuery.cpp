/*
 * Finds the selections to show by asking the context itself first, then its view controller, and
 * otherwise takes the active ones of the root.
 */
#include "document/selections/MarqueeQuery.h"

#include "document/documents/Context.h"
#include "document/selections/MarqueeGroup.h"

GroupObjectList shownMarquees(Context& context, const MarqueeGroup& root) {
  if (const auto* query = dynamic_cast<const MarqueeQuery*>(&context)) return query->activeMarquees();
  if (DocumentQuery* view = context.viewController())
    if (const auto* query = dynamic_cast<const MarqueeQuery*>(view)) return query->activeMarquees();
  return root.deepActiveLayers();
}
