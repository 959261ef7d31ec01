/*
 * Takes the active marquees from the context, else from its view controller, else from the root
 * group.
 */
#include "document/MarqueeQuery.h"

#include "document/Context.h"
#include "document/MarqueeGroup.h"

GroupObjectList shownMarquees(Context& context, const MarqueeGroup& root) {
  // Even an empty answer is final; root is then not consulted.
  if (const auto* query = dynamic_cast<const MarqueeQuery*>(&context)) return query->activeMarquees();
  if (DocumentQuery* view = context.viewController())
    if (const auto* query = dynamic_cast<const MarqueeQuery*>(view)) return query->activeMarquees();
  return root.deepActiveLayers();
}
