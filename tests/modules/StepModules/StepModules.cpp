/*
 * Supplies seven module classes that differ only in their number, so that tests can load several
 * modules and tell them apart by root name: StepModule<3> answers Step3.
 */
#include "engine/modules/BundleMain.h"
#include "platform/ClassRegistry.h"

template <int N>
class StepModule : public BundleMain {
 public:
  std::vector<std::string> bundleClassRootNames() const override { return {"Step" + std::to_string(N)}; }
};

using StepModule1 = StepModule<1>;
using StepModule2 = StepModule<2>;
using StepModule3 = StepModule<3>;
using StepModule4 = StepModule<4>;
using StepModule5 = StepModule<5>;
using StepModule6 = StepModule<6>;
using StepModule7 = StepModule<7>;
// The aliases give the macro plain names; StepModule3 is what a test names as principal class.
OV_REGISTER_CLASS(StepModule1, BundleMain)
OV_REGISTER_CLASS(StepModule2, BundleMain)
OV_REGISTER_CLASS(StepModule3, BundleMain)
OV_REGISTER_CLASS(StepModule4, BundleMain)
OV_REGISTER_CLASS(StepModule5, BundleMain)
OV_REGISTER_CLASS(StepModule6, BundleMain)
OV_REGISTER_CLASS(StepModule7, BundleMain)

// Registered, but not as a module's principal class.
class NotAPrincipal {};
OV_REGISTER_CLASS(NotAPrincipal)
