#pragma once
// Compound actions for the tests: the "Process" data of a few steps
// (ProcessGraphData.h), and a step run by hand over row images (its result composited over its ground
// with its own mode, without a selection), which is what the graph must
// reproduce step by step. Needs the Process module loaded.
#include "engine/ActionFixtures.h"
#include "support/ProcessGraphData.h"

namespace processgraph {

using action_fixtures::RowImage;

// The step's output over the whole image, as a reader of the step sees it:
// its rows composited over the ground (the source when there is none).
using action_fixtures::runAction;

}  // namespace processgraph
