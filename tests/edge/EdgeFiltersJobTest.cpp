// Every Edge filter beside the convolution applied from its default data
// as one undoable job of an open document.
#include "support/FilterJobCheck.h"
#include "support/ModuleTestSupport.h"

namespace {

using Root = std::pair<const char*, const char*>;

// Runs one test for each pair of root name and title, leaving the job itself and its undo check to
// checkRoot of the shared base.
class EdgeFiltersJob : public filtertest::FilterJob, public ::testing::WithParamInterface<Root> {
 protected:
  void SetUp() override {
    // The module is checked before the base is set up: if it did not load, the assertion returns
    // here and the test body is not run.
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Edge"));
    FilterJob::SetUp();
  }
};

TEST_P(EdgeFiltersJob, RunsFromItsDefaultsAsOneUndoStep) { checkRoot(GetParam().first, GetParam().second); }

// The title can differ from the root, as with Sharp and Sharpen, so both are given.
INSTANTIATE_TEST_SUITE_P(Edge, EdgeFiltersJob,
                         ::testing::Values(Root{"Sharp", "Sharpen"}, Root{"GaussianSharp", "Gaussian Sharpen"},
                                           Root{"Dilation", "Dilate"}, Root{"Erosion", "Erode"},
                                           Root{"Sobel", "Sobel Edges"}, Root{"Prewitt", "Prewitt Edges"},
                                           Root{"Abdou", "Abdou Edges"}, Root{"Extremum", "Extremum"},
                                           Root{"Span", "Span"}));

}  // namespace
