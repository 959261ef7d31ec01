/*
 * Tests the small containers and value types of the kit on objects that each test builds for
 * itself, so no test depends on another. The associations are checked for the order and identity
 * of their keys, the reference container for finding live objects again from text, and the zone
 * for getting all its blocks back. The number, integer-key and byte-range helpers are run through
 * tables or short sequences that include their limits.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kit/HVDoubleArray.h"
#include "kit/HVNumber.h"
#include "kit/HVRefArcContainer.h"
#include "kit/HVZone.h"
#include "kit/MemoryManagement.h"
#include "kit/Process.h"
#include "kit/RemoveBytes.h"

namespace {

// Storing under a key that exists appends a second entry and replaces nothing. Lookup and removal
// both take the earliest match, so removing "k" once uncovers the value 3 behind it.
TEST(HVDoubleArray, EqualKeysStayTwiceAndTheFirstWins) {
  HVDoubleArray<std::string, int> a;
  a.setObject(1, "k");
  a.setObject(2, "other");
  a.setObject(3, "k");
  ASSERT_EQ(a.allKeys().size(), 3u);
  ASSERT_NE(a.objectForKey("k"), nullptr);
  EXPECT_EQ(*a.objectForKey("k"), 1);
  a.removeObjectForKey("k");
  EXPECT_EQ(*a.objectForKey("k"), 3);
  EXPECT_EQ(std::vector<std::string>(a.allKeys().begin(), a.allKeys().end()),
            (std::vector<std::string>{"other", "k"}));
  EXPECT_EQ(std::vector<int>(a.allObjects().begin(), a.allObjects().end()), (std::vector<int>{2, 3}));
  a.removeObjectForKey("absent");
  EXPECT_EQ(a.objectForKey("absent"), nullptr);
  // This call clears the container; it does not ask whether it is empty.
  a.empty();
  EXPECT_TRUE(a.allKeys().empty());
  EXPECT_TRUE(a.allObjects().empty());
}

TEST(HVDoubleArray, IntKeysAreStoredAsDecimalText) {
  HVDoubleArray<std::string, std::string> a;
  a.setObjectForIntKey("seven", 7);
  a.setObjectForIntKey("minus", -12);
  EXPECT_EQ(a.allKeys()[0], "7");
  EXPECT_EQ(a.allKeys()[1], "-12");
  EXPECT_EQ(*a.objectForKey("7"), "seven");
  EXPECT_EQ(*a.objectForIntKey(-12), "minus");
  a.removeObjectForIntKey(7);
  EXPECT_EQ(a.objectForIntKey(7), nullptr);
  EXPECT_EQ(a.allKeys().size(), 1u);
}

TEST(HVDoubleArray, ObjectKeysByIdentityAndMutableValues) {
  // The thread pool's form: owner to its job list.
  int ownerA = 0, ownerB = 0;
  HVDoubleArray<const int*, std::vector<int>> lists;
  lists.setObject({}, &ownerA);
  lists.setObject({}, &ownerB);
  // The lookup returns a pointer to the stored value itself, so the push changes the list in
  // place.
  lists.objectForKey(&ownerB)->push_back(42);
  // Both owners hold 0, yet their lists stay apart because the keys are compared as addresses.
  EXPECT_TRUE(lists.objectForKey(&ownerA)->empty());
  EXPECT_EQ(lists.objectForKey(&ownerB)->front(), 42);
  // Numbers compare by value.
  HVDoubleArray<HVNumber, std::string> boxes;
  boxes.setObject("box", HVNumber::numberWithInt(3));
  EXPECT_EQ(*boxes.objectForKey(HVNumber::numberWithDouble(3.0)), "box");
}

TEST(HVDoubleArray, ArraysLiveInTheReceiversZone) {
  HVZone* zone = HVCreateDedicatedZone(true);
  auto* a = new (zone) HVDoubleArray<std::string, int>;
  // One entry is needed first, as an empty array may have no buffer whose zone could be asked for.
  a->setObject(1, "one");
  EXPECT_EQ(HVZone::zoneOf(a->allKeys().data()), zone);
  EXPECT_EQ(HVZone::zoneOf(a->allObjects().data()), zone);
  delete a;
  // Deleting the object must also give back the blocks of both arrays, and this is counted before
  // the zone is recycled.
  EXPECT_EQ(zone->liveBlocks(), 0u);
  zone->recycle();
}

struct Item {
  explicit Item(int v) : value(v) {}
  int value;
};
// Serves only as a type other than Item.
struct OtherItem {};

TEST(HVRefArcContainer, ReferencesFindTheVeryObjectsAgain) {
  auto a = std::make_shared<Item>(1);
  auto b = std::make_shared<Item>(2);
  auto c = HVRefArcContainer<Item>::container();
  c->addObject(a);
  c->addObjectsFromArray(std::vector<std::shared_ptr<Item>>{b, a});
  // A null object is skipped, while the repeated one is kept, so three remain: a, b, a.
  c->addObject(nullptr);
  ASSERT_EQ(c->allObjects().size(), 3u);
  const std::vector<std::string> refs = c->referenceStrings();
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0], refs[2]);  // one object, one reference
  EXPECT_NE(refs[0], refs[1]);
  for (const std::string& r : refs) EXPECT_EQ(r.find(':'), 16u);  // this process's token, then the id

  HVRefArcContainer<Item> back;
  back.addObjectsFromReferenceStrings(refs);
  ASSERT_EQ(back.allObjects().size(), 3u);
  // Compares the pointers, so an equal copy of the item would not pass.
  EXPECT_EQ(back.allObjects()[0], a);
  EXPECT_EQ(back.allObjects()[1], b);
  EXPECT_EQ(back.allObjects()[2], a);
}

TEST(HVRefArcContainer, ReferencesThatNameNoLiveObjectAreSkipped) {
  auto keep = std::make_shared<Item>(1);
  auto gone = std::make_shared<Item>(2);
  std::vector<std::string> refs;
  {
    // The container shares ownership of its items, so it has to go out of scope before the reset
    // below can free the second one.
    HVRefArcContainer<Item> c;
    c.addObject(keep);
    c.addObject(gone);
    refs = c.referenceStrings();
  }
  gone.reset();
  // A new object at the freed address must not answer the old reference.
  auto newcomer = std::make_shared<Item>(3);
  // The same id under another process's token names nothing here.
  const std::string foreign = std::string(16, refs[0][0] == 'a' ? 'b' : 'a') + refs[0].substr(16);
  // Apart from the foreign reference, these are malformed or out of range: empty, zero, negative,
  // with trailing letters or a leading space, too large for an integer. Each must be passed over
  // without stopping the rest.
  refs.insert(refs.end(), {foreign, "", "0", "-1", "12abc", " 1", "99999999999999999999", "2147483647"});
  HVRefArcContainer<Item> back;
  back.addObjectsFromReferenceStrings(refs);
  ASSERT_EQ(back.allObjects().size(), 1u);
  EXPECT_EQ(back.allObjects()[0], keep);
  // The same reference read as another type finds nothing.
  HVRefArcContainer<OtherItem> wrong;
  // The first reference still names a live Item, so it is the type alone that turns it away.
  wrong.addObjectsFromReferenceStrings(refs);
  EXPECT_TRUE(wrong.allObjects().empty());
}

TEST(HVNumber, DescriptionIsQuoted) {
  struct Case {
    HVNumber n;
    const char* description;
  } cases[] = {
      {HVNumber::numberWithInt(12), "\"12\""},
      {HVNumber::numberWithInt(-3), "\"-3\""},
      {HVNumber::numberWithInt(0), "\"0\""},
      {HVNumber::numberWithDouble(0.5), "\"0.5\""},
      {HVNumber::numberWithDouble(1e21), "\"1e+21\""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.n.description(), c.description);
  EXPECT_EQ(HVNumber::numberWithInt(12).plainDescription(), "12");
  // Conversion to int cuts the fraction off, and a value beyond the range stops at the largest
  // int.
  EXPECT_EQ(HVNumber::numberWithDouble(2.9).intValue(), 2);
  EXPECT_EQ(HVNumber::numberWithDouble(1e300).intValue(), std::numeric_limits<int>::max());
  EXPECT_TRUE(HVNumber::numberWithInt(2) == HVNumber::numberWithDouble(2.0));
  EXPECT_FALSE(HVNumber::numberWithInt(2) == HVNumber::numberWithInt(3));
}

// The number 3 and the text "3" are two different keys of the variant. Reading tries the number
// first, whereas storing and removing touch the text key alone.
TEST(IntKeyedDictionaries, NumberKeysFirstThenDecimalText) {
  using Key = std::variant<int, std::string>;
  std::map<Key, std::string> text{{Key(std::string("3")), "text"}};
  std::map<Key, std::string> number{{Key(3), "number"}};
  std::map<Key, std::string> both{{Key(3), "number"}, {Key(std::string("3")), "text"}};
  ASSERT_NE(objectForIntKey(text, 3), nullptr);
  EXPECT_EQ(*objectForIntKey(text, 3), "text");
  EXPECT_EQ(*objectForIntKey(number, 3), "number");
  EXPECT_EQ(*objectForIntKey(both, 3), "number");
  EXPECT_EQ(objectForIntKey(both, 4), nullptr);

  setObjectForIntKey(number, std::string("stored"), 8);
  // Storing under 8 creates the key "8" and no number key.
  EXPECT_EQ(number.count(Key(std::string("8"))), 1u);
  EXPECT_EQ(number.count(Key(8)), 0u);
  removeObjectForIntKey(both, 3);
  EXPECT_EQ(*objectForIntKey(both, 3), "number");  // only the text entry went
  EXPECT_EQ(both.size(), 1u);

  std::unordered_map<std::string, int> plain;
  setObjectForIntKey(plain, 5, -7);
  EXPECT_EQ(plain.at("-7"), 5);
  // Makes the next call use a const map, so the read must also work without write access.
  const auto& constPlain = plain;
  EXPECT_EQ(*objectForIntKey(constPlain, -7), 5);
  removeObjectForIntKey(plain, -7);
  EXPECT_EQ(objectForIntKey(plain, -7), nullptr);
}

// The range 2, 3 cuts out bytes 2 to 4. A location equal to the size is allowed as long as the
// length is zero.
TEST(RemoveBytes, CutsTheRangeOut) {
  struct Case {
    size_t location, length;
    std::vector<uint8_t> expected;
  } cases[] = {
      {2, 3, {0, 1, 5, 6}},
      {0, 0, {0, 1, 2, 3, 4, 5, 6}},
      {7, 0, {0, 1, 2, 3, 4, 5, 6}},
      {0, 7, {}},
      {0, 2, {2, 3, 4, 5, 6}},
      {5, 2, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data{0, 1, 2, 3, 4, 5, 6};
    removeBytesInRange(data, c.location, c.length);
    EXPECT_EQ(data, c.expected) << c.location << "," << c.length;
  }
  // These start past the end, run one byte past it (5 + 3 = 8), or overflow: 1 + SIZE_MAX wraps to
  // 0, which a plain check of the sum would accept.
  for (auto [loc, len] : {std::pair<size_t, size_t>{8, 0}, {5, 3}, {1, SIZE_MAX}}) {
    std::vector<uint8_t> data{0, 1, 2, 3, 4, 5, 6};
    EXPECT_THROW(removeBytesInRange(data, loc, len), std::out_of_range);
    // A refused range leaves the data at its full length.
    EXPECT_EQ(data.size(), 7u);
  }
}

}  // namespace
