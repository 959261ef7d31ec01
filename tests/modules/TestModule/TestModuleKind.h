#pragma once
// The kind the test module's principal class is registered as; the tests
// make it by name once the module is loaded.
#include <string>

class TestModuleKind {
 public:
  virtual ~TestModuleKind() = default;
  virtual std::string greeting() const = 0;
};
