/*
 * Round-trips object graphs through Archiver and Unarchiver and checks that whatever cannot be
 * written or read back faithfully is refused. The small Archivable classes at the top write their
 * values in encodeWithCoder and must take them back in the same order in initWithCoder, since a
 * stream holds values by position and type, not by field name. The registrations after them tie
 * class names to versions, and the tests rely on both. Damage comes from two sources: archives
 * made by the archiver and then cut, flipped or renamed, and byte streams put together with
 * Stream. Readers report failure by a null root object, or by failed() with an empty value when a
 * test drives an Unarchiver directly.
 */
#include "platform/Archiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>

#include "platform/ArchiveFormat.h"
#include "support/TestSupport.h"

namespace {

// Class names all eight characters long, so a test can swap one for another in place.
struct ArcNodeA : Archivable {
  int32_t i = 0;
  int64_t q = 0;
  bool b = false;
  float f = 0;
  double d = 0;
  std::string s;
  std::vector<uint8_t> data;
  const ArcNodeA* parent = nullptr;  // back pointer, not owned
  std::vector<std::shared_ptr<ArcNodeA>> children;
  std::shared_ptr<Archivable> extra;

  // Every call here has its partner at the same place in initWithCoder. A value added to one side
  // only shifts or mistypes the reads after it, and the whole archive then fails.
  void encodeWithCoder(Archiver& c) const override {
    c.encodeInt(i);
    c.encodeInt64(q);
    c.encodeBool(b);
    c.encodeFloat(f);
    c.encodeDouble(d);
    c.encodeString(s);
    c.encodeData(data.data(), data.size());
    // A conditional object is written without pulling it into the archive: it reads back as the
    // parent if that object is in the stream, otherwise as null. Writing it as an owned object
    // instead would make each child lead back to a parent that is still being written, which
    // counts as an owning cycle.
    c.encodeConditionalObject(parent);
    c.encodeObjects(children);
    c.encodeObject(extra);
  }
  bool initWithCoder(Unarchiver& c) override {
    i = c.decodeInt();
    q = c.decodeInt64();
    b = c.decodeBool();
    f = c.decodeFloat();
    d = c.decodeDouble();
    s = c.decodeString();
    data = c.decodeData();
    // The parent is still being read at this moment, because its children are part of its own
    // values. A conditional read may answer such an unfinished object, while a plain reference to
    // one is refused. Only the raw pointer is kept, so the children never own their parent and the
    // graph can be freed.
    parent = c.decodeConditionalObject<ArcNodeA>().get();
    children = c.decodeObjects<ArcNodeA>();
    extra = c.decodeObject<Archivable>();
    return true;
  }
  // Stores a raw pointer to this node in the child, so the parent has to outlive any use of
  // child->parent. The child is returned to let callers build deeper levels from it.
  std::shared_ptr<ArcNodeA> add(std::shared_ptr<ArcNodeA> child) {
    child->parent = this;
    children.push_back(child);
    return child;
  }
};

struct ArcShape : Archivable {  // abstract: registered for its version only
  int32_t sides = 0;
  // Starts at -2 because versionForClassName answers -1 for a class that the stream does not list.
  // A value still at -2 means that initWithCoder did not run.
  int readVersion = -2;
  virtual double area() const = 0;
  void encodeWithCoder(Archiver& c) const override { c.encodeInt(sides); }
  bool initWithCoder(Unarchiver& c) override {
    readVersion = c.versionForClassName("ArcShape");
    sides = c.decodeInt();
    return true;
  }
};

struct ArcRound : ArcShape {
  double radius = 0;
  // Hides the field of the same name in ArcShape, so one object records both versions separately.
  // Reading the base's value from an ArcRound needs the qualified name ArcShape::readVersion.
  int readVersion = -2;
  double area() const override { return radius * radius * 3.0; }
  void encodeWithCoder(Archiver& c) const override {
    ArcShape::encodeWithCoder(c);
    c.encodeDouble(radius);
  }
  bool initWithCoder(Unarchiver& c) override {
    // The base part comes first because encodeWithCoder writes sides before radius. Swapping the
    // two would ask for a double where an int32 stands.
    if (!ArcShape::initWithCoder(c)) return false;
    readVersion = c.versionForClassName("ArcRound");
    // Version 1 had no radius.
    radius = readVersion >= 2 ? c.decodeDouble() : 1.0;
    return true;
  }
};

// One link of a chain: nothing but the next link.
struct ArcLinks : Archivable {
  std::shared_ptr<ArcLinks> next;
  void encodeWithCoder(Archiver& c) const override { c.encodeObject(next); }
  bool initWithCoder(Unarchiver& c) override {
    next = c.decodeObject<ArcLinks>();
    // A failure further down the chain leaves next null, just as a proper end of the chain does.
    // Asking failed() tells the two apart and passes the failure up through every link.
    return !c.failed();
  }
};

// Reads back its values wrongly in the way its mode says.
struct ArcFault : Archivable {
  int32_t mode = 0;
  // Writes the same two ints in every mode, so archiving succeeds and any failure comes from
  // reading. Only the default branch below takes back exactly these two.
  void encodeWithCoder(Archiver& c) const override {
    c.encodeInt(mode);
    c.encodeInt(7);
  }
  bool initWithCoder(Unarchiver& c) override {
    mode = c.decodeInt();
    // Modes 3 to 6 return true although something went wrong, so the Unarchiver has to notice it
    // by itself. In mode 5 the 7 is still unread when the object should end. In mode 6 the first
    // decodeInt takes the 7 and the second meets the end of the object.
    switch (mode) {
      case 1: throw std::runtime_error("damaged");
      case 2: return false;
      case 3: c.decodeFloat(); return true;        // wrong type
      case 4: c.fail(); return true;               // the class saw damage
      case 5: return true;                         // leaves a value unread
      case 6: c.decodeInt(); c.decodeInt(); return true;  // reads past its values
      default: c.decodeInt(); return true;
    }
  }
};

// Makeable as an Archivable through the registry, but never registered as archivable.
struct ArcPlain : Archivable {
  void encodeWithCoder(Archiver&) const override {}
  bool initWithCoder(Unarchiver&) override { return true; }
};

// Derives from an archivable class without registering itself.
struct ArcUnregisteredNode : ArcNodeA {};

}  // namespace

// The number is the class version that goes into a stream's class table. ArcRound also names
// ArcShape as its base, which is why a stream holding only an ArcRound still answers 3 for
// ArcShape. ArcPlain uses the other macro, so it can be made by name but not archived.
OV_REGISTER_ARCHIVABLE(ArcNodeA, 1)
OV_REGISTER_ARCHIVABLE(ArcShape, 3)
OV_REGISTER_ARCHIVABLE(ArcRound, 2, ArcShape)
OV_REGISTER_ARCHIVABLE(ArcLinks, 1)
OV_REGISTER_ARCHIVABLE(ArcFault, 1)
OV_REGISTER_CLASS(ArcPlain, Archivable)

namespace {

using archiveformat::Tag;

// Hand-built streams in the documented layout, for damage the archiver never writes.
struct Stream {
  std::vector<uint8_t> b;
  // Writes the header at once: magic, format as four bytes, class count, then for each class the
  // name length, the name and the version. The position of a class in the list is the index that
  // obj() takes later. Nothing is checked, so a test can list a duplicate or an empty name.
  explicit Stream(std::vector<std::pair<std::string, int32_t>> classes, uint32_t format = archiveformat::kFormatVersion) {
    b.assign(std::begin(archiveformat::kMagic), std::end(archiveformat::kMagic));
    le32(format);
    varint(classes.size());
    for (const auto& [name, version] : classes) {
      varint(name.size());
      b.insert(b.end(), name.begin(), name.end());
      le32(static_cast<uint32_t>(version));
    }
  }
  // Appends one raw byte. Some cases use it with a made-up Tag, such as Tag(2), to place a payload
  // byte rather than a type.
  Stream& tag(Tag t) {
    b.push_back(t);
    return *this;
  }
  // Lowest byte first whatever the host's byte order: 5 becomes 05 00 00 00. Negative numbers
  // arrive here already cast to their two's complement bits.
  Stream& le32(uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return *this;
  }
  // Seven bits per byte, lowest group first, with the top bit set on all but the last byte. For
  // 300 the loop writes 0xAC and leaves 2, so the bytes are AC 02. Zero skips the loop and still
  // writes one byte, which some tests pop again to replace an empty class count.
  Stream& varint(uint64_t v) {
    while (v >= 0x80) {
      b.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  // Opens an object whose values follow until end(); keeping the two balanced is up to the caller.
  // Objects are numbered from 0 as they are opened, and ref() takes that number, not a class
  // index.
  Stream& obj(uint64_t classIndex) { return tag(archiveformat::kNewObject).varint(classIndex); }
  Stream& ref(uint64_t id) { return tag(archiveformat::kReference).varint(id); }
  Stream& end() { return tag(archiveformat::kEndObject); }
  Stream& integer(int32_t v) { return tag(archiveformat::kInt32).le32(static_cast<uint32_t>(v)); }
};

std::shared_ptr<ArcNodeA> node(int32_t i, std::string s = {}) {
  auto n = std::make_shared<ArcNodeA>();
  n->i = i;
  n->s = std::move(s);
  return n;
}

// A root with two children that share one leaf, a shape, and a grandchild.
std::shared_ptr<ArcNodeA> smallGraph() {
  auto root = node(1, "root");
  auto leaf = node(9, "leaf");
  auto a = root->add(node(2, "a"));
  auto b = root->add(node(3, "b"));
  // Both children own the same leaf, so the archiver has to write it once and refer to it the
  // second time.
  a->extra = leaf;
  b->extra = leaf;
  a->add(node(4, "a1"));
  auto shape = std::make_shared<ArcRound>();
  shape->sides = 1;
  shape->radius = 2.5;
  root->extra = shape;
  return root;
}

// Counts matches at every offset, overlapping ones included: "aa" occurs twice in "aaa". Adding to
// p, rather than subtracting the needle's size from the data's, keeps the unsigned bound from
// wrapping when the data is shorter than the needle.
size_t countOf(const std::vector<uint8_t>& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = 0; p + needle.size() <= hay.size(); ++p)
    if (std::memcmp(hay.data() + p, needle.data(), needle.size()) == 0) ++n;
  return n;
}

void replaceAll(std::vector<uint8_t>& hay, const std::string& from, const std::string& to) {
  // Equal lengths keep the stored name length and all later offsets valid, so a renamed archive
  // differs in nothing but the name. A failed ASSERT returns from this function only, and the
  // calling test goes on with unchanged bytes.
  ASSERT_EQ(from.size(), to.size());
  for (size_t p = 0; p + from.size() <= hay.size(); ++p)
    if (std::memcmp(hay.data() + p, from.data(), from.size()) == 0) std::memcpy(hay.data() + p, to.data(), to.size());
}

}  // namespace

TEST(Archiver, RoundTripKeepsNestedGraphSharingAndBackPointers) {
  auto data = Archiver::archivedDataWithRootObject(smallGraph());
  ASSERT_FALSE(data.empty());
  // The shared leaf is written once.
  EXPECT_EQ(countOf(data, "leaf"), 1u);

  auto root = Unarchiver::unarchiveObjectWithData<ArcNodeA>(data);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->s, "root");
  EXPECT_EQ(root->parent, nullptr);
  ASSERT_EQ(root->children.size(), 2u);
  auto a = root->children[0], b = root->children[1];
  EXPECT_EQ(a->s, "a");
  EXPECT_EQ(b->s, "b");
  EXPECT_EQ(a->parent, root.get());
  EXPECT_EQ(b->parent, root.get());
  ASSERT_TRUE(a->extra);
  // Compares the pointers: two equal copies of the leaf would fail here.
  EXPECT_EQ(a->extra, b->extra);
  EXPECT_EQ(std::static_pointer_cast<ArcNodeA>(a->extra)->s, "leaf");
  ASSERT_EQ(a->children.size(), 1u);
  EXPECT_EQ(a->children[0]->parent, a.get());
  auto shape = std::dynamic_pointer_cast<ArcRound>(root->extra);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->sides, 1);
  EXPECT_EQ(shape->radius, 2.5);
}

TEST(Archiver, EveryValueTypeRoundTripsAtItsExtremes) {
  struct Case {
    int32_t i;
    int64_t q;
    bool b;
    float f;
    double d;
    std::string s;
    std::vector<uint8_t> data;
  };
  std::vector<uint8_t> big(300000);
  // The factor 31 is odd, so the bytes run through all 256 values before repeating, and a lost or
  // shifted block would show. The size of 300000 needs a three-byte length, as it lies between
  // 2^14 and 2^21.
  for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<uint8_t>(k * 31);
  // The texts cover an embedded zero byte, multi-byte characters and a length of 200, which no
  // longer fits one varint byte and is stored as C8 01.
  const Case cases[] = {
      {0, 0, false, 0.0f, 0.0, "", {}},
      {std::numeric_limits<int32_t>::min(), std::numeric_limits<int64_t>::min(), true, -0.0f, -0.0,
       std::string("nul\0inside", 10), {0}},
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max(), false,
       std::numeric_limits<float>::infinity(), -std::numeric_limits<double>::infinity(), "Grün ✓", big},
      {-1, -1, true, std::numeric_limits<float>::denorm_min(), std::numeric_limits<double>::max(),
       std::string(200, 'x'), {255, 0, 128}},
  };
  for (const Case& c : cases) {
    auto n = std::make_shared<ArcNodeA>();
    n->i = c.i, n->q = c.q, n->b = c.b, n->f = c.f, n->d = c.d, n->s = c.s, n->data = c.data;
    auto back = Unarchiver::unarchiveObjectWithData<ArcNodeA>(Archiver::archivedDataWithRootObject(n));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->i, c.i);
    EXPECT_EQ(back->q, c.q);
    EXPECT_EQ(back->b, c.b);
    // Compares the bits because -0.0 == 0.0 holds, so a lost sign would pass an ordinary
    // comparison.
    EXPECT_EQ(std::memcmp(&back->f, &c.f, sizeof c.f), 0) << c.f;
    EXPECT_EQ(std::memcmp(&back->d, &c.d, sizeof c.d), 0) << c.d;
    EXPECT_EQ(back->s, c.s);
    EXPECT_EQ(back->data, c.data);
  }
  // NaN is unequal to itself and its payload bits are not promised, so it is tested apart from the
  // table and only for still being NaN.
  auto nan = std::make_shared<ArcNodeA>();
  nan->f = std::nanf("");
  nan->d = std::nan("");
  auto back = Unarchiver::unarchiveObjectWithData<ArcNodeA>(Archiver::archivedDataWithRootObject(nan));
  ASSERT_TRUE(back);
  EXPECT_TRUE(std::isnan(back->f));
  EXPECT_TRUE(std::isnan(back->d));
}

TEST(Archiver, SeveralItemsOnOneArchiverShareObjects) {
  auto layer = node(5, "layer");
  auto tree = node(1, "tree");
  tree->add(layer);
  auto history = node(2, "history");
  history->extra = layer;  // the same object as in the tree

  Archiver out;
  out.encodeInt(7);
  out.encodeString("name");
  // The layer is written inside the tree, so the history that follows can only refer to it. This
  // works because both items go through one Archiver; two separate archives would yield two
  // layers.
  out.encodeObject(tree);
  out.encodeObject(history);
  // A null object on its own is a valid item and reads back as null without a failure, unlike a
  // null element inside encodeObjects.
  out.encodeObject(nullptr);
  auto data = out.archivedData();
  ASSERT_FALSE(out.failed());

  Unarchiver in(data);
  EXPECT_EQ(in.decodeInt(), 7);
  EXPECT_EQ(in.decodeString(), "name");
  auto t = in.decodeObject<ArcNodeA>();
  auto h = in.decodeObject<ArcNodeA>();
  EXPECT_FALSE(in.decodeObject<ArcNodeA>());
  EXPECT_TRUE(in.atEnd());
  ASSERT_TRUE(t && h);
  ASSERT_EQ(t->children.size(), 1u);
  EXPECT_EQ(h->extra, t->children[0]);
  // A conditional back pointer to an object written in an earlier item.
  EXPECT_EQ(t->children[0]->parent, t.get());
}

TEST(Archiver, ConditionalObjectOutsideTheStreamIsNil) {
  // The root must stay alive through the archiving, as the child holds only a raw pointer to it.
  auto root = node(1);
  auto child = root->add(node(2, "alone"));
  auto back = Unarchiver::unarchiveObjectWithData<ArcNodeA>(Archiver::archivedDataWithRootObject(child));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->s, "alone");
  EXPECT_EQ(back->parent, nullptr);
}

TEST(Archiver, VersionsOfClassAndArchivableBasesAreRecorded) {
  auto shape = std::make_shared<ArcRound>();
  shape->sides = 4;
  shape->radius = 1.5;
  auto data = Archiver::archivedDataWithRootObject(shape);
  {
    Unarchiver in(data);
    // The versions can be asked before any object is read, because the class table stands in the
    // header.
    EXPECT_EQ(in.versionForClassName("ArcRound"), 2);
    EXPECT_EQ(in.versionForClassName("ArcShape"), 3);
    EXPECT_EQ(in.versionForClassName("ArcNodeA"), -1);  // not in this stream
    auto back = in.decodeObject<ArcShape>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ArcShape::readVersion, 3);
    EXPECT_EQ(back->area(), 1.5 * 1.5 * 3.0);
  }
  // A stream written when ArcRound was at version 1 (without a radius) reads with the old layout.
  Stream old({{"ArcRound", 1}, {"ArcShape", 3}});
  // Index 0 is ArcRound and 6 is its sides. With version 1 in the table, initWithCoder reads no
  // double and sets the radius to 1.0; trying to read one would meet the end of the object and
  // fail.
  old.obj(0).integer(6).end();
  auto back = Unarchiver::unarchiveObjectWithData<ArcRound>(old.b);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->readVersion, 1);
  EXPECT_EQ(back->sides, 6);
  EXPECT_EQ(back->radius, 1.0);
}

TEST(Archiver, FileRoundTripAndFileFailures) {
  const std::string dir = testsupport::makeTempDir("arch");
  const std::string path = dir + "/graph.archive";
  ASSERT_TRUE(Archiver::archiveRootObjectToFile(smallGraph(), path));
  auto back = Unarchiver::unarchiveObjectWithFile<ArcNodeA>(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->children.size(), 2u);

  EXPECT_FALSE(Unarchiver::unarchiveObjectWithFile<ArcNodeA>(dir + "/missing"));
  EXPECT_FALSE(Archiver::archiveRootObjectToFile(smallGraph(), dir + "/no/such/folder/x"));
  // A failed write leaves an existing file untouched.
  auto cyclic = node(1);
  // The node owns itself here, which cannot be archived. The reset at the end of the test breaks
  // the cycle, since the shared pointers would otherwise never free the node.
  cyclic->extra = cyclic;
  EXPECT_FALSE(Archiver::archiveRootObjectToFile(cyclic, path));
  EXPECT_TRUE(Unarchiver::unarchiveObjectWithFile<ArcNodeA>(path));
  cyclic->extra.reset();
}

TEST(Archiver, WritingFailsForWhatCannotBeReadBack) {
  {  // an owning cycle
    auto root = node(1);
    auto child = root->add(node(2));
    // The parent pointer alone is harmless because it is conditional. Through extra the child owns
    // the root, and that closes a cycle the archiver refuses.
    child->extra = root;
    EXPECT_TRUE(Archiver::archivedDataWithRootObject(root).empty());
    child->extra.reset();
  }
  {  // a class that is not registered
    auto root = node(1);
    // The object's actual class counts: that its base ArcNodeA is registered does not help, as
    // reading would bring back a plain ArcNodeA.
    root->extra = std::make_shared<ArcUnregisteredNode>();
    EXPECT_TRUE(Archiver::archivedDataWithRootObject(root).empty());
    EXPECT_TRUE(Archiver::archivedDataWithRootObject(std::make_shared<ArcPlain>()).empty());
  }
  {  // an array holding nil
    auto root = node(1);
    root->children.push_back(nullptr);
    EXPECT_TRUE(Archiver::archivedDataWithRootObject(root).empty());
  }
}

TEST(Archiver, NestingIsLimitedOnBothSides) {
  // Builds from the tail to the head without recursion. The first link exists before the loop, so
  // a length of 3 runs it twice.
  auto chain = [](int length) {
    auto head = std::make_shared<ArcLinks>();
    for (int k = 1; k < length; ++k) {
      auto n = std::make_shared<ArcLinks>();
      n->next = head;
      head = n;
    }
    return head;
  };
  // Moves next out of each link before that link is released, so every destructor finds an empty
  // next. Letting the head simply go out of scope would nest one destructor call per link. The
  // caller still holds the first link, now cut off from the rest.
  auto unlink = [](std::shared_ptr<ArcLinks> head) {  // no deep recursion in the destructors
    while (head) head = std::move(head->next);
  };
  auto ok = chain(archiveformat::kMaxDepth);
  auto data = Archiver::archivedDataWithRootObject(ok);
  ASSERT_FALSE(data.empty());
  auto back = Unarchiver::unarchiveObjectWithData<ArcLinks>(data);
  EXPECT_TRUE(back);
  unlink(back);
  unlink(ok);
  // The limit is inclusive: a chain of exactly kMaxDepth objects passed above, and a single
  // further link is refused at writing.
  auto tooDeep = chain(archiveformat::kMaxDepth + 1);
  EXPECT_TRUE(Archiver::archivedDataWithRootObject(tooDeep).empty());
  unlink(tooDeep);

  // A hostile stream nesting far deeper than any stack could take.
  Stream s({{"ArcLinks", 1}});
  for (int k = 0; k < 200000; ++k) s.obj(0);
  EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<ArcLinks>(s.b));
}

TEST(Archiver, ClassesThatReadBackWronglyFailTheArchive) {
  const struct {
    int mode;
    bool ok;
  } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {6, false}};
  for (const auto& c : cases) {
    auto f = std::make_shared<ArcFault>();
    f->mode = c.mode;
    auto root = node(1);
    // The faulty object sits below a sound root, so a null result shows that one bad nested object
    // fails the whole archive rather than leaving a gap in it. Mode 0 proves that the setup itself
    // reads back.
    root->extra = f;
    auto back = Unarchiver::unarchiveObjectWithData<ArcNodeA>(Archiver::archivedDataWithRootObject(root));
    EXPECT_EQ(static_cast<bool>(back), c.ok) << "mode " << c.mode;
  }
}

TEST(Archiver, EveryTruncationAnswersNil) {
  auto data = Archiver::archivedDataWithRootObject(smallGraph());
  ASSERT_TRUE(Unarchiver::unarchiveObjectWithData<ArcNodeA>(data));
  // Starts with no bytes at all and ends one byte short of the full archive, where only the last
  // byte of the root's end is gone.
  for (size_t len = 0; len < data.size(); ++len) {
    std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<long>(len));
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<ArcNodeA>(cut)) << "length " << len;
  }
  // Nothing may follow the root object either.
  data.push_back(archiveformat::kNil);
  EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<ArcNodeA>(data));
}

TEST(Archiver, FlippedBytesNeverCrashAndStructuralOnesFail) {
  const auto data = Archiver::archivedDataWithRootObject(smallGraph());
  // The magic and the four bytes of the format number. A change to any of them has to be refused,
  // whereas later bytes may hold plain values.
  const size_t headerEnd = sizeof archiveformat::kMagic + 4;
  int accepted = 0;
  for (size_t pos = 0; pos < data.size(); ++pos)
    for (uint8_t mask : {0x01, 0x10, 0x80, 0xff}) {
      // Each try changes one byte of a fresh copy, so flips do not add up. The masks flip the
      // lowest bit, a middle bit, the top bit, which marks continuation in a varint, and all eight
      // bits.
      auto bad = data;
      bad[pos] ^= mask;
      auto back = Unarchiver::unarchiveObjectWithData<ArcNodeA>(bad);
      if (pos < headerEnd) {
        EXPECT_FALSE(back) << "magic or format at " << pos;
      }
      if (back) {
        // What was accepted is a sound graph that writes again.
        ++accepted;
        EXPECT_FALSE(Archiver::archivedDataWithRootObject(back).empty());
      }
    }
  // Flips inside plain values (numbers, texts) cannot be told from real values.
  EXPECT_GT(accepted, 0);
}

TEST(Archiver, ClassNamesResolveOnlyToArchivableClassesOfTheAskedKind) {
  auto root = node(1);
  root->add(node(2));
  root->extra = node(3);
  auto data = Archiver::archivedDataWithRootObject(root);
  ASSERT_TRUE(Unarchiver::unarchiveObjectWithData<ArcNodeA>(data));
  // Three nodes share this one name because objects refer to their class by index. Replacing it
  // therefore changes the class of all three at once.
  ASSERT_EQ(countOf(data, "ArcNodeA"), 1u);  // named once, in the class table
  struct Case {
    const char* name;
    const char* why;
  };
  const Case renamed[] = {
      {"ArcNodeZ", "unknown class"},
      {"ArcPlain", "registered, but not archivable"},
      {"ArcShape", "archivable, abstract"},
      {"ArcLinks", "archivable, of another kind"},
  };
  for (const Case& c : renamed) {
    auto bad = data;
    replaceAll(bad, "ArcNodeA", c.name);
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<ArcNodeA>(bad)) << c.why;
  }
  // A whole archive of the wrong kind.
  auto shape = std::make_shared<ArcRound>();
  auto shapeData = Archiver::archivedDataWithRootObject(shape);
  EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<ArcNodeA>(shapeData));
  // A stored ArcRound satisfies a request for any of its base classes, so the refusal above is due
  // to the kind and not to the data.
  EXPECT_TRUE(Unarchiver::unarchiveObjectWithData<ArcShape>(shapeData));
  EXPECT_TRUE(Unarchiver::unarchiveObjectWithData<Archivable>(shapeData));
}

TEST(Archiver, DamagedHandBuiltStreamsAnswerNil) {
  const std::vector<std::pair<std::string, int32_t>> links{{"ArcLinks", 1}};
  // The undamaged form of the streams below. That it reads first shows that the cases fail by
  // their damage and not by a mistake in building them.
  auto good = Stream(links).obj(0).tag(archiveformat::kNil).end();
  ASSERT_TRUE(Unarchiver::unarchiveObjectWithData<ArcLinks>(good.b));
  // 2^62 is far beyond any input, and multiplying it by an element size of 4 or more wraps 64
  // bits. A reader must turn down such a length or count before it allocates or adds to a
  // position.
  const uint64_t huge = uint64_t(1) << 62;

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"wrong magic", [&] { auto b = good.b; b[0] = 'X'; return b; }()},
      {"newer format", Stream(links, archiveformat::kFormatVersion + 1).obj(0).tag(archiveformat::kNil).end().b},
      {"class index out of range", Stream(links).obj(1).tag(archiveformat::kNil).end().b},
      {"reference to nothing", Stream(links).ref(0).b},
      {"reference to itself", Stream(links).obj(0).ref(0).end().b},
      {"reference to an object not yet complete",
       Stream(links).obj(0).obj(0).ref(0).end().end().b},
      {"missing end of object", Stream(links).obj(0).tag(archiveformat::kNil).b},
      {"unknown tag", Stream(links).tag(Tag('z')).b},
      {"duplicate class", Stream({{"ArcLinks", 1}, {"ArcLinks", 1}}).obj(0).tag(archiveformat::kNil).end().b},
      {"empty class name", Stream({{"", 1}}).tag(archiveformat::kNil).b},
      {"huge class count", [&] {
         Stream s({});
         // Takes away the single zero byte of the empty class count, so that another count can
         // stand in its place.
         s.b.pop_back();
         return s.varint(huge).b;
       }()},
      {"overlong varint", [&] {
         Stream s(links);
         s.tag(archiveformat::kNewObject);
         // Eleven continuation bytes and a final zero spell the value 0, which would be a valid
         // class index. It is the length that is wrong: 64 bits at seven per byte need at most ten
         // bytes.
         for (int k = 0; k < 11; ++k) s.b.push_back(0x80);
         s.b.push_back(0);
         return s.b;
       }()},
      {"class name longer than the stream", [&] {
         Stream s({});
         s.b.pop_back();
         // Announces one class with a name of 100 bytes, of which only three follow.
         s.varint(1).varint(100);
         s.b.insert(s.b.end(), {'A', 'r', 'c'});
         return s.b;
       }()},
      {"registered as a class, not as archivable", Stream({{"ArcPlain", 1}}).obj(0).end().b},
  };
  // Asking for Archivable accepts any archivable class, so a wrong kind cannot be what makes a
  // case fail.
  for (const auto& c : cases) EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<Archivable>(c.bytes)) << c.what;

  // Damaged values outside any object.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::function<void(Unarchiver&)> read;
  } values[] = {
      {"huge string length", Stream({}).tag(archiveformat::kString).varint(huge).b,
       [](Unarchiver& in) { EXPECT_EQ(in.decodeString(), ""); }},
      {"huge data length", Stream({}).tag(archiveformat::kData).varint(huge).b,
       [](Unarchiver& in) { EXPECT_TRUE(in.decodeData().empty()); }},
      // Ten bytes whose last carries more than the top bit of 64: wrapped,
      // it would read as an empty string.
      {"varint past 64 bits", [] {
         Stream s({});
         s.tag(archiveformat::kString);
         // Nine bytes carry 63 zero bits, so the tenth begins at bit 63 and its 0x02 stands for
         // 2^64.
         for (int k = 0; k < 9; ++k) s.b.push_back(0x80);
         s.b.push_back(0x02);
         return s.b;
       }(),
       [](Unarchiver& in) { EXPECT_EQ(in.decodeString(), ""); }},
      {"data one byte short", Stream({}).tag(archiveformat::kData).varint(2).tag(Tag(1)).b,
       [](Unarchiver& in) { EXPECT_TRUE(in.decodeData().empty()); }},
      {"bool that is neither", Stream({}).tag(archiveformat::kBool).tag(Tag(2)).b,
       [](Unarchiver& in) { EXPECT_FALSE(in.decodeBool()); }},
      {"int read as a float", Stream({}).integer(5).b, [](Unarchiver& in) { EXPECT_EQ(in.decodeFloat(), 0.0f); }},
      {"double cut short", Stream({}).tag(archiveformat::kDouble).le32(0).b,
       [](Unarchiver& in) { EXPECT_EQ(in.decodeDouble(), 0.0); }},
      {"object where an int is", Stream({{"ArcLinks", 1}}).obj(0).tag(archiveformat::kNil).end().b,
       [](Unarchiver& in) { EXPECT_EQ(in.decodeInt(), 0); }},
  };
  for (const auto& v : values) {
    Unarchiver in(v.bytes);
    // The header alone must be accepted, so the failure seen afterwards belongs to the value. It
    // has to be asked for with failed(), because the empty string, zero or false that a bad read
    // answers could also be a real value.
    ASSERT_FALSE(in.failed()) << v.what;
    v.read(in);
    EXPECT_TRUE(in.failed()) << v.what;
  }

  // A reference may only name an object of the asked kind.
  Stream mixed({{"ArcLinks", 1}, {"ArcRound", 2}, {"ArcShape", 3}});
  // Two items: a shape, then links whose next is that shape.
  mixed.obj(1).integer(0).tag(archiveformat::kDouble).le32(0).le32(0).end();
  // The shape has number 0 and is complete, so the reference itself is valid. It fails because
  // ArcLinks asks for another ArcLinks as its next.
  mixed.obj(0).ref(0).end();
  Unarchiver in(mixed.b);
  EXPECT_TRUE(in.decodeObject<ArcShape>());
  EXPECT_FALSE(in.decodeObject<ArcLinks>());
  EXPECT_TRUE(in.failed());
}

TEST(Archiver, CountsAreBoundedByTheRemainingInput) {
  Archiver out;
  // The count is only a promise about what follows. decodeCount takes the least number of bytes
  // one element can use and compares the total with what is left.
  out.encodeCount(3);
  out.encodeInt(1);
  out.encodeInt(2);
  out.encodeInt(3);
  auto data = out.archivedData();
  {
    Unarchiver in(data);
    EXPECT_EQ(in.decodeCount(5), 3u);  // three ints of five bytes each remain
  }
  {
    Unarchiver in(data);
    // Three elements of at least six bytes would need 18 bytes, but only 15 remain, so the count
    // is refused before a caller could reserve space or loop on it.
    EXPECT_EQ(in.decodeCount(6), 0u);
    EXPECT_TRUE(in.failed());
    // After a failure every read answers its empty value.
    EXPECT_EQ(in.decodeInt(), 0);
    EXPECT_EQ(in.decodeString(), "");
  }
}
