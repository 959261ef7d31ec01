// Action-set folders ("omx3") and their shelf files, as a window opens
// them: the tree of folders and parameter files, the shelf's rows, divider,
// selection and boxes. An input is the texts of the files below, separated
// by NUL bytes; a text left out (fewer separators) is a file that is
// missing. The names are fixed, so only the contents come from the input.
// The window (one, reading the set again for each input) must hold sound
// entries: a tree whose children know their
// folder, and every box of the shelf holding entries of the set only.
//
// The set lives in a folder in memory (/dev/shm where there is one).
//
// ORVELLA_WRITE_SEEDS=<folder> makes the target write its seeds there and
// exit (that is how fuzz/seeds/action_set/ was made).
#include <QApplication>
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "actionmanager/ActionManager.h"
#include "actionmanager/ActionShelf.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/ObjMgrDirectory.h"
#include "actionmanager/ObjMgrEntry.h"
#include "support/FuzzSeeds.h"

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {".shelf", "Blur.ovaction", "Tools/Sharpen.ovaction", "Tools/Deep/Noise.ovengine",
                              "Tools/.shelf"};

std::string& set() {
  static std::string s;
  return s;
}

void writeSeeds(const std::string& dir) {
  const std::string shelf =
      "{ HistoryWidth = 80; OAMFrame = \"10 10 400 300 0 0 1920 1080 \"; Selection = (\"/Blur\", \"/Tools/Sharpen\");"
      " ShelfInfo = { 0 = (\"/Blur\"); 3 = (\"/Tools/Sharpen\", \"/Tools/Deep\"); 7 = (\"/Nothing\"); };"
      " VisibleRows = 2; }";
  const std::string action = "{ ActionTitle = Blur; ModuleName = Smooth; Radius = 2.0; }";
  const std::string engine = "{ EngineName = NoiseEngine; Amount = 0.5; }";
  const std::string whole = shelf + '\0' + action + '\0' + action + '\0' + engine;
  writeSeedFile(dir, "set", std::vector<uint8_t>(whole.begin(), whole.end()));
  const std::string bare = std::string("{ }") + '\0' + "{ }";
  writeSeedFile(dir, "bare", std::vector<uint8_t>(bare.begin(), bare.end()));
}

void check(ActionManager& manager, const std::shared_ptr<ObjMgrEntry>& entry, int depth) {
  if (depth > 64 || !manager.tree().contains(entry.get())) std::abort();  // the fixed names nest three deep
  if (auto folder = std::dynamic_pointer_cast<ObjMgrDirectory>(entry))
    for (const auto& child : folder->entries()) {
      if (child->root().get() != folder.get()) std::abort();
      check(manager, child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  writeSeedsIfAsked(writeSeeds);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(*argc, *argv);
  const std::string base = fs::is_directory("/dev/shm") ? "/dev/shm/action_set.XXXXXX" : "/tmp/action_set.XXXXXX";
  std::vector<char> name(base.begin(), base.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) std::abort();
  set() = std::string(name.data()) + "/Fuzz.omx3";
  fs::create_directories(set() + "/Tools/Deep");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (const char* file : kFiles) {
    const fs::path path = fs::path(set()) / file;
    if (start > input.size()) {
      std::error_code ignored;
      fs::remove(path, ignored);
      continue;
    }
    const size_t end = std::min(input.find('\0', start), input.size());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input.substr(start, end - start);
    start = end + 1;
  }
  // One window for every input, as a window reads its set again: making a
  // window for each would cost more than the reading.
  static ActionManager* manager = ActionManager::managerWithActionsInPath(set());
  if (!manager) std::abort();
  manager->tree().loadTree();
  manager->tree().recFetchObjectEntry(manager->tree().rootEntry().get());
  ActionManager::reloadAllBrowsers();
  manager->loadShelf();
  const std::shared_ptr<ObjMgrEntry> root = manager->entryNamed("/");
  if (root) check(*manager, root, 0);
  if (ActionShelf* shelf = manager->window()->findChild<ActionShelf*>())
    for (const auto& [box, entries] : shelf->table()) {
      if (box < 0 || entries.empty()) std::abort();
      for (const auto& entry : entries)
        if (!manager->tree().contains(entry.get())) std::abort();
    }
  manager->selectedEngineData();
  return 0;
}
