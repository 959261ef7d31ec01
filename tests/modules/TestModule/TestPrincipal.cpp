/*
 * Registers a class by name, whose fixed greeting shows that the module was loaded.
 */
#include "modules/TestModule/TestModuleKind.h"
#include "platform/ClassRegistry.h"

class TestPrincipal : public TestModuleKind {
 public:
  std::string greeting() const override { return "hello from the module"; }
};

OV_REGISTER_CLASS(TestPrincipal, TestModuleKind)
