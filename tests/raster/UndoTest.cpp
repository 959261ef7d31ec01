// The undo history: stepping, dropping redo steps, trimming to the document
// preferences' limits, and its archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/DocPrefs.h"
#include "platform/ArchiveFormat.h"
#include "platform/Archiver.h"
#include "platform/UserDefaults.h"
#include "raster/UndoEntry.h"
#include "raster/UndoHistory.h"

namespace {

constexpr int64_t MB = 1 << 20;

// An entry that records the calls it gets in a shared log.
class LoggingEntry : public UndoEntry {
 public:
  LoggingEntry() = default;
  LoggingEntry(std::string name, int64_t bytes, std::vector<std::string>* log = nullptr)
      : name_(std::move(name)), bytes_(bytes), log_(log) {}

  // A claimed figure with no memory behind it, so entries of many megabytes cost nothing to test.
  int64_t size() const override { return bytes_; }
  std::string title() const override { return name_; }
  // Logs after the base call, while performRedo logs before it. Entries made without a log skip
  // this, as do those read from an archive.
  void performUndo() override {
    UndoEntry::performUndo();
    if (log_) log_->push_back("undo " + name_);
  }
  void performRedo() override {
    if (log_) log_->push_back("redo " + name_);
    UndoEntry::performRedo();
  }
  void setDocument(Document* document) override { document_ = document; }
  Document* document() const { return document_; }

  // The order, base part, then name, then size, must match initWithCoder. The log and the document
  // are not archived.
  void encodeWithCoder(Archiver& coder) const override {
    UndoEntry::encodeWithCoder(coder);
    coder.encodeString(name_);
    coder.encodeInt64(bytes_);
  }
  // Both fields are read before failed() is asked once, so an archive cut inside either one still
  // makes the entry unreadable.
  bool initWithCoder(Unarchiver& coder) override {
    if (!UndoEntry::initWithCoder(coder)) return false;
    name_ = coder.decodeString();
    bytes_ = coder.decodeInt64();
    return !coder.failed();
  }

 private:
  std::string name_;
  int64_t bytes_ = 0;
  // Not owned: the vector must outlive any stepping of the entry.
  std::vector<std::string>* log_ = nullptr;
  Document* document_ = nullptr;
};

}  // namespace

// Stands at global scope, between the two unnamed namespace blocks; LoggingEntry can still be
// named here because such a namespace's members are visible in the scope around it.
OV_REGISTER_ARCHIVABLE(LoggingEntry, 1, UndoEntry)

namespace {

class UndoHistoryTest : public ::testing::Test {
 protected:
  // Without this, stored limits would leak into later tests, and the one that expects the initial
  // values would depend on the order of the run.
  void TearDown() override {
    UserDefaults& d = UserDefaults::standardUserDefaults();
    for (const char* key : {"minUndo", "maxUndo", "maxUndoMem"}) d.removeObjectForKey(key);
  }
  // The first two are numbers of steps, the third is in megabytes. Storing them trims nothing by
  // itself; a history applies them when an entry is added or checkLimits is called.
  static void setLimits(int minUndo, int maxUndo, int maxUndoMem) {
    UserDefaults& d = UserDefaults::standardUserDefaults();
    d.setInteger(minUndo, "minUndo");
    d.setInteger(maxUndo, "maxUndo");
    d.setInteger(maxUndoMem, "maxUndoMem");
  }
  static std::vector<std::string> titles(const UndoHistory& h) {
    std::vector<std::string> out;
    for (const auto& e : h.undoLevels()) out.push_back(e->title());
    return out;
  }
  static std::shared_ptr<LoggingEntry> entry(const std::string& name, int64_t bytes = 0,
                                             std::vector<std::string>* log = nullptr) {
    return std::make_shared<LoggingEntry>(name, bytes, log);
  }
};

TEST_F(UndoHistoryTest, PreferencesHaveTheirInitialValuesUntilStored) {
  DocPrefs& prefs = DocPrefs::sharedInstance();
  EXPECT_EQ(prefs.minUndoLevels(), 1);
  EXPECT_EQ(prefs.maxUndoLevels(), 20);
  EXPECT_EQ(prefs.maxUndoMemory(), 256 * MB);

  // A stored 0 is a real setting and must not fall back to the initial value.
  setLimits(0, 0, 0);
  EXPECT_EQ(prefs.minUndoLevels(), 0);
  EXPECT_EQ(prefs.maxUndoLevels(), 0);
  EXPECT_EQ(prefs.maxUndoMemory(), 0);

  // Beyond an int's range in bytes; a negative budget is no budget.
  setLimits(3, 7, 4096);
  EXPECT_EQ(prefs.minUndoLevels(), 3);
  EXPECT_EQ(prefs.maxUndoLevels(), 7);
  // 4096 MB is 4294967296 bytes, twice what an int can hold, so the product has to be formed in 64
  // bits.
  EXPECT_EQ(prefs.maxUndoMemory(), int64_t{4096} * MB);
  setLimits(3, 7, -5);
  EXPECT_EQ(prefs.maxUndoMemory(), 0);
}

TEST_F(UndoHistoryTest, AddingDropsTheUndoneStepsNewestFirst) {
  UndoHistory h;
  auto a = entry("A"), d = entry("D");
  std::weak_ptr<UndoEntry> b, c;
  {
    // These owners end with the block, leaving the history as the sole holder of B and C. Their
    // weak pointers can then show whether it lets go of them.
    auto bb = entry("B"), cc = entry("C");
    b = bb;
    c = cc;
    h.addUndoEntry(a);
    h.addUndoEntry(bb);
    h.addUndoEntry(cc);
  }
  // Two undos take the level from 3 to 1, so B and C are the redo steps that adding D has to
  // discard.
  h.performUndo();
  h.performUndo();
  EXPECT_EQ(h.currentLevel(), 1);
  EXPECT_TRUE(h.canUndo());
  EXPECT_TRUE(h.canRedo());
  h.addUndoEntry(d);
  EXPECT_EQ(titles(h), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(h.currentLevel(), 2);
  EXPECT_FALSE(h.canRedo());
  EXPECT_TRUE(b.expired());
  EXPECT_TRUE(c.expired());

  // A null entry is ignored: neither the list nor the level changes.
  h.addUndoEntry(nullptr);
  EXPECT_EQ(h.undoLevels().size(), 2u);
  EXPECT_EQ(h.currentLevel(), 2);
}

TEST_F(UndoHistoryTest, UndoAndRedoStepThePositionAndTellTheEntry) {
  std::vector<std::string> log;
  UndoHistory h;
  h.performUndo();  // nothing to undo
  h.performRedo();  // nothing to redo
  EXPECT_EQ(h.currentLevel(), 0);
  EXPECT_FALSE(h.canUndo());
  EXPECT_FALSE(h.canRedo());

  h.addUndoEntry(entry("A", 0, &log));
  h.addUndoEntry(entry("B", 0, &log));
  h.performUndo();
  EXPECT_EQ(h.currentLevel(), 1);
  h.performRedo();
  EXPECT_EQ(h.currentLevel(), 2);
  h.performRedo();  // at the end: nothing
  h.performUndo();
  h.performUndo();
  h.performUndo();  // at the start: nothing
  EXPECT_EQ(h.currentLevel(), 0);
  // Ten step calls leave four lines, since the calls made at either end, or on the empty history,
  // reach no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"undo B", "redo B", "undo B", "undo A"}));
}

TEST_F(UndoHistoryTest, BaseEntryDoesNothingAndHasDefaults) {
  UndoEntry e;
  EXPECT_EQ(e.size(), 0);
  EXPECT_EQ(e.title(), "Undo entry");
}

// Each case adds entries of the given sizes (MB, oldest first) one by one
// under the limits and checks which stay.
struct TrimCase {
  const char* name;
  int minUndo, maxUndo, maxUndoMem;
  std::vector<int> sizesMB;
  std::vector<std::string> kept;  // titles, oldest first; current is their count
};

TEST_F(UndoHistoryTest, TrimsToTheLevelAndMemoryLimits) {
  // The newest minUndo steps stay whatever their size; older ones stay while both the count and
  // the running total fit. With sizes 6, 3, 4 and a budget of 10, the newest two make 7 and stay,
  // and the oldest would make 13 and goes. With 1, 1, 1, 9 the sum 9 + 1 just fits, so "2" and "3"
  // remain.
  const std::vector<TrimCase> cases = {
      {"budget breaks at the oldest", 0, 10, 10, {6, 3, 4}, {"1", "2"}},
      {"budget breaks, minimum 2 keeps two", 2, 2, 10, {6, 3, 4}, {"1", "2"}},
      {"exactly the budget stays", 0, 10, 13, {6, 3, 4}, {"0", "1", "2"}},
      {"one byte over: the older ones go", 0, 10, 12, {6, 3, 4}, {"1", "2"}},
      {"minimum keeps steps whatever their size", 3, 10, 1, {6, 3, 4}, {"0", "1", "2"}},
      {"maximum below minimum is raised", 5, 3, 1000, {1, 1, 1, 1, 1, 1}, {"1", "2", "3", "4", "5"}},
      {"maximum 2 with a generous budget", 0, 2, 1000, {1, 1, 1}, {"1", "2"}},
      {"too large alone, minimum 0", 0, 10, 10, {11}, {}},
      {"too large alone, minimum 1", 1, 10, 10, {11}, {"0"}},
      {"all settings 0", 0, 0, 0, {0, 0, 1}, {}},
      {"maximum 0 overrides the budget", 0, 0, 1000, {1}, {}},
      {"minimum wins over maximum 0", 1, 0, 0, {5, 5}, {"1"}},
      {"a large newest step drops all older ones", 0, 10, 10, {1, 1, 1, 9}, {"2", "3"}},
      {"negative levels count as none", -4, -2, 1000, {1, 1}, {}},
  };
  for (const TrimCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    setLimits(tc.minUndo, tc.maxUndo, tc.maxUndoMem);
    UndoHistory h;
    // Titles are the indexes into sizesMB. The limits apply at every add, so a step dropped early
    // is gone even if later ones are small.
    for (size_t i = 0; i < tc.sizesMB.size(); ++i) h.addUndoEntry(entry(std::to_string(i), tc.sizesMB[i] * MB));
    EXPECT_EQ(titles(h), tc.kept);
    // Nothing was undone, so the level must have moved down with each dropped step and equal the
    // number left.
    EXPECT_EQ(h.currentLevel(), static_cast<int>(tc.kept.size()));
  }
}

TEST_F(UndoHistoryTest, UndoneStepsAreNeitherCountedNorTrimmed) {
  setLimits(0, 10, 1000);
  UndoHistory h;
  for (const char* n : {"A", "B", "C"}) h.addUndoEntry(entry(n, 4 * MB));
  h.performUndo();
  // A and B are done, C is undone. One level allows B alone, so A goes. B's 4 MB fits the budget
  // of 5, which it would not if C's 4 MB were counted too.
  setLimits(0, 1, 5);
  h.checkLimits();
  EXPECT_EQ(titles(h), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(h.currentLevel(), 1);
  EXPECT_TRUE(h.canRedo());
}

TEST_F(UndoHistoryTest, FreeLevelsEmptiesEverything) {
  UndoHistory h;
  h.addUndoEntry(entry("A"));
  h.addUndoEntry(entry("B"));
  // Leaves one done and one undone step, so both sides of the position have something to free.
  h.performUndo();
  h.freeLevels();
  EXPECT_TRUE(h.undoLevels().empty());
  EXPECT_EQ(h.currentLevel(), 0);
  EXPECT_FALSE(h.canUndo());
  EXPECT_FALSE(h.canRedo());
}

TEST_F(UndoHistoryTest, ArchiveRoundTripsEntriesAndPosition) {
  auto h = std::make_shared<UndoHistory>();
  h->addUndoEntry(entry("A", 3));
  h->addUndoEntry(std::make_shared<UndoEntry>());
  h->addUndoEntry(entry("C", 5));
  // Puts the position at 2 of 3, which differs from both the start and the end, so a reader that
  // reset it would be noticed.
  h->performUndo();
  const std::vector<uint8_t> bytes = Archiver::archivedDataWithRootObject(h);

  auto back = Unarchiver::unarchiveObjectWithData<UndoHistory>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(titles(*back), (std::vector<std::string>{"A", "Undo entry", "C"}));
  EXPECT_EQ(back->currentLevel(), 2);
  EXPECT_EQ(back->undoLevels()[2]->size(), 5);

  // The reader hands the history its document, which passes it on.
  Document* doc = reinterpret_cast<Document*>(back.get());
  back->setDocument(doc);
  // Entries 0 and 2 are checked because the plain UndoEntry between them has no document() to ask.
  EXPECT_EQ(std::dynamic_pointer_cast<LoggingEntry>(back->undoLevels()[0])->document(), doc);
  EXPECT_EQ(std::dynamic_pointer_cast<LoggingEntry>(back->undoLevels()[2])->document(), doc);

  // Tries each proper prefix, from empty to one byte short; none may yield a partly filled
  // history.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(Unarchiver::unarchiveObjectWithData<UndoHistory>(cut)) << "truncated to " << n;
  }
}


TEST_F(UndoHistoryTest, ArchivedPositionMustLieWithinTheEntries) {
  // One entry, all done: the position is written as the archive's last int.
  auto h = std::make_shared<UndoHistory>();
  h->addUndoEntry(entry("A", 3));
  const std::vector<uint8_t> bytes = Archiver::archivedDataWithRootObject(h);
  // The tag byte followed by the value 1 in four bytes, lowest first.
  const std::vector<uint8_t> one = {archiveformat::kInt32, 1, 0, 0, 0};
  // Searches for the last match, because the same five bytes could also occur earlier in the
  // archive.
  const auto at = std::find_end(bytes.begin(), bytes.end(), one.begin(), one.end());
  ASSERT_NE(at, bytes.end());
  const struct {
    int32_t position;
    // With one entry the valid positions are 0 and 1: the count itself is allowed, anything above
    // it or below zero is refused.
    bool readable;
  } cases[] = {{0, true}, {1, true}, {2, false}, {-1, false}, {INT32_MAX, false}};
  for (const auto& c : cases) {
    std::vector<uint8_t> patched = bytes;
    // The + 1 skips the tag. Position 2 becomes 02 00 00 00, and -1, converted to unsigned first,
    // becomes FF FF FF FF.
    for (int i = 0; i < 4; ++i) patched[size_t(at - bytes.begin()) + 1 + size_t(i)] = uint8_t(uint32_t(c.position) >> (8 * i));
    auto back = Unarchiver::unarchiveObjectWithData<UndoHistory>(patched);
    ASSERT_EQ(bool(back), c.readable) << "position " << c.position;
    if (!back) continue;
    EXPECT_EQ(back->currentLevel(), c.position);
    EXPECT_EQ(back->canRedo(), c.position == 0);
    // Stepping past either end does nothing.
    back->performRedo();
    back->performRedo();
    EXPECT_EQ(back->currentLevel(), 1);
    back->performUndo();
    back->performUndo();
    EXPECT_EQ(back->currentLevel(), 0);
  }
}

}  // namespace
