#pragma once
// Shared by the action-manager tests: the modules they run (the Edge module
// and the panel test module, loaded once into the shared module manager),
// small set folders on disk and entries made in memory.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionManager.h"
#include "actionmanager/EngineInspector.h"
#include "actionmanager/ObjMgrDirectory.h"
#include "engine/core/ActionData.h"
#include "engine/modules/BundleManager.h"
#include "support/ModuleTestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationQueue.h"
#include "support/TestSupport.h"

#include <QEventLoop>
#include <QTimer>

namespace amtest {

namespace fs = std::filesystem;

inline BundleManager& modules() {
  static bool loaded = [] {
    BundleManager::sharedInstance().identifyBundlesIn({ORVELLA_MODULES_DIR, moduletest::panelModulesDir()});
    BundleManager::sharedInstance().registerBundles();
    return true;
  }();
  (void)loaded;
  return BundleManager::sharedInstance();
}

// The inspectors a test opened (an entry shown, a history item, a new
// action) are stopped and closed, so that the next test starts with none.
inline void closeInspectors() {
  for (auto* inspector : std::vector<EngineInspector*>(EngineInspector::busyInspectors())) inspector->abort();
}

inline void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

inline std::string readText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A parameter file of the module's defaults, titled `title`.
inline void writeAction(const fs::path& path, const std::string& root, const std::string& title) {
  modules();
  auto data = ActionData::engineDataForRootName(root);
  data->setTitle(title);
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(data->writeEngineDataToFile(path.string()));
}

inline std::shared_ptr<ObjMgrDirectory> folderNamed(const std::string& name) {
  ActionManager::initialize();
  auto folder = std::make_shared<ObjMgrDirectory>();
  folder->setName(name);
  return folder;
}

template <class Kind = ObjMgrEntry>
std::shared_ptr<Kind> entryNamed(const std::string& name) {
  auto entry = std::make_shared<Kind>();
  entry->setName(name);
  return entry;
}

// Every file below the folder, relative, with its bytes: a snapshot that
// shows whether anything on disk changed.
inline std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(folder))
    files[fs::relative(item.path(), folder).string()] = item.is_regular_file() ? readText(item.path()) : "<dir>";
  return files;
}

// Runs the event loop until it has been idle once (an idle notification of
// our own, queued after the ones before it), or 5 s.
inline bool runUntilIdle() {
  QEventLoop loop;
  bool idle = false;
  int marker = 0;
  NotificationCenter::defaultCenter().addObserver(&marker, "_idle_", nullptr, [&](const Notification&) {
    idle = true;
    loop.quit();
  });
  NotificationQueue::defaultQueue().enqueueNotification({"_idle_", &marker, {}}, NotificationQueue::PostWhenIdle,
                                                        NotificationQueue::NoCoalescing);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  NotificationCenter::defaultCenter().removeObserver(&marker);
  return idle;
}

}  // namespace amtest
