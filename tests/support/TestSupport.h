#pragma once
// Small helpers shared by the test areas.
#include <string>

namespace testsupport {

// A fresh empty folder under the process's temporary home, removed at exit.
std::string makeTempDir(const std::string& prefix = "t");

// The folder where the build lays out the test-only modules.
std::string testModulesDir();

}  // namespace testsupport
