// Native documents read from the folder form: the property lists of a
// folder whose object files are sound. A folder that is refused must leave
// the document as it was; an accepted one must give sound trees in which no
// object file was taken twice.
//
// An input is the texts of "LayerInfo.plist", "LayerTransform.plist",
// "MarqueeInfo.plist" and "MarqueeTransform.plist", separated by NUL bytes;
// a text left out (fewer separators) is a file that is missing.
//
// ORVELLA_WRITE_SEEDS=<folder> makes the target write its seeds there and
// exit (that is how fuzz/seeds/ovdoc_folder/ was made).
#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "support/FuzzSeeds.h"
#include "support/SeedDocuments.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/selections/BezierMarquee.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/TextMarquee.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"

namespace fs = std::filesystem;

namespace {

const char* const kPlists[] = {"LayerInfo.plist", "LayerTransform.plist", "MarqueeInfo.plist",
                               "MarqueeTransform.plist"};

// Three layers in nested groups and four selections, one group of them:
// object files 1 to 3 (layers) and 4 to 7 (selections).
std::shared_ptr<Document> fixture() {
  auto doc = allocWithDedicatedZone<Document>();
  addSeedLayers(*doc);
  auto marquees = std::make_shared<MarqueeGroup>();
  marquees->addLayer(BezierMarquee::initEllipticMarqueeWithAnchor(QPointF(2, 2)));
  marquees->addLayer(BezierMarquee::initRectangularMarqueeWithAnchor(QPointF(5, 1)));
  doc->addMarquee(marquees);
  doc->addMarquee(BezierMarquee::initStarMarqueeWithAnchor(QPointF(3, 3), 0.5, 5));
  auto text = std::make_shared<TextMarquee>(QPointF(1, 1));
  text->setStringValue("A");
  doc->addMarquee(text);
  return doc;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string& folder() {
  static std::string f;
  return f;
}

void writeSeeds(const std::string& dir) {
  const std::string saved = folder() + "/../seed.ovdoc";
  if (!fixture()->archiveToFileNamed(saved, true)) std::abort();
  std::string texts[3];
  for (int i = 0; i < 3; ++i) texts[i] = slurp(fs::path(saved) / kPlists[i]);
  const std::string whole = texts[0] + '\0' + texts[1] + '\0' + texts[2];
  writeSeedFile(dir, "tree", std::vector<uint8_t>(whole.begin(), whole.end()));
  const std::string placed =
      whole + '\0' + "{ 4 = { Transform = \"Affine\\n2.0 0.0   1.0\\n0.0 2.0   1.0\\n\"; Name = x; }; }";
  writeSeedFile(dir, "selection-entries", std::vector<uint8_t>(placed.begin(), placed.end()));
  const std::string flat = "( Root, 1, 2, 3 )";
  writeSeedFile(dir, "flat", std::vector<uint8_t>(flat.begin(), flat.end()));
}

void walk(const std::shared_ptr<GroupObject>& node, int depth, std::unordered_set<const GroupObject*>& seen) {
  if (depth > 600) std::abort();  // the property-list reader refuses deeper nesting
  if (!seen.insert(node.get()).second) std::abort();
  (void)node->boundingBox();
  if (auto group = std::dynamic_pointer_cast<GroupRoot>(node)) {
    for (const auto& child : group->layers()) {
      if (child->supergroup() != group.get()) std::abort();
      walk(child, depth + 1, seen);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);  // layers and text outlines need it
  // In memory where it can be: each input rewrites the folder's lists.
  char base[] = "/dev/shm/ovdoc_folder.XXXXXX";
  char fallback[] = "/tmp/ovdoc_folder.XXXXXX";
  const char* made = fs::is_directory("/dev/shm") ? mkdtemp(base) : mkdtemp(fallback);
  if (!made) std::abort();
  folder() = std::string(made) + "/doc.ovdoc";
  if (!fixture()->archiveToFileNamed(folder(), true)) std::abort();
  for (const char* name : kPlists) fs::remove(fs::path(folder()) / name);
  writeSeedsIfAsked(writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (const char* name : kPlists) {
    const fs::path path = fs::path(folder()) / name;
    if (start > input.size()) {
      fs::remove(path);
      continue;
    }
    const size_t end = std::min(input.find('\0', start), input.size());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input.substr(start, end - start);
    start = end + 1;
  }

  auto doc = allocWithDedicatedZone<Document>();
  const auto layers = doc->rootLayer();
  const auto marquees = doc->rootMarquee();
  if (!doc->initializeFromFileWrapper(folder())) {
    if (doc->rootLayer() != layers || doc->rootMarquee() != marquees || layers->count() || marquees->count() ||
        !doc->isEdited())
      std::abort();
    return 0;
  }
  std::unordered_set<const GroupObject*> seen;
  walk(doc->rootLayer(), 0, seen);
  walk(doc->rootMarquee(), 0, seen);
  if (doc->pureLayerSet().size() > 3 || doc->isEdited()) std::abort();  // each file read once at most
  for (const auto& layer : doc->pureLayerSet())
    if (layer->document() != doc.get()) std::abort();
  return 0;
}
