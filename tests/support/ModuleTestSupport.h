#pragma once
// Loading built modules (the application's, from plugins/, and the
// test-only ones), the test modules of the engine tests and small helpers
// around them.
#include "engine/modules/BundleInfo.h"
#include "engine/modules/BundleManager.h"
#include "support/TestSupport.h"

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

// The folder where the build lays out the application's modules, and their
// names (the build-time list of plug-ins).
std::string builtModulesDir();
std::vector<std::string> builtModuleNames();
// The shared manager, which the panels' lookups (display names, string
// tables) ask, with every module of the folder identified and registered
// as the application does at start-up; once per folder.
BundleManager& sharedManagerWithModulesIn(const std::string& folder);
inline BundleManager& sharedManagerWithBuiltModules() { return sharedManagerWithModulesIn(builtModulesDir()); }
// Loads the built module <name>.ovmodule by itself, once (its static
// registration makes its classes known); false when it did not load.
bool loadBuiltModule(const std::string& name);
// The loaded module whose principal class is named so; null when none.
const BundleInfo* moduleWithPrincipal(const BundleManager& manager, const std::string& principal);

}  // namespace testsupport

namespace moduletest {

namespace fs = std::filesystem;

inline std::string panelModulesDir() { return testsupport::testModulesDir() + "/panels"; }
inline std::string stepModulesLibrary() {
  return testsupport::testModulesDir() + "/steps/StepModules.ovmodule/StepModules.so";
}

inline void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A module folder <name>.ovmodule in `folder` whose library is the step
// modules' library (linked, so it is loaded once) and whose principal is
// `principal`; without Info.plist or library when asked.
inline fs::path makeStepModule(const fs::path& folder, const std::string& name, const std::string& principal,
                               bool withInfo = true, bool withLibrary = true) {
  const fs::path module = folder / (name + ".ovmodule");
  fs::create_directories(module / "Resources");
  if (withInfo)
    writeText(module / "Info.plist",
              "{ NSExecutable = StepModules; NSPrincipalClass = \"" + principal + "\"; }\n");
  if (withLibrary) fs::create_symlink(stepModulesLibrary(), module / "StepModules.so");
  return module;
}

// The panel test module, loaded once into the shared manager.
inline BundleManager& sharedManagerWithPanelModule() { return testsupport::sharedManagerWithModulesIn(panelModulesDir()); }

// The colour of an image's first pixel and its size: enough to tell the
// test images apart.
inline std::string looks(const QImage& image) {
  if (image.isNull()) return "null";
  return image.pixelColor(0, 0).name().toStdString() + " " + std::to_string(image.width()) + "x" +
         std::to_string(image.height());
}

}  // namespace moduletest
