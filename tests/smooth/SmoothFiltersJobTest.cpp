// The median and the repair filters applied from their default data as one
// undoable job of an open document.
#include "support/FilterJobCheck.h"
#include "support/ModuleTestSupport.h"

namespace {

using Root = std::pair<const char*, const char*>;

class SmoothFiltersJob : public filtertest::FilterJob, public ::testing::WithParamInterface<Root> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::moduleWithPrincipal(testsupport::sharedManagerWithBuiltModules(), "Smooth"));
    FilterJob::SetUp();
  }
};

TEST_P(SmoothFiltersJob, RunsFromItsDefaultsAsOneUndoStep) { checkRoot(GetParam().first, GetParam().second); }

INSTANTIATE_TEST_SUITE_P(Smooth, SmoothFiltersJob,
                         ::testing::Values(Root{"Median", "Median"}, Root{"AntiBanding", "Anti-Banding"},
                                           Root{"Dedither", "Dedither"}, Root{"Deinterlace", "Deinterlace"}));

}  // namespace
