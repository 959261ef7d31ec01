// Every selection kind archived and read back, and damaged archives.
#include <gtest/gtest.h>

#include <functional>

#include "SelectionFixtures.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/TextMarquee.h"
#include "support/TestSupport.h"

using namespace selfix;

namespace {

// Archives selections, reads them back and compares the results, in memory and through files. The
// helpers split the work: one turns an object into bytes, one gives a marquee known settings, and
// one compares the fields that all marquees share. What belongs to a single kind is compared in
// the test itself. The damage tests start from a valid archive and cut or alter it, expecting
// either null or an object that is still consistent.
std::vector<uint8_t> archive(const std::shared_ptr<GroupObject>& o) { return Archiver::archivedDataWithRootObject(o); }

// Compares with exact equality, doubles included, so an archive that rounds a value fails. The
// transform is compared through its six matrix entries.
void expectSameMarquee(const Marquee& a, const Marquee& b) {
  EXPECT_EQ(a.name(), b.name());
  EXPECT_EQ(a.marqueeType(), b.marqueeType());
  EXPECT_EQ(a.intensity(), b.intensity());
  EXPECT_EQ(a.outline(), b.outline());
  EXPECT_EQ(a.smoothstep(), b.smoothstep());
  EXPECT_EQ(a.isOutline(), b.isOutline());
  double ma[6], mb[6];
  a.transform().getMatrix(ma);
  b.transform().getMatrix(mb);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ma[i], mb[i]);
}

// Changes the marquee passed in and returns the same pointer, which lets it wrap a constructor
// call in a list. The fractions are exact in binary (0.625 is 5/8), so rounding cannot explain a
// mismatch.
std::shared_ptr<Marquee> tuned(std::shared_ptr<Marquee> m) {
  m->setMarqueeType(Marquee::kIntersect);
  m->setIntensity(0.625);
  m->setOutline(3.5);
  m->setSmoothstep(1.25);
  m->setIsOutline(true);
  return m;
}

}  // namespace

TEST(SelectionArchive, EveryKindReadsBackUnchanged) {
  auto text = std::make_shared<TextMarquee>(QPointF(3, 4));
  text->setFont("Helvetica-Bold", 30);
  text->setCharacterSpacing(2.5);
  text->setStringValue("Abc");
  auto bezier = star(QPointF(20, 10), 8, 0.4, 12);
  bezier->addKnobAtPoint(QPointF(1, 2));  // a free path now, with a selected knob
  const std::vector<std::shared_ptr<Marquee>> kinds = {
      tuned(std::make_shared<Marquee>(QPointF(7, 8))), tuned(ellipse(QPointF(5, 6), 3, 2)), tuned(bezier),
      tuned(text)};
  for (const auto& m : kinds) {
    // Asked for as the base Marquee, so the concrete class has to come from the archive; the
    // typeid check below compares the dynamic types.
    auto back = Unarchiver::unarchiveObjectWithData<Marquee>(archive(m));
    ASSERT_TRUE(back) << m->name();
    EXPECT_EQ(typeid(*back), typeid(*m));
    expectSameMarquee(*m, *back);
    // The casts are tested independently, not chained with else, so a marquee that is several of
    // these kinds gets every check that applies.
    if (auto p = std::dynamic_pointer_cast<PathMarquee>(m)) {
      auto q = std::dynamic_pointer_cast<PathMarquee>(back);
      EXPECT_EQ(q->userPath().operators(), p->userPath().operators());
      EXPECT_EQ(q->userPath().coordinates(), p->userPath().coordinates());
      EXPECT_EQ(q->userPath().frame(), p->userPath().frame());
    }
    if (auto b = std::dynamic_pointer_cast<BezierMarquee>(m)) {
      auto c = std::dynamic_pointer_cast<BezierMarquee>(back);
      EXPECT_EQ(c->bezierType(), b->bezierType());
      // The selected knob is not carried over: the star had one selected when archived, yet reads
      // back as -1, meaning none.
      EXPECT_EQ(c->selectedKnob(), -1);
    }
    if (auto t = std::dynamic_pointer_cast<TextMarquee>(m)) {
      auto u = std::dynamic_pointer_cast<TextMarquee>(back);
      EXPECT_EQ(u->stringValue(), "Abc");
      EXPECT_EQ(u->fontName(), "Helvetica-Bold");
      EXPECT_EQ(u->fontSize(), 30);
      EXPECT_EQ(u->characterSpacing(), 2.5);
      EXPECT_EQ(u->untransformedBoundingBox(), t->untransformedBoundingBox());
    }
  }
}

TEST(SelectionArchive, GroupKeepsItsCombineTypeAndMembers) {
  auto root = std::make_shared<MarqueeGroup>();
  auto nested = std::make_shared<MarqueeGroup>();
  nested->setMarqueeType(Marquee::kSubtract);
  nested->addLayer(rectangle(QPointF(5, 5), 2, 2));
  root->addLayer(nested);
  root->addLayer(ellipse(QPointF(9, 9), 3, 3));
  auto back = Unarchiver::unarchiveObjectWithData<MarqueeGroup>(archive(root));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->count(), 2u);
  // The nested group was added first, so index 0 also checks that member order survives.
  auto n = std::dynamic_pointer_cast<MarqueeGroup>(back->layers()[0]);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->marqueeType(), Marquee::kSubtract);
  // The parent link must point to the newly read group, not to the one that was archived.
  EXPECT_EQ(n->supergroup(), back.get());
  // Rendering both trees compares the members' shapes and how they combine without listing their
  // fields.
  EXPECT_EQ(weights(back->maskForLayer(layer72(20, 20)), 20, 20), weights(root->maskForLayer(layer72(20, 20)), 20, 20));
}

TEST(SelectionArchive, DamagedArchivesAnswerNil) {
  const std::vector<std::shared_ptr<GroupObject>> objects = {tuned(ellipse(QPointF(5, 6), 3, 2)),
                                                             std::make_shared<TextMarquee>(QPointF(1, 1))};
  for (const auto& o : objects) {
    const std::vector<uint8_t> data = archive(o);
    ASSERT_FALSE(data.empty());
    // Tries every proper prefix, from no bytes up to one byte short. The full length is left out
    // because that archive is valid.
    for (size_t n = 0; n < data.size(); ++n) {
      std::vector<uint8_t> cut(data.begin(), data.begin() + n);
      ASSERT_EQ(Unarchiver::unarchiveObjectWithData<Marquee>(cut), nullptr) << n;
    }
  }
  // A path whose counts disagree with its arrays.
  UserPath path;
  path.moveTo({1, 2});
  path.lineTo({3, 4});
  auto data = Archiver::archivedDataWithRootObject(std::make_shared<UserPath>(path));
  bool refused = false;
  for (size_t i = 0; i < data.size(); ++i) {
    auto bad = data;
    // Flips the lowest bit of one byte per round, always from a fresh copy, so damage does not add
    // up.
    bad[i] ^= 0x01;
    auto back = Unarchiver::unarchiveObjectWithData<UserPath>(bad);
    // Either outcome is accepted for a single flip, but a path that is returned must have as many
    // operators as its count says.
    if (!back) refused = true;
    else EXPECT_EQ(back->operators().size(), size_t(back->operatorCount()));
  }
  // Without this the loop would also pass if every damaged archive were accepted.
  EXPECT_TRUE(refused);
}

TEST(SelectionArchive, SelectionFilesAndNonArchives) {
  const std::string dir = testsupport::makeTempDir();
  auto m = tuned(rectangle(QPointF(4, 4), 2, 1));
  ASSERT_TRUE(m->archiveToPath(dir + "/one.ovmarquee", false));
  auto back = Marquee::unarchiveFromPath(dir + "/one.ovmarquee");
  ASSERT_TRUE(back);
  expectSameMarquee(*m, *back);
  EXPECT_EQ(Marquee::unarchiveFromPath(dir + "/missing"), nullptr);
  // Saving does not create missing folders; it reports failure by returning false.
  EXPECT_FALSE(m->archiveToPath(dir + "/no/such/folder/x", false));
}
