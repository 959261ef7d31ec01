// Unarchiver on arbitrary bytes: it must answer nil or a sound graph, never
// crash, hang or allocate beyond what the input justifies.
//
// ORVELLA_WRITE_SEEDS=<folder> makes the target write its seed archives
// there and exit (that is how fuzz/seeds/fuzz_unarchiver/ was made).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/FuzzSeeds.h"
#include "platform/Archiver.h"

namespace {

struct FzShape : Archivable {
  int32_t sides = 0;
  void encodeWithCoder(Archiver& c) const override { c.encodeInt(sides); }
  bool initWithCoder(Unarchiver& c) override {
    sides = c.decodeInt();
    return c.versionForClassName("FzShape") >= 1;
  }
};

struct FzRound : FzShape {
  double radius = 0;
  float weight = 0;
  void encodeWithCoder(Archiver& c) const override {
    FzShape::encodeWithCoder(c);
    c.encodeDouble(radius);
    c.encodeFloat(weight);
  }
  bool initWithCoder(Unarchiver& c) override {
    // The base part stands first in the stream, as encodeWithCoder writes it, and a refusal there
    // ends the reading before radius.
    if (!FzShape::initWithCoder(c)) return false;
    radius = c.decodeDouble();
    // A version 1 stream holds no weight: reading one would take the bytes of whatever follows, so
    // the field keeps its 0.
    if (c.versionForClassName("FzRound") >= 2) weight = c.decodeFloat();
    return true;
  }
};

struct FzNode : Archivable {
  int64_t id = 0;
  bool flag = false;
  std::string name;
  std::vector<uint8_t> bytes;
  const FzNode* parent = nullptr;  // back pointer, not owned
  std::vector<std::shared_ptr<FzNode>> children;
  std::shared_ptr<FzShape> shape;
  std::shared_ptr<Archivable> any;

  void encodeWithCoder(Archiver& c) const override {
    c.encodeInt64(id);
    c.encodeBool(flag);
    c.encodeString(name);
    c.encodeData(bytes.data(), bytes.size());
    c.encodeConditionalObject(parent);
    c.encodeObjects(children);
    c.encodeObject(shape);
    c.encodeObject(any);
  }
  // The reads must follow the order of encodeWithCoder item by item, since each one starts where
  // the last one stopped.
  bool initWithCoder(Unarchiver& c) override {
    id = c.decodeInt64();
    flag = c.decodeBool();
    name = c.decodeString();
    bytes = c.decodeData();
    // Only the raw pointer is kept, because a child that owned its parent would form a cycle with
    // children and neither would be freed.
    parent = c.decodeConditionalObject<FzNode>().get();
    children = c.decodeObjects<FzNode>();
    shape = c.decodeObject<FzShape>();
    any = c.decodeObject<Archivable>();
    // A group restores its children's back pointers itself.
    for (auto& child : children) child->parent = this;
    // No read above is tested by itself, so this one question at the end has to cover them all.
    return !c.failed();
  }
};

}  // namespace

// These are the versions that initWithCoder tests against. FzRound stands at 2, so newly written
// seeds include weight.
OV_REGISTER_ARCHIVABLE(FzShape, 1)
OV_REGISTER_ARCHIVABLE(FzRound, 2, FzShape)
OV_REGISTER_ARCHIVABLE(FzNode, 1)

namespace {

std::shared_ptr<FzNode> makeNode(int64_t id, const std::string& name) {
  auto n = std::make_shared<FzNode>();
  n->id = id;
  n->name = name;
  return n;
}

void writeSeeds(const std::string& dir) {
  auto write = [&](const std::string& file, const std::vector<uint8_t>& data) {
    writeSeedFile(dir, file, data);
  };
  auto single = makeNode(1, "one");
  single->flag = true;
  single->bytes = {1, 2, 3};
  write("single.archive", Archiver::archivedDataWithRootObject(single));

  auto root = makeNode(1, "root");
  // One object hangs from all three children and from the root's any, so the archive has to carry
  // repeated references to it.
  auto shared = std::make_shared<FzRound>();
  shared->sides = 1;
  shared->radius = 2.5;
  shared->weight = 0.5f;
  for (int k = 0; k < 3; ++k) {
    auto child = makeNode(10 + k, "child");
    child->parent = root.get();
    child->shape = shared;
    child->any = k == 0 ? std::shared_ptr<Archivable>(makeNode(99, "leaf")) : nullptr;
    root->children.push_back(child);
  }
  root->any = shared;
  write("tree.archive", Archiver::archivedDataWithRootObject(root));

  // The order int, string, node, shape is the one LLVMFuzzerTestOneInput reads items in. The shape
  // is already in root's graph and comes again as an item of its own.
  Archiver items;
  items.encodeInt(1);
  items.encodeString("name");
  items.encodeObject(root);
  items.encodeObject(shared);
  write("items.archive", items.archivedData());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  writeSeedsIfAsked(writeSeeds);
  return 0;
}

// The same bytes are read twice, as one root and as a run of items. No result of the second
// reading is tested, so each decode must cope with a stream that has already failed or run out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (auto root = Unarchiver::unarchiveObjectWithData<FzNode>(bytes)) {
    // Whatever was accepted must write again.
    if (Archiver::archivedDataWithRootObject(root).empty()) std::abort();
  }
  // The several-items form, as a document reads it.
  Unarchiver in(data, size);
  (void)in.decodeInt();
  (void)in.decodeString();
  (void)in.decodeObject<FzNode>();
  (void)in.decodeObject<FzShape>();
  (void)in.atEnd();
  return 0;
}
