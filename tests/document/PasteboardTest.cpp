// The platform pasteboard on the system clipboard (offscreen here): types,
// data promised and provided on demand, owners, change counts, property
// lists, and object references that never leave the process.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/Archiver.h"
#include "platform/Pasteboard.h"

namespace {

// Exercises declaring, writing and reading types on a pasteboard, both through its own calls and,
// for the general one, through Qt's clipboard as another program would see it. Declaring comes
// first in each test that reads or writes data, because it replaces the previous types and owner.
// A type left unwritten is a promise: the first read calls back into the owner, which answers by
// calling setData on the same pasteboard. The general pasteboard is shared by the tests, so change
// counts are compared with a value read beforehand. Object references are tested apart from this,
// through static calls.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Writes "<type> data" for every type it is asked, except "Nothing".
class RecordingOwner : public PasteboardOwner {
 public:
  // Answers from inside the read that asked, so setData must work while dataForType is still
  // running. For "Nothing" it only records the request, which is how an owner that fails its
  // promise is played.
  void pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) override {
    asked.push_back(type);
    if (type != "Nothing") pasteboard.setData(bytes(type + " data"), type);
  }
  void pasteboardChangedOwner(Pasteboard&) override { ++lost; }
  std::vector<std::string> asked;
  int lost = 0;
};

// Carries no state because the reference tests compare identity only. OtherThing derives from it
// so that a live Thing can be asked for as a type it is not.
struct Thing : Archivable {
  void encodeWithCoder(Archiver&) const override {}
  bool initWithCoder(Unarchiver&) override { return true; }
};
struct OtherThing : Thing {};

}  // namespace

TEST(Pasteboard, DeclaredTypesAndDataOnTheClipboard) {
  Pasteboard& pb = Pasteboard::generalPasteboard();
  const int before = pb.changeCount();
  // The return value is the new change count, and it rises by one per declaration, not per type:
  // two types here still give before + 1.
  EXPECT_EQ(pb.declareTypes({"LayerGroupType", NSTIFFPboardType}, nullptr), before + 1);
  EXPECT_EQ(pb.changeCount(), before + 1);
  EXPECT_EQ(pb.types(), (std::vector<std::string>{"LayerGroupType", "image/tiff"}));
  EXPECT_TRUE(pb.hasType("LayerGroupType"));
  EXPECT_FALSE(pb.hasType("SelGroupType"));
  EXPECT_TRUE(pb.setData(bytes("abc"), "LayerGroupType"));
  EXPECT_FALSE(pb.setData(bytes("x"), "SelGroupType"));  // not declared
  EXPECT_EQ(pb.dataForType("LayerGroupType"), bytes("abc"));
  EXPECT_EQ(pb.dataForType("SelGroupType"), std::nullopt);
  EXPECT_EQ(pb.dataForType(NSTIFFPboardType), std::nullopt);  // declared, never written

  // What Qt, and so any other application, sees.
  const QMimeData* seen = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->hasFormat("LayerGroupType"));
  EXPECT_EQ(seen->data("LayerGroupType"), QByteArray("abc"));
}

TEST(Pasteboard, PromisedDataIsAskedOfTheOwnerOnce) {
  Pasteboard& pb = Pasteboard::generalPasteboard();
  RecordingOwner owner;
  pb.declareTypes({"LayerGroupType", "LayerGroupReferenceType", "Nothing"}, &owner);
  // Declaring must not fetch anything; the owner is asked only when a type is read.
  EXPECT_TRUE(owner.asked.empty());
  EXPECT_EQ(pb.dataForType("LayerGroupReferenceType"), bytes("LayerGroupReferenceType data"));
  EXPECT_EQ(pb.dataForType("LayerGroupReferenceType"), bytes("LayerGroupReferenceType data"));
  EXPECT_EQ(pb.dataForType("Nothing"), std::nullopt);
  EXPECT_EQ(pb.dataForType("Nothing"), std::nullopt);
  // Four reads made two requests. The answered type was kept after the first read, and the
  // unanswered one is not asked for again either.
  EXPECT_EQ(owner.asked, (std::vector<std::string>{"LayerGroupReferenceType", "Nothing"}));
  // A reader through Qt is served the same way.
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("LayerGroupType"), QByteArray("LayerGroupType data"));
  // The read through Qt added the third request, for LayerGroupType, after the two listed above.
  EXPECT_EQ(owner.asked.size(), 3u);
  // The owner is a local while the general pasteboard outlives the test, so it is replaced here
  // before it goes out of scope.
  pb.declareTypes({}, nullptr);
  EXPECT_EQ(owner.lost, 1);
}

TEST(Pasteboard, OwnersLearnWhenTheyLoseThePasteboard) {
  Pasteboard& pb = Pasteboard::generalPasteboard();
  RecordingOwner first, second;
  pb.declareTypes({"A"}, &first);
  pb.declareTypes({"B"}, &second);
  EXPECT_EQ(first.lost, 1);
  EXPECT_EQ(second.lost, 0);
  EXPECT_EQ(pb.types(), std::vector<std::string>{"B"});

  // Another application takes the clipboard.
  const int before = pb.changeCount();
  QGuiApplication::clipboard()->setText("from elsewhere");
  // Checked before any further pasteboard call, so the owner has to hear of the loss from the
  // clipboard change itself and not from a later query.
  EXPECT_EQ(second.lost, 1);
  EXPECT_GT(pb.changeCount(), before);
  EXPECT_FALSE(pb.hasType("B"));
  EXPECT_FALSE(pb.setData(bytes("late"), "B"));
  // Losing the pasteboard does not make the owner deliver its unread promise for "B".
  EXPECT_TRUE(second.asked.empty());
  EXPECT_EQ(pb.stringForType("text/plain"), "from elsewhere");  // others' data reads too
}

TEST(Pasteboard, PrivatePasteboardTellsItsOwnerWhenItGoes) {
  RecordingOwner owner;
  const QMimeData* clipboardBefore = QGuiApplication::clipboard()->mimeData();
  {
    // The inner scope ends this pasteboard while its owner, declared outside, is still alive to be
    // told. No later declaration happens, so the single loss counted afterwards comes from the
    // destruction.
    Pasteboard drag;
    drag.declareTypes({"LayerGroupType"}, &owner);
    EXPECT_EQ(drag.dataForType("LayerGroupType"), bytes("LayerGroupType data"));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData(), clipboardBefore);  // not on the clipboard
  }
  EXPECT_EQ(owner.lost, 1);
}

TEST(Pasteboard, StringsAndPropertyLists) {
  Pasteboard pb;
  pb.declareTypes({"LayerPositionType", "ActionType", NSFilenamesPboardType}, nullptr);
  EXPECT_TRUE(pb.setString("12.5/-3", "LayerPositionType"));
  EXPECT_EQ(pb.stringForType("LayerPositionType"), "12.5/-3");

  PlistValue dict;
  dict.setObjectForKey("EngineName", PlistValue("BlurEngine"));
  dict.setObjectForKey("Radius", PlistValue("3.0 points"));
  EXPECT_TRUE(pb.setPropertyList(dict, "ActionType"));
  EXPECT_EQ(pb.propertyListForType("ActionType"), dict);

  // A space and a # would both need escaping in a URL, so the second path shows that names come
  // back exactly as given.
  PlistValue paths(PlistValue::Array{PlistValue("/tmp/photo.tiff"), PlistValue("/tmp/a b#c.ovlayer")});
  EXPECT_TRUE(pb.setPropertyList(paths, NSFilenamesPboardType));
  EXPECT_EQ(pb.propertyListForType(NSFilenamesPboardType), paths);
  // The file names type takes an array only; a lone string is refused even though it is a path.
  EXPECT_FALSE(pb.setPropertyList(PlistValue("/not/an/array"), NSFilenamesPboardType));
}

TEST(Pasteboard, FileNamesAreAUriListForOtherApplications) {
  Pasteboard& pb = Pasteboard::generalPasteboard();
  pb.declareTypes({NSFilenamesPboardType}, nullptr);
  ASSERT_TRUE(pb.setPropertyList(PlistValue(PlistValue::Array{PlistValue("/tmp/photo 1.tiff")}),
                                 NSFilenamesPboardType));
  const QList<QUrl> urls = QGuiApplication::clipboard()->mimeData()->urls();
  ASSERT_EQ(urls.size(), 1);
  EXPECT_EQ(urls[0].toLocalFile(), "/tmp/photo 1.tiff");

  // And a list written by another application reads as paths (other URLs are left out).
  auto* foreign = new QMimeData;
  foreign->setUrls({QUrl::fromLocalFile("/home/u/x.tiff"), QUrl("https://example.com/y.tiff")});
  // The clipboard takes ownership of the object, so the test must not delete it. Nothing is
  // declared afterwards: the read below works on data the pasteboard did not write.
  QGuiApplication::clipboard()->setMimeData(foreign);
  EXPECT_EQ(pb.propertyListForType(NSFilenamesPboardType),
            PlistValue(PlistValue::Array{PlistValue("/home/u/x.tiff")}));
}

TEST(Pasteboard, ReferencesResolveOnlyToLiveObjectsOfThisProcess) {
  auto thing = std::make_shared<Thing>();
  const std::string ref = Pasteboard::referenceForObject(thing);
  EXPECT_EQ(Pasteboard::referenceForObject(thing), ref);  // one reference per object
  EXPECT_EQ(Pasteboard::objectForReference(ref), thing);
  EXPECT_EQ(Pasteboard::objectForReference<Thing>(ref), thing);
  EXPECT_EQ(Pasteboard::objectForReference<OtherThing>(ref), nullptr);  // not of the kind asked for
  // The reference must not contain the object's address in decimal.
  EXPECT_EQ(ref.find(std::to_string(reinterpret_cast<uintptr_t>(thing.get()))), std::string::npos);

  auto other = std::make_shared<Thing>();
  EXPECT_NE(Pasteboard::referenceForObject(other), ref);
  EXPECT_EQ(Pasteboard::referenceForObject(nullptr), "");

  // Gone: stale, even when a new object takes the old one's place.
  thing.reset();
  // The test's only pointer was just released, so a null answer also shows that handing out a
  // reference does not keep the object alive.
  EXPECT_EQ(Pasteboard::objectForReference(ref), nullptr);
  // The allocator may give this object the address just freed, so a table matching on address
  // alone could confuse the two.
  auto successor = std::make_shared<Thing>();
  EXPECT_NE(Pasteboard::referenceForObject(successor), ref);
  EXPECT_EQ(Pasteboard::objectForReference(ref), nullptr);

  // Another process's references, and text that is no reference at all.
  const std::string mine = Pasteboard::referenceForObject(other);
  const size_t colon = mine.find(':');
  ASSERT_NE(colon, std::string::npos);
  std::string foreign = mine;
  // Swapping the first character for a different digit guarantees another token, while the number
  // after the colon still belongs to a live object. Only the token can cause the refusal.
  foreign[0] = foreign[0] == '0' ? '1' : '0';
  const std::string token = mine.substr(0, colon);
  // Most entries keep the valid token and spoil just the number: missing, not a digit, signed,
  // padded with a space, or too large for 64 bits. Parsing therefore has to be strict, since a
  // lenient reader would take "+1" or " 1" as 1.
  for (const std::string& bad :
       {foreign, std::string(), std::string("12"), token, token + ":", token + ":x", token + ":-1",
        token + ":+1", token + ": 1", token + ":1 ", token + ":99999999999999999999999", token + "::1",
        std::to_string(reinterpret_cast<uintptr_t>(other.get()))}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Pasteboard::objectForReference(bad), nullptr);
  }
}

TEST(Pasteboard, ReferenceTableForgetsObjectsThatWent) {
  auto keep = std::make_shared<Thing>();
  const std::string kept = Pasteboard::referenceForObject(keep);
  std::vector<std::string> gone;
  // Each temporary dies at the end of its own statement, so later objects may reuse earlier
  // addresses. All 1000 references must still be stale, and the one made before them must still
  // resolve.
  for (int i = 0; i < 1000; ++i) gone.push_back(Pasteboard::referenceForObject(std::make_shared<Thing>()));
  for (const auto& r : gone) EXPECT_EQ(Pasteboard::objectForReference(r), nullptr);
  EXPECT_EQ(Pasteboard::objectForReference(kept), keep);
}
