// The New Document dialog driven by keyboard and mouse: field values to
// bitmap parameters, the stored defaults, untitled names, New Layer's
// preset, and documents made from the pasteboard.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/DocMgrTestSupport.h"
#include "app/documents/NewDocument.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/layers/LayerGroupPasteboard.h"
#include "kit/HVDefaults.h"
#include "platform/Pasteboard.h"
#include "raster/OBitmap.h"
#include "support/ModalAnswers.h"

namespace {

// Types into and clicks the shared New Document dialog while it runs modally, then checks the
// bitmap or document that results. Because a modal run blocks its caller, the work on the fields
// is handed over beforehand: whileDialogRuns installs it as the answer, starts the dialog and
// returns the outcome. Fields holds the texts and button ids, fill enters them, and a click on OK
// or Cancel ends the run. The dialog's contents outlive a run, so the order of steps within a test
// matters, while the fixture sets up and removes the defaults around each test.
struct Fields {
  std::string width, height, dpi;
  int bps = 8;
  int space = 1;
  bool alpha = false;
};

// Selecting the old text first makes the keys replace it instead of adding to it. Real key events
// are sent, so the field reacts as it does to a user.
void type(QLineEdit* field, const std::string& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, QString::fromStdString(text));
}

// The button ids carry the values: for bps the id is the number of bits, and for space 0 is white,
// 1 is RGB and 2 is CMYK.
void fill(NewDocument& dialog, const Fields& f) {
  type(dialog.width(), f.width);
  type(dialog.height(), f.height);
  type(dialog.dpi(), f.dpi);
  QTest::mouseClick(dialog.bps()->button(f.bps), Qt::LeftButton);
  QTest::mouseClick(dialog.space()->button(f.space), Qt::LeftButton);
  // A click toggles the box, so it is clicked only when its state differs from the one wanted.
  if (dialog.alpha()->isChecked() != f.alpha) QTest::mouseClick(dialog.alpha(), Qt::LeftButton);
}

// Runs `run`; the dialog it runs, once, is handed to `act`.
template <class Run>
auto whileDialogRuns(std::function<void(NewDocument&)> act, Run run) {
  // The answer must be in place before run() is called, since that call does not return until the
  // dialog is closed.
  testsupport::ModalAnswers answers{[act](QDialog& panel) {
    NewDocument& dialog = NewDocument::sharedInstance();
    EXPECT_EQ(&panel, dialog.panel());
    act(dialog);
  }};
  auto result = run();
  // Without this count a run that never showed the dialog would pass unnoticed, because the checks
  // inside the callback would not have been reached.
  EXPECT_EQ(answers.asked(), 1);
  return result;
}

// Has the shape of a dialog callback, so it can also be passed on its own to accept the fields as
// they stand.
void clickOK(NewDocument& dialog) { QTest::mouseClick(dialog.okButton(), Qt::LeftButton); }

class NewDocumentTest : public docmgrtest::DocMgrFixture {
 protected:
  void SetUp() override {
    DocMgrFixture::SetUp();
    HVInitDefaults();
  }
  // Undoes SetUp in reverse: the defaults go first, then what the base fixture made.
  void TearDown() override {
    HVSetDefaults(nullptr);
    DocMgrFixture::TearDown();
  }
  // Gives the dialog's bitmap, or null when the dialog refuses the values.
  std::shared_ptr<OBitmap> bitmapFrom(const Fields& f) {
    return whileDialogRuns(
        [f](NewDocument& d) {
          fill(d, f);
          clickOK(d);
        },
        [] { return NewDocument::sharedInstance().runModal(); });
  }
};

TEST_F(NewDocumentTest, FieldsGiveTheBitmap) {
  struct Case {
    Fields fields;
    int wide, high, samples, bits;
    std::string space;
    double pointsWide, pointsHigh;
  };
  // Pixels are the length times the resolution, and points are pixels times 72 over the
  // resolution: 2 in at 150 is 300 pixels and 144 points. 2.54 cm is one inch, so 100 pixels at
  // 100, and 36 pt is half an inch, so 50. A fraction of a pixel is dropped, as 100.9 shows.
  // Samples are the colour channels plus one for alpha: 2 for white and 5 for CMYK.
  const Case cases[] = {
      {{"2 in", "1 in", "150", 8, 1, false}, 300, 150, 3, 8, NSCalibratedRGBColorSpace, 144, 72},
      {{"100.9 pixels", "20 pixels", "72", 8, 0, false}, 100, 20, 1, 8, NSCalibratedWhiteColorSpace, 100, 20},
      {{"10 pixels", "4 pixels", "72", 8, 0, true}, 10, 4, 2, 8, NSCalibratedWhiteColorSpace, 10, 4},
      {{"10 pixels", "4 pixels", "72", 16, 2, true}, 10, 4, 5, 16, NSDeviceCMYKColorSpace, 10, 4},
      {{"2.54 cm", "36 pt", "100", 4, 1, false}, 100, 50, 3, 4, NSCalibratedRGBColorSpace, 72, 36},
      // A resolution below 10 counts as 10.
      {{"20 pixels", "10 pixels", "5", 8, 1, false}, 20, 10, 3, 8, NSCalibratedRGBColorSpace, 144, 72},
  };
  for (const auto& c : cases) {
    const std::string what = c.fields.width + " x " + c.fields.height + " @ " + c.fields.dpi;
    auto bitmap = bitmapFrom(c.fields);
    ASSERT_NE(bitmap, nullptr) << what;
    EXPECT_EQ(bitmap->pixelsWide(), c.wide) << what;
    EXPECT_EQ(bitmap->pixelsHigh(), c.high) << what;
    EXPECT_EQ(bitmap->samplesPerPixel(), c.samples) << what;
    EXPECT_EQ(bitmap->bitsPerSample(), c.bits) << what;
    EXPECT_EQ(bitmap->hasAlpha(), c.fields.alpha) << what;
    EXPECT_FALSE(bitmap->isPlanar()) << what;
    EXPECT_EQ(bitmap->colorSpaceName(), c.space) << what;
    EXPECT_NEAR(bitmap->size().width(), c.pointsWide, 1e-9) << what;
    EXPECT_NEAR(bitmap->size().height(), c.pointsHigh, 1e-9) << what;
  }
}

TEST_F(NewDocumentTest, FillsWithTheBackgroundColour) {
  NewDocument::sharedInstance().setColor(Color::calibratedRGB(1, 0, 0, 1));
  auto bitmap = bitmapFrom({"3 pixels", "2 pixels", "72", 8, 1, false});
  ASSERT_NE(bitmap, nullptr);
  RGBAPixel pixel{};
  // The last pixel of the 3 by 2 bitmap, so a fill that stopped early would be noticed.
  bitmap->getRGBAPixel(&pixel, 2, 1, 1);
  EXPECT_EQ(pixel.r, 255);
  EXPECT_EQ(pixel.g, 0);
  EXPECT_EQ(pixel.b, 0);
  // The dialog is shared and keeps its colour, so white is put back for the tests that follow.
  NewDocument::sharedInstance().setColor(Color::whiteColor());
}

TEST_F(NewDocumentTest, StoresItsSevenValuesOnlyAfterASuccess) {
  NewDocument& dialog = NewDocument::sharedInstance();
  dialog.setColor(Color::calibratedRGB(0, 0, 1, 1));
  ASSERT_NE(bitmapFrom({"3 in", "2 in", "50", 16, 2, true}), nullptr);
  EXPECT_EQ(HVStringForKey("newWidth"), "3 in");
  EXPECT_EQ(HVStringForKey("newHeight"), "2 in");
  EXPECT_EQ(HVStringForKey("newDpi"), "50");
  EXPECT_EQ(HVIntForKey("newBps"), 16);
  EXPECT_EQ(HVIntForKey("newSpace"), 2);
  EXPECT_TRUE(HVBoolForKey("newAlpha"));
  ASSERT_TRUE(HVColorForKey("newDocColor1"));
  EXPECT_EQ(HVColorForKey("newDocColor1")->toQColor(), QColor(Qt::blue));

  // Cancelled and refused dialogs change nothing.
  const int beeps = DocMgr::beeps();
  EXPECT_EQ(whileDialogRuns(
                [](NewDocument& d) {
                  fill(d, {"7 in", "7 in", "70", 8, 0, false});
                  QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
                },
                [] { return NewDocument::sharedInstance().runModal(); }),
            nullptr);
  // At 5 samples of 2 bytes this would take 10^13 bytes, far above the cap of 1 GiB. The next size
  // fails at the other end, with no width at all.
  EXPECT_EQ(bitmapFrom({"1000000 pixels", "1000000 pixels", "72", 16, 2, true}), nullptr);
  EXPECT_EQ(bitmapFrom({"0 pixels", "10 pixels", "72", 8, 1, false}), nullptr);
  // The count runs on through the whole program, so only the difference is compared. The two
  // refused sizes account for it; cancelling is silent.
  EXPECT_EQ(DocMgr::beeps(), beeps + 2) << "a size that cannot be made beeps";
  EXPECT_EQ(HVStringForKey("newWidth"), "3 in");
  EXPECT_EQ(HVIntForKey("newSpace"), 2);

  // The next dialog starts from the stored values.
  dialog.width()->setText("1 pixel");
  QTest::mouseClick(dialog.space()->button(0), Qt::LeftButton);
  dialog.setColor(Color::whiteColor());
  // Width, space and colour were changed just before, so finding the stored values again shows
  // that this call loaded them.
  dialog.readDefaults();
  EXPECT_EQ(dialog.width()->text(), "3 in");
  EXPECT_EQ(dialog.height()->text(), "2 in");
  EXPECT_EQ(dialog.dpi()->text(), "50");
  EXPECT_EQ(dialog.bps()->checkedId(), 16);
  EXPECT_EQ(dialog.space()->checkedId(), 2);
  EXPECT_TRUE(dialog.alpha()->isChecked());
  EXPECT_EQ(dialog.color().toQColor(), QColor(Qt::blue));
}

TEST(NewDocumentSize, IsCheckedInSixtyFourBitsAgainstTheLoadingCap) {
  struct Case {
    double wide, high;
    int samples, bits;
    bool allowed;
  };
  // The limit is in bytes: 16384 x 16384 x 4 samples of one byte is 2^30, which is just allowed,
  // and one more row is too much. 65536 x 65536 is 2^32, which wraps to 0 in 32 bits and would
  // look tiny. The largest int squared, times 80 bits, passes even 64 bits and must still be
  // refused. 3e9 does not fit an int, so the sizes are given as doubles.
  const Case cases[] = {
      {1, 1, 1, 1, true},
      {16384, 16384, 4, 8, true},          // exactly 1 GiB
      {16384, 16385, 4, 8, false},
      {65536, 65536, 5, 16, false},        // overflows 32 bits
      {2147483647.0, 2147483647.0, 5, 16, false},
      {0, 10, 3, 8, false},
      {10, 3e9, 3, 8, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NewDocument::sizeIsAllowed(c.wide, c.high, c.samples, c.bits), c.allowed) << c.wide << "x" << c.high;
}

TEST_F(NewDocumentTest, NewAndPasteAsNewNumberTheirUntitledDocuments) {
  environment.strings["Untitled"] = "Untitled";
  // Earlier tests may have used up numbers, so the expected names are counted from here.
  const int first = NewDocument::counter();
  auto one = whileDialogRuns(
      [](NewDocument& d) {
        fill(d, {"4 pixels", "3 pixels", "72", 8, 1, false});
        clickOK(d);
      },
      [] { return NewDocument::newDocument(); });
  auto cancelled = whileDialogRuns([](NewDocument& d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); },
                                   [] { return NewDocument::newDocument(); });
  EXPECT_EQ(cancelled, nullptr);
  // Nothing is typed this time; the fields still hold usable values from before. The name checked
  // below is first + 1, which shows that the cancelled run took no number.
  auto two = whileDialogRuns(clickOK, [] { return NewDocument::newDocument(); });
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->documentName(), "Untitled - " + std::to_string(first));
  EXPECT_EQ(two->documentName(), "Untitled - " + std::to_string(first + 1));
  EXPECT_EQ(one->documentViews().size(), 1u) << "with its window";
  ASSERT_EQ(one->pureLayerSet().size(), 1u);
  EXPECT_EQ(one->pureLayerSet().front()->bitmap()->pixelsWide(), 4);
  EXPECT_EQ(manager->allDocuments().size(), 2u) << "the manager lists them";

  // Paste as New from a bitmap on the pasteboard.
  Pasteboard image;
  EXPECT_FALSE(NewDocument::canInitFromPasteboard(image));
  // An empty pasteboard gives null and uses no number, since the pasted document below gets first
  // + 2.
  EXPECT_EQ(NewDocument::newDocumentFromPasteboard(image), nullptr);
  image.declareTypes({NSTIFFPboardType}, nullptr);
  // The type has to be declared before its data is set.
  image.setData(jobtest::filledBitmap(40, 5, 7)->TIFFRepresentation(), NSTIFFPboardType);
  ASSERT_TRUE(NewDocument::canInitFromPasteboard(image));
  auto pasted = NewDocument::newDocumentFromPasteboard(image);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->documentName(), "Untitled - " + std::to_string(first + 2));
  ASSERT_EQ(pasted->pureLayerSet().size(), 1u);
  const auto layer = pasted->pureLayerSet().front();
  EXPECT_EQ(layer->bitmap()->pixelsWide(), 5);
  EXPECT_EQ(layer->bitmap()->pixelsHigh(), 7);
  EXPECT_EQ(pasted->layerBoundingBox().topLeft(), QPointF(0, 0)) << "the layer fills the new document";
  EXPECT_EQ(pasted->documentViews().size(), 1u);
}

// A view that has two layers of its document selected, for copying them.
class SelectingView : public docmgrtest::WindowView {
 public:
  using WindowView::WindowView;
  // Answers a list the test fills by hand, so no real selection in a window is needed.
  const GroupObjectList& selectedLayers() const override { return selected; }
  GroupObjectList selected;
};

TEST_F(NewDocumentTest, PasteAsNewTakesCopiesOfCopiedLayers) {
  auto source = open("/p/source.tiff");
  auto second = Layer::initWithBitmap(jobtest::filledBitmap(10, 3, 2), source.get());
  second->setName("second");
  source->addLayer(second);
  auto view = std::make_shared<SelectingView>(source.get(), &log);
  view->selected = {source->rootLayer()};
  // The selection holds the root layer followed by its layers, yet the pasted document must have
  // just two: being selected through the group and also singly must not copy a layer twice.
  for (const auto& l : source->pureLayerSet()) view->selected.push_back(l);

  Pasteboard layers;
  layers.declareTypes({LayerGroupType}, &LayerGroupPasteboard::shared());
  // No data is set on the pasteboard here. The layer type was declared with an owner, and this
  // context names the view whose selection is to be copied.
  source->rootLayer()->setPBContext(view, &layers);
  ASSERT_TRUE(NewDocument::canInitFromPasteboard(layers));
  auto pasted = NewDocument::newDocumentFromPasteboard(layers);
  GroupRoot::unlisten();
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->pureLayerSet().size(), 2u);
  std::vector<std::string> names;
  for (const auto& l : pasted->pureLayerSet()) {
    names.push_back(l->name());
    // Compares the pointers of each pair, so a pasted document that shared a layer with its source
    // would fail.
    for (const auto& original : source->pureLayerSet()) EXPECT_NE(l, original) << "copies, not the layers";
  }
  std::vector<std::string> sourceNames;
  for (const auto& l : source->pureLayerSet()) sourceNames.push_back(l->name());
  EXPECT_EQ(names, sourceNames) << "in their order";
}

TEST_F(NewDocumentTest, NewLayerStartsFromTheCurrentLayer) {
  auto doc = open("/p/cmyk.tiff");
  // 30 by 20 pixels of 16 bits with 5 samples: the four CMYK channels and alpha.
  auto cmyk = OBitmap::initWithBitmapDataPlanes(nullptr, 30, 20, 16, 5, true, false, NSDeviceCMYKColorSpace);
  ASSERT_NE(cmyk, nullptr);
  cmyk->setDpi(144);
  auto layer = Layer::initWithBitmap(cmyk, doc.get());
  doc->addLayer(layer);
  auto* view = static_cast<docmgrtest::WindowView*>(doc->documentViews().front().get());
  view->mainLayer = layer;
  // Makes this view the active one, so that its main layer is the one the dialog takes its values
  // from.
  environment.context = view;

  NewDocument& dialog = NewDocument::sharedInstance();
  // The units typed here matter more than the numbers: the preset keeps each field's unit and
  // replaces its value. At 144 dpi the layer's 30 pixels are 30/144 = 0.208 inches, shown as 0.21,
  // while the height stays in pixels and reads 20.
  dialog.width()->setText("1 in");
  dialog.height()->setText("10 pixels");
  Fields shown;
  auto bitmap = whileDialogRuns(
      [&shown](NewDocument& d) {
        // Read before OK is clicked, so these are the values the dialog opened with.
        shown = {d.width()->text().toStdString(), d.height()->text().toStdString(), d.dpi()->text().toStdString(),
                 d.bps()->checkedId(), d.space()->checkedId(), d.alpha()->isChecked()};
        clickOK(d);
      },
      [&] { return NewDocument::newLayerInZone(doc->zone()); });
  EXPECT_EQ(shown.width, "0.21 inches") << "the layer's width in the field's own unit";
  EXPECT_EQ(shown.height, "20 pixels");
  EXPECT_EQ(shown.dpi, "144");
  EXPECT_EQ(shown.bps, 16);
  EXPECT_EQ(shown.space, 2);
  EXPECT_TRUE(shown.alpha);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->colorSpaceName(), NSDeviceCMYKColorSpace);
  EXPECT_EQ(bitmap->pixelsHigh(), 20);
  EXPECT_EQ(HVZone::zoneOf(bitmap.get()), doc->zone()) << "made in the document's zone";
}

}  // namespace
