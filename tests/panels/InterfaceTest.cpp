/*
 * Checks how panel classes derive names, icons, texts and default settings from their module,
 * where previews of saved settings are stored and looked up, and how panels are opened, listed and
 * sent mouse hooks. Small classes registered here stand beside those of a test module, which
 * panelClass loads before it asks ClassRegistry for a panel by name. The preview tests share a
 * fixture that makes and removes the preview folder. The inspector and hook tests write to
 * function-level logs that live as long as the process, so each clears its log first.
 */
#include "engine/core/ActionData.h"
#include "engine/core/EngineData.h"
#include "engine/modules/BundleMain.h"
#include "engine/modules/Interface.h"
#include "support/ModuleTestSupport.h"
#include "engine/modules/ParameterInspector.h"
#include "kit/LibraryPaths.h"
#include "platform/BitmapImageRep.h"
#include "platform/ClassRegistry.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using namespace moduletest;

const std::string kDefaultPreview = "#000000 80x80";  // its corner is transparent
// Written in the form looks() returns, colour then size: an 8 by 8 image filled with #102030 reads
// "#102030 8x8". The colours all differ, so a fallback to the wrong image fails the comparison.
const std::string kModuleIcon = "#2040c0 32x32";
const std::string kEngineIcon = "#20a040 32x32";
const std::string kUnknownIcon = "#c02020 32x32";
const std::string kBlurIcon = "#e0e020 16x16";
const std::string kWhetPreview = "#e020e0 24x24";

class MotionBlurInterface : public Interface {};
OV_REGISTER_CLASS(MotionBlurInterface, Interface)
class XInterface : public Interface {};
OV_REGISTER_CLASS(XInterface, Interface)
class Knob : public Interface {};
// Has no "Interface" at the end of its name, which is the case where no root name can be derived.
OV_REGISTER_CLASS(Knob, Interface)
class OddTypeInterface : public Interface {
 public:
  // Matches neither of the kinds that have an inspector, so runImmediateDialog has nothing to open
  // for it.
  int interfaceType() const override { return 2; }
};
OV_REGISTER_CLASS(OddTypeInterface, Interface)

std::shared_ptr<Interface> panelClass(const std::string& name) {
  // Must come before the lookup, because names such as BlurInterface belong to the test module's
  // classes.
  sharedManagerWithPanelModule();
  auto panel = ClassRegistry::shared().create<Interface>(name);
  // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void.
  EXPECT_TRUE(panel) << name;
  return panel;
}

TEST(Interface, TheClassHearsOfTheApplicationQuitting) {
  // Set up with the class-wide state, the first time panels are looked at.
  (void)Interface::livePanels();
  EXPECT_TRUE(Interface::observesTermination());
  Interface::applicationWillTerminate();  // nothing to save: no panel is touched
  // The list is shared by the whole process, so this also relies on other tests having let go of
  // their panels.
  EXPECT_TRUE(Interface::livePanels().empty());
}

TEST(Interface, RootNameIsTheClassNameWithoutInterface) {
  // The suffix is cut off, so "XInterface" gives "X". A name without the suffix gives an empty
  // root, not the whole name, and so does the suffix alone.
  const std::pair<const char*, const char*> cases[] = {
      {"MotionBlurInterface", "MotionBlur"}, {"XInterface", "X"}, {"Knob", ""}, {"Interface", ""}};
  for (const auto& [name, root] : cases) {
    auto panel = ClassRegistry::shared().create<Interface>(name);
    ASSERT_TRUE(panel) << name;
    EXPECT_EQ(panel->iconRootName(), root) << name;
    EXPECT_EQ(panel->nibName(), root) << name;
  }
}

TEST(Interface, IconsFallBackToTheKindsImage) {
  const std::pair<const char*, std::string> cases[] = {
      {"BlurInterface", kBlurIcon},     // the module's Blur.tiff
      {"WhetInterface", kModuleIcon},  // an action without icon
      {"RescaleInterface", kEngineIcon},  // an engine without icon
      {"Interface", kUnknownIcon},       // the base class itself
  };
  for (const auto& [name, icon] : cases) {
    EXPECT_EQ(looks(panelClass(name)->icon()), icon) << name;
    // This is a second panel of the same class, so the first lookup must not leave anything behind
    // that changes the next answer.
    EXPECT_EQ(looks(panelClass(name)->icon()), icon) << name << ", asked again";
  }
  EXPECT_EQ(looks(BundleMain::iconForClassRootName("Blur")), kBlurIcon);
  // Asked by root name there is no fallback to a kind's image: a module without a panel class
  // gives a null image.
  EXPECT_TRUE(BundleMain::iconForClassRootName("Hook").isNull());
}

TEST(Interface, TextsAndDefaultsFromTheModule) {
  auto blur = panelClass("BlurInterface");
  EXPECT_EQ(blur->localizedStringForKey("Greeting"), "Hello");
  // A key without a text gives no value, so callers can tell it from a text that is empty.
  EXPECT_EQ(blur->localizedStringForKey("Missing"), std::nullopt);
  EXPECT_EQ(blur->defaultEngineComment(), "Softens the image");
  EXPECT_EQ(panelClass("WhetInterface")->defaultEngineComment(), "");

  // Creating the data by root name already applies the panel's defaults;
  // modifyDataToReflectDefaults is not called for it here.
  auto data = ActionData::engineDataForRootName("Blur");
  EXPECT_EQ(data->comment(), "Softens the image");
  EXPECT_EQ(data->intForKey("Radius"), 3);
  EXPECT_EQ(data->compositing(), "Copy");
  EXPECT_EQ(data->intensity(), 1.0);
  // A comment already there is kept.
  data->setComment("mine");
  blur->modifyDataToReflectDefaults(*data);
  EXPECT_EQ(data->comment(), "mine");

  // The module's own settings survive the shared action defaults.
  auto sharp = ActionData::engineDataForRootName("Whet");
  EXPECT_EQ(sharp->compositing(), "Add");
  EXPECT_EQ(sharp->intensity(), 0.5);
  EXPECT_EQ(sharp->filtering(), "All");
  // The key is present with an empty text, rather than absent, when the module supplies no
  // comment.
  EXPECT_EQ(sharp->objectForKey(commentKey), PlistValue(""));

  // Defaults that set nothing: the shared action settings and the base's comment.
  auto emboss = ActionData::engineDataForRootName("Emboss");
  std::vector<std::string> keys;
  // Only the keys are collected, and they are compared as a list, so a default added to the shared
  // set fails here.
  for (const auto& [key, value] : emboss->dictionary().asDictionary()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Comment", "Compositing", "Filtering", "Intensity", "ModuleName"}));

  // No panel class: nothing but the module name.
  auto hook = EngineData::engineDataForRootName("Hook");
  // The whole dictionary is compared, so a single default slipping in would show.
  EXPECT_EQ(hook->dictionary(), PlistValue(PlistValue::Dictionary{{moduleKey, PlistValue("Hook")}}));
}

// Gives each preview test a WhetInterface panel and an empty preview folder. Removing the whole
// folder afterwards keeps a class override saved by one test from being found by the next.
struct PreviewIcons : ::testing::Test {
  void SetUp() override {
    sharp = panelClass("WhetInterface");
    fs::create_directories(previewPath());
  }
  void TearDown() override { fs::remove_all(previewPath()); }
  // One flat colour and a chosen size are enough to recognise the image again through looks().
  static QImage solid(const char* colour, int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(colour));
    return image;
  }
  std::shared_ptr<Interface> sharp;
};

TEST_F(PreviewIcons, PathOrderDataThenOverrideThenTheClasssOwn) {
  auto data = ActionData::engineDataForRootName("Whet");
  // Set before saving, because the file name is made of module name and title: "Whet" and "Soft"
  // give WhetSoft.tiff.
  data->setTitle("Soft");
  // With data, the image is saved for that data alone and its path is recorded in it. Without
  // data, as in the next call, it becomes the override for the class.
  ASSERT_TRUE(sharp->setDefaultPreviewIcon(solid("#102030", 8), *data));
  ASSERT_TRUE(sharp->setDefaultPreviewIcon(solid("#405060", 9)));
  const std::string own = previewPath() + "/WhetSoft.tiff";
  // The stored path is shortened with "~", while previewIconPathForEngineData gives the full path.
  EXPECT_EQ(data->objectForKey(previewFileNameKey).asString(), "~/data/Hollvane/Orvella/Previews/WhetSoft.tiff");
  EXPECT_EQ(sharp->previewIconPathForEngineData(data.get()), own);
  EXPECT_EQ(looks(data->previewIcon()), "#102030 8x8");

  // The data still names the deleted file, so the lookup has to test that the file exists and not
  // merely that a name is stored.
  fs::remove(own);  // deleted: the override the user set for the class
  EXPECT_EQ(sharp->previewIconPathForEngineData(data.get()), previewPath() + "/.WhetPreview.tiff");
  EXPECT_EQ(sharp->existingOverrideClassPreviewIconPath(), previewPath() + "/.WhetPreview.tiff");
  EXPECT_EQ(looks(data->previewIcon()), "#405060 9x9");

  fs::remove(sharp->overrideClassPreviewIconPath());  // then the module's WhetPreview.tiff
  EXPECT_FALSE(sharp->existingOverrideClassPreviewIconPath());
  EXPECT_EQ(looks(data->previewIcon()), kWhetPreview);
  EXPECT_EQ(looks(BundleMain::previewIconForClassRootName("Whet")), kWhetPreview);

  // A relative name is a resource of the module.
  data->setObject(PlistValue("Blur"), previewFileNameKey);
  EXPECT_EQ(looks(data->previewIcon()), kBlurIcon);

  // Nothing readable at all: the default preview image.
  auto emboss = ActionData::engineDataForRootName("Emboss");
  emboss->setObject(PlistValue("~/data/Hollvane/Orvella/Previews/Gone.tiff"), previewFileNameKey);
  // No path is found for the data, yet previewIcon() still returns an image.
  EXPECT_FALSE(panelClass("EmbossInterface")->previewIconPathForEngineData(emboss.get()));
  EXPECT_EQ(looks(emboss->previewIcon()), kDefaultPreview);
}

// A stored path counts only if the file it leads to lies in the preview folder; otherwise the
// lookup goes on as if nothing were stored.
TEST_F(PreviewIcons, AStoredPathOutsideThePreviewFolderIsNotRead) {
  const fs::path elsewhere = fs::path(testsupport::makeTempDir("elsewhere")) / "Theirs.tiff";
  // A real TIFF is written there, so a refusal cannot be put down to unreadable contents.
  auto rep = BitmapImageRep::imageRepWithImage(solid("#ffffff", 4));
  ASSERT_TRUE(rep);
  const auto tiff = rep->TIFFRepresentation();
  std::ofstream(elsewhere, std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
  // The link itself lies in the folder and only its target does not, so comparing the path's
  // beginning is not enough.
  fs::create_symlink(elsewhere, fs::path(previewPath()) / "Link.tiff");
  auto data = ActionData::engineDataForRootName("Whet");
  // The third path begins with the preview folder and climbs out of it through "..", the fourth is
  // a device whose reading would not end, and the last is a relative name that leaves the module's
  // resources.
  for (const std::string& path : {elsewhere.string(), previewPath() + "/Link.tiff",
                                  previewPath() + "/../../../../cache/../" + elsewhere.filename().string(),
                                  std::string("/dev/zero"), std::string("../../Blur")}) {
    data->setObject(PlistValue(path), previewFileNameKey);
    // The folder holds no class override in this test, so the module's own preview is next in
    // line.
    EXPECT_EQ(looks(data->previewIcon()), kWhetPreview) << path;
  }
}

TEST_F(PreviewIcons, UniqueNamesCountOnAndStayInTheFolder) {
  auto data = ActionData::engineDataForRootName("Whet");
  data->setTitle("Soft");
  // The contents are no image: a name is taken as soon as a file exists under it. With WhetSoft
  // and WhetSoft1 taken, the next is WhetSoft2.
  writeText(fs::path(previewPath()) / "WhetSoft.tiff", "x");
  writeText(fs::path(previewPath()) / "WhetSoft1.tiff", "x");
  EXPECT_EQ(sharp->uniquePreviewIconNameForEngineData(*data), previewPath() + "/WhetSoft2.tiff");
  ASSERT_TRUE(sharp->setDefaultPreviewIcon(solid("#123456", 5), *data));
  auto written = BitmapImageRep::imageRepWithContentsOfFile(previewPath() + "/WhetSoft2.tiff");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->compression(), NSTIFFCompressionLZW);
  // Saving has used up WhetSoft2, so the same question now gives 3.
  EXPECT_EQ(sharp->uniquePreviewIconNameForEngineData(*data), previewPath() + "/WhetSoft3.tiff");

  struct Case {
    const char* module;
    const char* title;
    const char* file;
  };
  // Module and title are joined, slashes become underscores and leading dots go. "/abs" and
  // "/path" give "_abs_path"; "../up" becomes ".._up" and then "_up". If nothing is left, as with
  // "...", the name is "Preview".
  const Case cases[] = {
      {"Whet", "../../x", "Whet.._.._x.tiff"},
      {nullptr, "../up", "_up.tiff"},
      {nullptr, ".hidden", "hidden.tiff"},
      {nullptr, "...", "Preview.tiff"},
      {nullptr, nullptr, "Preview.tiff"},
      {"/abs", "/path", "_abs_path.tiff"},
  };
  for (const Case& c : cases) {
    EngineData named;
    if (c.module) named.setObject(PlistValue(c.module), moduleKey);
    if (c.title) named.setTitle(c.title);
    EXPECT_EQ(sharp->uniquePreviewIconNameForEngineData(named), previewPath() + "/" + c.file) << c.file;
  }
  // A long title is cut at a whole character, leaving room for a counter.
  EngineData longName;
  // The title has 99 + 100 * 2 = 299 bytes. After an odd number of single bytes each two-byte
  // character starts at an odd offset, so a cut at an even length such as 200 would split one.
  std::string title(99, 'a');
  for (int i = 0; i < 100; ++i) title += "\xc3\xa9";
  longName.setTitle(title);
  const std::string file = fs::path(sharp->uniquePreviewIconNameForEngineData(longName)).filename().string();
  EXPECT_LE(file.size(), 210u);
  // Decoding replaces a broken sequence by another character, so the text survives the round trip
  // only if it was cut between characters.
  EXPECT_EQ(QString::fromUtf8(file.c_str()).toStdString(), file) << "whole UTF-8 characters";
}

// Records what the inspectors were asked to show.
struct Inspected {
  std::string inspector;
  std::shared_ptr<EngineData> data;
  int mode = -1;
};
// The log holds shared pointers, so the data inspected stays valid for the checks after the
// inspectors have gone.
std::vector<Inspected>& inspected() {
  static std::vector<Inspected> log;
  return log;
}
// Kind makes two distinct classes from one body, one to register under each inspector name.
template <int Kind>
class RecordingInspector : public ParameterInspector {
 public:
  void inspectEngine(const std::shared_ptr<EngineData>& data, int mode) override {
    inspected().push_back({Kind == 0 ? "ActionInspector" : "EngineInspector", data, mode});
  }
};

TEST(Interface, RunImmediateDialogOpensTheInspectorOfItsKind) {
  sharedManagerWithPanelModule();
  // The action manager's inspectors are not part of this library.
  ClassRegistry::shared().registerClass<RecordingInspector<0>, ParameterInspector>("ActionInspector");
  ClassRegistry::shared().registerClass<RecordingInspector<1>, ParameterInspector>("EngineInspector");
  inspected().clear();

  // From the module's menu item, as the user chooses it.
  BundleManager manager;
  QMenu actions("Actions");
  // Takes index 0, so the submenu added by the manager is found at index 1.
  actions.addAction("placeholder");
  manager.setMenus(&actions, nullptr);
  manager.identifyBundlesIn({panelModulesDir()});
  manager.registerBundles();
  QMenu* filters = actions.actions()[1]->menu();
  ASSERT_TRUE(filters);
  // trigger() runs the connected slots before it returns, so the log can be read without an event
  // loop.
  filters->actions()[0]->trigger();
  panelClass("RescaleInterface")->runImmediateDialog();
  panelClass("OddTypeInterface")->runImmediateDialog();  // neither kind: beeps

  // Two entries for three calls: the panel of neither kind opened nothing. ASSERT, because the
  // entries are indexed next.
  ASSERT_EQ(inspected().size(), 2u);
  const Inspected& blur = inspected()[0];
  EXPECT_EQ(blur.inspector, "ActionInspector");
  EXPECT_EQ(blur.mode, 2);
  ASSERT_TRUE(std::dynamic_pointer_cast<ActionData>(blur.data));
  EXPECT_EQ(blur.data->title(), "Gaussian Blur");
  EXPECT_EQ(blur.data->intForKey("Radius"), 3);
  const Inspected& resize = inspected()[1];
  EXPECT_EQ(resize.inspector, "EngineInspector");
  EXPECT_FALSE(std::dynamic_pointer_cast<ActionData>(resize.data));
  EXPECT_EQ(resize.data->title(), "Resize Image");
  EXPECT_EQ(resize.data->module(), "Rescale");
}

TEST(Interface, LivePanelsLeaveTheListWhenTheLastHolderLetsGo) {
  sharedManagerWithPanelModule();
  auto data = ActionData::engineDataForRootName("Blur");
  // Set before the panel is made; the 7, not the default 3, must then show in its field.
  data->setInt(7, "Radius");
  std::shared_ptr<Interface> inspector = data->interface();
  ASSERT_TRUE(inspector);
  EXPECT_EQ(inspector->className(), "BlurInterface");
  ASSERT_TRUE(inspector->inspectorView());
  ASSERT_TRUE(inspector->detailView());
  auto* field = qobject_cast<QLineEdit*>(inspector->initialFirstResponder());
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), "7");
  field->setText("9");
  // Typing alone does not change the data; this call carries the field's 9 over.
  inspector->modifyDataToReflectSettings(*data);
  EXPECT_EQ(data->intForKey("Radius"), 9);
  // A QPointer turns null when its widget is destroyed, which is how the test sees the window go.
  QPointer<QWidget> window = inspector->inspectorPanel();
  ASSERT_TRUE(window);

  // A panel without nib has no views.
  std::shared_ptr<Interface> bare = ActionData::engineDataForRootName("Whet")->interface();
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->inspectorView());
  EXPECT_FALSE(bare->inspectorPanel());

  std::shared_ptr<Interface> other = inspector;
  // The returned list holds shared pointers too, but it is a temporary and keeps no panel alive
  // beyond this statement.
  EXPECT_EQ(Interface::livePanels(), (std::vector<std::shared_ptr<Interface>>{inspector, bare}));
  other.reset();
  EXPECT_EQ(Interface::livePanels().size(), 2u);
  // The last holder: the data is still in scope, so it must not itself keep the panel alive.
  inspector.reset();
  EXPECT_EQ(Interface::livePanels(), (std::vector<std::shared_ptr<Interface>>{bare}));
  EXPECT_FALSE(window) << "the panel's window goes with the panel";
  bare.reset();
  EXPECT_TRUE(Interface::livePanels().empty());
}

// Logs every custom-tool hook it gets.
std::vector<std::string>& hookLog() {
  static std::vector<std::string> log;
  return log;
}
// Class hooks and panel hooks log under different words, so the log shows which of the two was
// called and in what order.
class ProbeInterface : public Interface {
 public:
  void classCustomMouseDown(NSPoint p, Layer*, Document*) const override { log("class down", p); }
  void classCustomMouseDragged(NSPoint p, Layer*, Document*) const override { log("class dragged", p); }
  void classCustomMouseUp(NSPoint p, Layer*, Document*) const override { log("class up", p); }
  void customMouseDown(NSPoint p, Layer*, Document*) override { log("panel down", p); }
  void customMouseDragged(NSPoint p, Layer*, Document*) override { log("panel dragged", p); }
  void customMouseUp(NSPoint p, Layer*, Document*) override { log("panel up", p); }

 private:
  static void log(const char* what, NSPoint p) {
    // Converted to int so that a point reads "1,2" and not "1.000000,2.000000".
    hookLog().push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
  }
};
OV_REGISTER_CLASS(ProbeInterface, Interface)

TEST(Interface, CustomMouseHooksReachTheSelectedClassAndEveryLivePanel) {
  using Hook = Interface::CustomHook;
  hookLog().clear();
  Interface::privateCustomMessage(Hook::MouseDown, {1, 2}, nullptr, nullptr);
  EXPECT_TRUE(hookLog().empty()) << "no selection, no live panel";

  EngineData probe;
  probe.setObject(PlistValue("Probe"), moduleKey);
  auto selected = std::make_shared<EngineData>(probe);
  // Captures by reference, so resetting the variable later is seen by the scheduler of hooks as an
  // empty selection.
  Interface::setSelectedActionDataProvider([&] { return selected; });
  std::shared_ptr<Interface> panel = probe.interface();
  ASSERT_TRUE(panel);
  Interface::privateCustomMessage(Hook::MouseDown, {1, 2}, nullptr, nullptr);
  Interface::privateCustomMessage(Hook::MouseDragged, {3, 4}, nullptr, nullptr);
  selected.reset();  // nothing selected any more
  Interface::privateCustomMessage(Hook::MouseUp, {5, 6}, nullptr, nullptr);
  panel.reset();
  Interface::privateCustomMessage(Hook::MouseUp, {7, 8}, nullptr, nullptr);
  // The provider refers to a local variable and must be taken out before that goes out of scope.
  Interface::setSelectedActionDataProvider(nullptr);

  // The first press gives three entries: the selected data's class, then the live panel's own
  // hook, then that panel's class hook. Without a selection only the last two remain, and the hook
  // at 7,8 reaches nobody.
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"class down 1,2", "panel down 1,2", "class down 1,2",
                                                 "class dragged 3,4", "panel dragged 3,4", "class dragged 3,4",
                                                 "panel up 5,6", "class up 5,6"}));
}

}  // namespace
