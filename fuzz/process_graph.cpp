// The compound action's graph, read from parameter-file text: the checks
// that keep its run finite, and the run's list of steps built from a graph
// that passed them. A graph that passes must give a list whose inputs are
// the source or steps of the list, and a final step that is in it or none.
//
// ORVELLA_WRITE_SEEDS=<folder> makes the target write its seeds there and
// exit (that is how fuzz/seeds/process_graph/ was made).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Process/ActionData+Process.h"
#include "Process/ProcessGraphCheck.h"
#include "engine/core/ActionData.h"
#include "support/FuzzSeeds.h"
#include "support/ProcessGraphData.h"

namespace {

using processgraph::Step;

std::string graph(const std::vector<Step>& steps, int finalTag) {
  return processgraph::graphData(steps, finalTag)->description();
}

void writeSeeds(const std::string& dir) {
  auto seed = [&](const char* name, const std::string& text) {
    writeSeedFile(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
  };
  const auto gamma = [] { return processgraph::stepData("Gamma", {{"Gamma", "1.5"}}); };
  seed("chain", graph({{1005, gamma()}, {1004, gamma(), 1005}, {1003, gamma(), 1004}}, 1003));
  seed("diamond", graph({{2005, gamma()}, {1004, gamma(), 2005}, {3004, gamma(), 2005}, {2003, gamma(), 1004, 3004}}, 2003));
  seed("cycle", graph({{1005, gamma(), 1004}, {1004, gamma(), 1005}}, 1004));
  seed("empty", graph({}, process::kNoCell));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  writeSeedsIfAsked(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  auto data = ActionData::engineDataFromDescription(text);
  if (!data) return 0;
  if (process::checkGraphShape(*data) != process::GraphFault::none) return 0;
  const auto steps = process::actionDatas(*data);
  const int count = int(steps.size());
  for (const auto& step : steps) {
    for (int input : {process::mainSourceIndex(*step), process::secondarySourceIndex(*step)})
      if (input != process::kSourceTag && (input < 0 || input >= count)) std::abort();
  }
  const int final = process::finalActionDataIndex(*data);
  if (final != process::kNotFound && (final < 0 || final >= count)) std::abort();
  return 0;
}
