// The brush pane and brush files: the brush each kind gives, brush files
// written and read back, the matrix of the Brushes folder, the sizes the
// tool palettes and the pane tell each other, and the settings kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QComboBox>
#include <QStackedWidget>
#include <QTest>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/Orvella3Hooks.h"
#include "document/masks/BitmapBrushShape.h"
#include "document/masks/EllipticBrushShape.h"
#include "document/masks/RectangularBrushShape.h"
#include "engine/JobTestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "raster/OBitmap.h"
#include "ui/inspectors/BitmapShapeInspector.h"
#include "ui/window/BitmapView.h"
#include "ui/inspectors/BrushIconMatrix.h"
#include "ui/inspectors/BrushInspector.h"
#include "ui/tools/BrushSource.h"
#include "ui/widgets/FloatSwitchPanel.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/tools/ToolEvents.h"
#include "ui/inspectors/HistogramInspector.h"
#include "ui/inspectors/LayerInspector.h"
#include "ui/inspectors/UndoInspector.h"
#include "ui/inspectors/SelectionInspector.h"
#include "ui/inspectors/SyncInspector.h"
#include "ui/tools/ToolPalette.h"
#include "InspectorFixtures.h"
#include "support/ModalAnswers.h"
#include "support/SliderFocus.h"

namespace {

// Two fixtures work on the application's shared objects. BrushPane types into the single brush
// pane and clicks its buttons, then reads back the brush it gives, the files in the brush folder,
// the BrushResized notices and the user defaults. MainInspectorPanes builds the main inspector
// through the launch hook and checks the pane order and how stored layouts are translated. Because
// the pane, the defaults, the pasteboard and the palette hooks outlive a test, each fixture sets
// its own starting state, and observers and hooks that point to locals have to be removed before a
// test ends.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Gives the property-list form of a brush file with each value as a quoted string: ("0", "4", "6",
// "1") becomes an entry BrushType = "0", BrushWidth = "4" and so on. Quotes inside a value aren't
// escaped, so callers pass plain numbers or numbers with units.
std::string brushText(const std::string& type, const std::string& w, const std::string& h, const std::string& s) {
  return "{ BrushType = \"" + type + "\"; BrushWidth = \"" + w + "\"; BrushHeight = \"" + h + "\"; BrushSmooth = \"" +
         s + "\"; }";
}

// Starts each test with an empty brush folder, the pane on screen and the elliptic kind chosen.
// Field values aren't reset, as the pane is one shared instance, so a test types the sizes it
// relies on.
class BrushPane : public inspectorfixtures::ActiveDocument {
 protected:
  void SetUp() override {
    ActiveDocument::SetUp();
    // This is the folder the pane itself lists and saves to. It is deleted with its contents and
    // made anew, so that file counts and matrix positions start from nothing.
    folder = BrushInspector::brushFolder();
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    pane().bigInspector()->show();
    // The shared pane may still stand at the kind an earlier test chose.
    choose(BrushInspector::kElliptic);
  }
  void TearDown() override {
    pane().bigInspector()->hide();
    ActiveDocument::TearDown();
  }
  static BrushInspector& pane() { return BrushInspector::sharedInstance(); }
  // QTest clicks the centre of a widget by default, which on a wide check box or radio button can
  // lie outside the part that takes clicks. A point near the left edge hits the indicator.
  static void choose(int kind) { QTest::mouseClick(pane().modeButton(kind), Qt::LeftButton, {}, QPoint(6, 6)); }
  // Selecting the old text first makes the typed keys replace it; Return then commits the value,
  // as a user would.
  static void type(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }
  std::string folder;
};

TEST_F(BrushPane, EachKindGivesItsBrush) {
  type(pane().widthField(), "12");
  type(pane().heightField(), "8");
  type(pane().smoothField(), "2");
  // The width was only typed, so this shows that a committed field moves its slider.
  EXPECT_EQ(pane().widthSlider()->value(), 12);
  for (int kind : {BrushInspector::kElliptic, BrushInspector::kRectangular}) {
    choose(kind);
    EXPECT_EQ(pane().inspector()->currentWidget(), pane().brushView());
    std::unique_ptr<BrushShape> brush = pane().brushShape();
    ASSERT_TRUE(brush);
    // An elliptic brush also passes the cast to RectangularBrushShape below, so only this cast
    // tells the kinds apart, while the other reads the sizes of both.
    EXPECT_EQ(dynamic_cast<EllipticBrushShape*>(brush.get()) != nullptr, kind == BrushInspector::kElliptic);
    auto* sized = dynamic_cast<RectangularBrushShape*>(brush.get());
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->width(), 12);
    EXPECT_EQ(sized->height(), 8);
    EXPECT_EQ(sized->smoothstep(), 2);
    EXPECT_FALSE(brush->isAirbrushMode());
  }
  // The airbrush switch adds the density.
  QTest::mouseClick(pane().airSwitch(), Qt::LeftButton, {}, QPoint(6, 6));
  // The slider counts in hundredths: 25 is a density of 0.25.
  pane().densitySlider()->setValue(25);
  EXPECT_EQ(pane().densityField()->text(), "0.25");
  auto sprayed = pane().brushShape();
  EXPECT_TRUE(sprayed->isAirbrushMode());
  EXPECT_DOUBLE_EQ(sprayed->airbrushDensity(), 0.25);
  // Switched off again, since the shared pane would carry the airbrush into the following tests.
  QTest::mouseClick(pane().airSwitch(), Qt::LeftButton, {}, QPoint(6, 6));

  // The pasteboard kind paints with the pasteboard's image, or not at all.
  Pasteboard& pasteboard = Pasteboard::generalPasteboard();
  // With only text on the pasteboard there is nothing to paint with: the brush is null, and the
  // preview is 0 x 0 once the pane is activated.
  pasteboard.declareTypes({"text/plain"}, nullptr);
  pasteboard.setString("no image", "text/plain");
  choose(BrushInspector::kPasteboard);
  EXPECT_EQ(pane().inspector()->currentWidget(), pane().pasteView());
  EXPECT_EQ(pane().brushShape(), nullptr);
  pane().activate();
  EXPECT_EQ(pane().pasteBitmap()->size(), QSize(0, 0));
  auto bitmap = jobtest::filledBitmap(80, 10, 6);
  pasteboard.declareTypes({NSTIFFPboardType}, nullptr);
  ASSERT_TRUE(pasteboard.setData(bitmap->TIFFRepresentation(), NSTIFFPboardType));
  // Posted by hand, the notice makes the activated pane take up the new image, and its preview
  // goes from 0 x 0 to 10 x 6.
  NotificationCenter::defaultCenter().postNotificationName("NewPasteboard", &pasteboard);
  EXPECT_EQ(pane().pasteBitmap()->size(), QSize(10, 6));
  EXPECT_EQ(qAlpha(pane().pasteBitmap()->image().pixel(3, 3)), 255);
  EXPECT_EQ(qRed(pane().pasteBitmap()->image().pixel(3, 3)), 0);  // the footprint in black
  auto pasted = pane().brushShape();
  ASSERT_TRUE(dynamic_cast<BitmapBrushShape*>(pasted.get()));
  EXPECT_EQ(pasted->width(), 10);
  // Pairs with activate() above, so the pane isn't left active for the next test.
  pane().deactivate();
  // The brush files kind with an empty folder: no brush.
  choose(BrushInspector::kBrushFile);
  EXPECT_EQ(pane().inspector()->currentWidget(), pane().fileView());
  EXPECT_EQ(pane().iconMatrix()->numberOfRows(), 0);
  EXPECT_EQ(pane().iconMatrix()->selectedTag(), -1);
  EXPECT_EQ(pane().brushShape(), nullptr);
}

TEST_F(BrushPane, BrushFilesReadAsTheirKindAndUnits) {
  // The expected sizes are in points. Bare numbers stand as they are, while units are converted:
  // 0.5 cm is 0.5 / 2.54 * 72, about 14.17, and 1 inch is 72. Type 0 alone gives an ellipse; 1, 2
  // and 3 all read as rectangular brushes here.
  const struct {
    const char* text;
    bool elliptic;
    double w, h, s;
  } files[] = {
      {"{ BrushType = 1; BrushWidth = 12; BrushHeight = 8; BrushSmooth = 2; }", false, 12, 8, 2},
      {"{ BrushType = 0; BrushWidth = \"0.5 cm\"; BrushHeight = \"1 inch\"; BrushSmooth = \"3 pt\"; }", true,
       0.5 / 2.54 * 72, 72, 3},
      {"{ BrushType = 2; BrushWidth = 4; BrushHeight = 4; BrushSmooth = 0; }", false, 4, 4, 0},
      {"{ BrushType = 3; BrushWidth = 5; BrushHeight = 6; BrushSmooth = 1; }", false, 5, 6, 1},
  };
  int n = 0;
  for (const auto& f : files) {
    // The counter gives each case a file of its own, so no case can read the text of another.
    const std::string path = folder + "/b" + std::to_string(n++) + ".ovbrush";
    writeText(path, f.text);
    auto brush = BrushIconMatrix::brushWithParameterFileName(path);
    auto* sized = dynamic_cast<RectangularBrushShape*>(brush.get());
    ASSERT_TRUE(sized) << f.text;
    EXPECT_EQ(dynamic_cast<EllipticBrushShape*>(brush.get()) != nullptr, f.elliptic) << f.text;
    EXPECT_NEAR(sized->width(), f.w, 0.01) << f.text;
    EXPECT_NEAR(sized->height(), f.h, 0.01) << f.text;
    EXPECT_NEAR(sized->smoothstep(), f.s, 0.01) << f.text;
  }
  // An image file is a brush of its alpha and size; text that is neither is none.
  auto bitmap = jobtest::filledBitmap(10, 7, 5);
  const std::vector<uint8_t> tiff = bitmap->TIFFRepresentation();
  // Binary mode keeps the TIFF bytes from being altered as line ends. The stream is a temporary,
  // closed at the end of this statement, so the file is complete before it is read back.
  std::ofstream(folder + "/stamp.tiff", std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
  auto stamp = BrushIconMatrix::brushWithParameterFileName(folder + "/stamp.tiff");
  ASSERT_TRUE(dynamic_cast<BitmapBrushShape*>(stamp.get()));
  EXPECT_EQ(stamp->width(), 7);
  // The text breaks off in the middle of a value. Both this and a file that isn't there must give
  // a null brush.
  writeText(folder + "/broken.ovbrush", "{ BrushType = ");
  EXPECT_EQ(BrushIconMatrix::brushWithParameterFileName(folder + "/broken.ovbrush"), nullptr);
  EXPECT_EQ(BrushIconMatrix::brushWithParameterFileName(folder + "/missing.tiff"), nullptr);
}

TEST_F(BrushPane, SavingWritesTheFieldsAndTheKindListsIt) {
  choose(BrushInspector::kRectangular);
  type(pane().widthField(), "12");
  type(pane().heightField(), "8");
  type(pane().smoothField(), "2");
  // The handlers answer one dialog each, in this order, and asked() counts those answered. They
  // must be in place before the first click on the save button, because a modal dialog holds up
  // the click until it is closed.
  testsupport::ModalAnswers answers{
      [](QDialog& panel) {
        EXPECT_EQ(panel.windowTitle(), "Save Brush");
        panel.reject();  // cancelled: nothing written
      },
      [](QDialog& panel) {
        auto* name = panel.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Only the bare name is typed; the file read back below has the .ovbrush extension added.
        QTest::keyClicks(name, "square");
        QTest::keyClick(name, Qt::Key_Return);
        // Return alone must have closed the dialog with acceptance, as no button is clicked.
        EXPECT_EQ(panel.result(), QDialog::Accepted);
      }};
  QTest::mouseClick(pane().saveButton(), Qt::LeftButton);
  EXPECT_EQ(answers.asked(), 1);
  EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList(QDir::Files).isEmpty());
  QTest::mouseClick(pane().saveButton(), Qt::LeftButton);
  EXPECT_EQ(answers.asked(), 2);
  const auto written = PropertyList::readFile(folder + "/square.ovbrush");
  ASSERT_TRUE(written);
  // The kind is stored as its number, 1 for rectangular, and the sizes as they stand in the
  // fields.
  EXPECT_EQ(written->objectForKey("BrushType").asString(), "1");
  EXPECT_EQ(written->objectForKey("BrushWidth").asString(), "12");
  EXPECT_EQ(written->objectForKey("BrushHeight").asString(), "8");
  EXPECT_EQ(written->objectForKey("BrushSmooth").asString(), "2");
  // Choosing the brush-file kind lists the new file and paints with it.
  choose(BrushInspector::kBrushFile);
  ASSERT_EQ(pane().iconMatrix()->icons().size(), 1u);
  // The first brush in the list is selected without a click, so the kind has a brush to paint with
  // at once.
  EXPECT_EQ(pane().iconMatrix()->selectedTag(), 0);
  auto brush = pane().brushShape();
  auto* sized = dynamic_cast<RectangularBrushShape*>(brush.get());
  ASSERT_TRUE(sized);
  EXPECT_FALSE(dynamic_cast<EllipticBrushShape*>(brush.get()));
  EXPECT_EQ(sized->width(), 12);
  EXPECT_EQ(sized->height(), 8);
  EXPECT_EQ(sized->smoothstep(), 2);
  EXPECT_EQ(pane().fileBitmap()->size(), QSize(12, 8));  // the preview at the brush's size
}

TEST_F(BrushPane, TheMatrixHasSixCellsARow) {
  // The widths run from 4 to 10, so a brush's width tells which file it came from: b2 is 6 wide.
  for (int i = 0; i < 7; ++i)
    writeText(folder + "/b" + std::to_string(i) + ".ovbrush", brushText("0", std::to_string(4 + i), "6", "1"));
  // A file that isn't a brush mustn't take a cell; with it counted, eight cells would be enabled
  // instead of seven.
  writeText(folder + "/notes.txt", "not a brush");
  BrushIconMatrix matrix;
  BitmapShapeInspector preview;
  matrix.setInspector(&preview);
  matrix.initForDirectories({folder});
  // Seven brushes at six a row need a second row, and cells of 34 pixels make the matrix 204 x 68.
  ASSERT_EQ(matrix.numberOfRows(), 2);
  EXPECT_EQ(matrix.size(), QSize(6 * 34, 2 * 34));
  int enabled = 0;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) enabled += matrix.cellAt(r, c).isEnabled();
  EXPECT_EQ(enabled, 7);
  // Seven cells are enabled and these five are not, which leaves the whole first row and the first
  // cell of the second.
  for (int c = 1; c < 6; ++c) EXPECT_FALSE(matrix.cellAt(1, c).isEnabled());
  EXPECT_EQ(matrix.cellAt(0, 0).icon().size(), QSize(28, 28));
  EXPECT_EQ(matrix.selectedTag(), 0);
  // A click on a cell chooses and previews its brush; a disabled one does nothing.
  matrix.show();
  // Tags count along the rows. The point (85, 17) is the middle of column 2 in row 0, so tag 2 is
  // chosen.
  QTest::mouseClick(&matrix, Qt::LeftButton, {}, QPoint(34 * 2 + 17, 17));
  EXPECT_EQ(matrix.selectedTag(), 2);
  EXPECT_EQ(matrix.brushShape()->width(), 6);
  EXPECT_EQ(preview.size(), QSize(6, 6));
  // The point (119, 51) lies in row 1, column 3, one of the disabled cells, so the selection stays
  // at 2.
  QTest::mouseClick(&matrix, Qt::LeftButton, {}, QPoint(34 * 3 + 17, 34 + 17));
  EXPECT_EQ(matrix.selectedTag(), 2);
  // A chosen file that went leaves the matrix; no brush comes of it.
  ASSERT_EQ(matrix.pathOfTag(2), folder + "/b2.ovbrush");
  // The matrix isn't told of the deletion. Asking for the brush is what finds the file gone, so
  // the checks on the icons, rows and selection must come after that call: six icons are left in
  // one row, and the selection falls back to tag 0.
  std::remove((folder + "/b2.ovbrush").c_str());
  EXPECT_EQ(matrix.brushShape(), nullptr);
  EXPECT_EQ(matrix.icons().size(), 6u);
  EXPECT_EQ(matrix.numberOfRows(), 1);
  EXPECT_EQ(matrix.selectedTag(), 0);
  EXPECT_TRUE(matrix.brushShape());
}

TEST_F(BrushPane, SizesGoBetweenThePaneAndThePalettes) {
  InspectorSynchronizer inspector;
  pane().registerWithInspector(&inspector);  // from here on it listens to the palettes
  // Chosen after registering, because registering brings back the stored settings, the kind among
  // them.
  choose(BrushInspector::kElliptic);
  int heard = 0;
  const void* sender = nullptr;
  // Only the address is used, as the key under which the observer is removed at the end. The null
  // sender in the call below lets notices from any object through.
  int observer = 0;
  NotificationCenter::defaultCenter().addObserver(&observer, "BrushResized", nullptr, [&](const Notification& n) {
    ++heard;
    sender = n.object;
  });
  type(pane().widthField(), "20");
  EXPECT_EQ(pane().widthSlider()->value(), 20);
  // At least one notice is enough here; the slider test below checks for exactly one.
  EXPECT_GE(heard, 1);
  EXPECT_EQ(sender, &pane());
  EXPECT_EQ(pane().widthField()->text(), "20");  // its own notice changes nothing
  // A size picked in a window's palette while a brush file is chosen.
  choose(BrushInspector::kBrushFile);
  ToolPalette::setBrushPane(&pane());
  ToolPalette* palette = ToolPalette::forView(view);
  ASSERT_NE(palette, nullptr);
  palette->brushResizedTo(5);
  // The notice carries the view as its object, as one from a window's palette does, not the pane.
  // The pane must leave the brush-file kind for the elliptic one and take 5 for both width and
  // height.
  NotificationCenter::defaultCenter().postNotificationName("BrushResized", view);
  EXPECT_EQ(pane().type(), BrushInspector::kElliptic);
  EXPECT_EQ(pane().widthField()->text(), "5");
  EXPECT_EQ(pane().heightField()->text(), "5");
  EXPECT_EQ(pane().heightSlider()->value(), 5);
  // The hooks and the observer are taken back: the observer writes to locals of this test, and the
  // hooks would keep the pane connected to the palettes in later ones.
  ToolPalette::setBrushPane(nullptr);
  BrushSource::setCurrent(nullptr);
  NotificationCenter::defaultCenter().removeObserver(&observer);
}

// Moving the width slider, not only typing: one notice from the pane per
// move, and the field shows where the slider is.
TEST_F(BrushPane, MovingTheWidthSliderTellsTheNewSizeOnceAndShowsItInTheField) {
  QSlider* slider = pane().widthSlider();
  // Typed before the observer is added, so its notices aren't counted, and a start at 8 makes the
  // first key give 9.
  type(pane().widthField(), "8");
  // Keys go to the widget that has the focus, so nothing below means anything unless the slider
  // takes it.
  ASSERT_TRUE(testsupport::takeSlider(slider));
  std::vector<const void*> senders;
  int observer = 0;
  NotificationCenter::defaultCenter().addObserver(&observer, "BrushResized", nullptr,
                                                  [&](const Notification& n) { senders.push_back(n.object); });
  const struct {
    Qt::Key key;
    // Each width builds on the move before: Right goes from 8 to 9, PageUp adds a page step to
    // that, and Home drops to the minimum.
    int width;
  } moves[] = {{Qt::Key_Right, 9}, {Qt::Key_PageUp, 9 + slider->pageStep()}, {Qt::Key_Home, slider->minimum()}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.width);
    senders.clear();
    testsupport::typeToFocus(move.key);
    EXPECT_EQ(slider->value(), move.width);
    // Showing the new value in the field must not send a second notice, which a loop between
    // slider and field would do.
    EXPECT_EQ(senders, std::vector<const void*>{&pane()}) << "one notice, from the pane";
    EXPECT_EQ(pane().widthField()->text(), QString::number(move.width));
    EXPECT_EQ(pane().brushWidth(), move.width);
  }
  NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST_F(BrushPane, SettingsAreKeptAndRestored) {
  choose(BrushInspector::kRectangular);
  type(pane().widthField(), "14");
  type(pane().heightField(), "9");
  type(pane().smoothField(), "3");
  pane().densitySlider()->setValue(70);
  // The kind, sizes and density are written to the defaults here; the persistence switch doesn't
  // wait for this call.
  pane().terminate();
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.integerForKey("BrushInspPane"), 1);
  EXPECT_EQ(defaults.doubleForKey("BrushW"), 14);
  EXPECT_EQ(defaults.doubleForKey("BrushS"), 3);
  EXPECT_NEAR(defaults.doubleForKey("BrushD"), 0.7, 1e-9);
  // The persistence switch is written at once and reaches the brush engine.
  const bool wasOn = pane().persistentSwitch()->isChecked();
  // Two clicks turn the switch over and back, so both states are checked and it ends as it was
  // found.
  for (bool on : {!wasOn, wasOn}) {
    QTest::mouseClick(pane().persistentSwitch(), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(defaults.boolForKey("persistentBrush"), on);
    EXPECT_EQ(BitmapView::persistentBrush(), on);
  }
  // Only the default changes, not the switch on screen, so the switch can follow only if
  // registering reads the stored value.
  defaults.setBool(!wasOn, "persistentBrush");  // as a last run left it

  // Other values are put in the pane on purpose; otherwise the checks after registering would pass
  // even if nothing were restored.
  choose(BrushInspector::kElliptic);
  type(pane().widthField(), "3");
  pane().densitySlider()->setValue(10);
  InspectorSynchronizer inspector;
  // Registering reads the stored settings back into the controls and also makes the pane the
  // current brush source.
  pane().registerWithInspector(&inspector);
  EXPECT_EQ(inspector.numberOfPanes(), 1);
  EXPECT_EQ(pane().type(), BrushInspector::kRectangular);
  EXPECT_EQ(pane().widthField()->text(), "14");
  EXPECT_EQ(pane().widthSlider()->value(), 14);
  EXPECT_EQ(pane().densityField()->text(), "0.70");
  EXPECT_EQ(BrushSource::current(), &pane());
  EXPECT_EQ(pane().persistentSwitch()->isChecked(), !wasOn);
  EXPECT_EQ(BitmapView::persistentBrush(), !wasOn);
  // The switch stood at !wasOn, so one click returns the setting to what it was before the test.
  QTest::mouseClick(pane().persistentSwitch(), Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_EQ(BitmapView::persistentBrush(), wasOn);
  ToolPalette::setBrushPane(nullptr);
  BrushSource::setCurrent(nullptr);
}

// The pane in the panels' pane area, every control inside it and wide
// enough for its text.
TEST_F(BrushPane, PaneFitsThePanelsPaneArea) {
  QWidget* box = pane().bigInspector();
  box->resize(260, 420);
  // The layout settles only when its events are handled; without this the positions could be those
  // from before the resize.
  QApplication::processEvents();
  for (int kind = 0; kind < 4; ++kind) {
    choose(kind);
    QApplication::processEvents();
    std::vector<QWidget*> controls = {pane().modeButton(0), pane().modeButton(1), pane().modeButton(2),
                                      pane().modeButton(3), pane().inspector(), pane().airSwitch(),
                                      pane().densitySlider(), pane().densityField(), pane().persistentSwitch(),
                                      pane().saveButton()};
    // The width field and smooth slider belong to the page shared by the elliptic and rectangular
    // kinds, so they are looked for with kinds 0 and 1 only.
    if (kind < 2)
      for (QWidget* w : {static_cast<QWidget*>(pane().widthField()), static_cast<QWidget*>(pane().smoothSlider())})
        controls.push_back(w);
    for (QWidget* w : controls) {
      // A control's own position is relative to its parent, so it is mapped into the box before
      // the two are compared.
      const QRect r(w->mapTo(box, QPoint(0, 0)), w->size());
      EXPECT_TRUE(box->rect().contains(r)) << kind << " " << w->metaObject()->className();
      EXPECT_TRUE(w->isVisibleTo(box)) << kind << " " << w->metaObject()->className();
    }
    for (auto* b : {static_cast<QAbstractButton*>(pane().persistentSwitch()), pane().modeButton(3)})
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
  }
  // A full row of six 34-pixel cells needs 204 of the box's 260 pixels.
  EXPECT_GE(pane().iconMatrix()->parentWidget()->width(), 6 * 34);
}

}  // namespace

namespace {

// The application's main inspector, made as the launch makes it; its
// global hooks and stored settings are taken away afterwards.
class MainInspectorPanes : public ::testing::Test {
 protected:
  void SetUp() override {
    Orvella3Hooks& hooks = Orvella3Hooks::shared();
    // The hook is a callable that may be empty, and calling an empty one would end the run instead
    // of failing this test.
    ASSERT_TRUE(hooks.createMainInspector);
    hooks.createMainInspector();
    inspector = InspectorSynchronizer::mainInspector();
    ASSERT_NE(inspector, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there may be no inspector to close.
    if (inspector) {
      while (!inspector->openPanels().empty()) inspector->openPanels().front()->panel()->close();
      // The global pointer is cleared before the delete, so nothing can reach the inspector
      // through it afterwards.
      InspectorSynchronizer::setMainInspector(nullptr);
      delete inspector;  // its panels keep the numbered frame names otherwise
    }
    ToolPalette::setBrushPane(nullptr);
    BrushSource::setCurrent(nullptr);
    ToolEvents::setMarqueeSettings(nullptr);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Stored layouts would otherwise be read by the next test, or by a later run.
    defaults.removeObjectForKey("InspectorSettings");
    defaults.removeObjectForKey("InspectorSettingsOrder");
  }
  // The pane each open panel shows, in opening order.
  std::vector<int> shownPanes() const {
    std::vector<int> out;
    for (SyncInspector* panel : inspector->openPanels()) out.push_back(panel->activeIndex());
    return out;
  }

  // Made by the launch hook but deleted in TearDown, so a test must not delete it.
  InspectorSynchronizer* inspector = nullptr;
  // The position of a title is the pane's index, the number that stored layouts and
  // activateInspectorWithIndex use.
  const QStringList titles = {"Objects", "Layer", "Selection", "Histogram", "Fill",
                              "Navigator", "Position", "Brush", "Undo"};
};

// The panes in the launch order, which the pop-up and the Command-digit keys
// follow; a panel shows any of them.
TEST_F(MainInspectorPanes, AreRegisteredObjectsLayerMarqueeHistogramFillNavigatorPositionBrushUndo) {
  EXPECT_EQ(inspector->numberOfPanes(), titles.size());
  const int brush = static_cast<int>(titles.indexOf("Brush"));
  ASSERT_TRUE(inspector->detachWithPreferredTag(brush));
  SyncInspector* panel = inspector->openPanels().front();
  for (int i = 0; i < titles.size(); ++i) EXPECT_EQ(panel->popup()->itemText(i), titles[i]) << i;
  EXPECT_EQ(panel->activeIndex(), brush);
  QApplication::processEvents();
  EXPECT_TRUE(BrushInspector::sharedInstance().bigInspector()->isVisibleTo(panel->panel()));
  // Index 0, titled Objects, is the pane of SelectionInspector; the title Selection stands at
  // index 2. The brush pane must be hidden in the same panel.
  inspector->activateInspectorWithIndex(0);
  EXPECT_TRUE(SelectionInspector::sharedInstance().box()->isVisibleTo(panel->panel()));
  EXPECT_FALSE(BrushInspector::sharedInstance().bigInspector()->isVisibleTo(panel->panel()));
  inspector->activateInspectorWithIndex(3);  // the fourth key
  EXPECT_TRUE(HistogramInspector::sharedInstance().box()->isVisibleTo(panel->panel()));
  inspector->activateInspectorWithIndex(static_cast<int>(titles.indexOf("Undo")));
  EXPECT_TRUE(UndoInspector::sharedInstance().box()->isVisibleTo(panel->panel()));
  inspector->activateInspectorWithIndex(static_cast<int>(titles.indexOf("Layer")));
  EXPECT_TRUE(LayerInspector::sharedInstance().box()->isVisibleTo(panel->panel()));
}

// A layout stored without the order mark was written in the earlier order
// (objects, layer, marquee, brush, fill, histogram, navigator, position,
// undo): it comes back showing the same panes, and is stored again, marked,
// in today's indices. A marked layout is read as it stands.
TEST_F(MainInspectorPanes, ReadStoredLayoutsOfTheEarlierOrderAsTheyWereMeant) {
  // One stored list, whether it carries the order mark, the panes it must open, and the list that
  // must be stored afterwards.
  struct Case {
    const char* stored;
    bool marked;
    std::vector<int> shown;
    const char* storedAfter;
  };
  // From the earlier order to today's, 3 becomes 7 (brush), 5 becomes 3 (histogram), 6 becomes 5
  // (navigator) and 7 becomes 6 (position); 0, 1, 2, 4 and 8 keep their numbers. The marked (3, 5)
  // must not be translated, or it would come back as (7, 3).
  const Case cases[] = {
      {"(3, 5, 8)", false, {7, 3, 8}, "(7, 3, 8)"},  // brush, histogram, undo
      {"(6, 7, 0)", false, {5, 6, 0}, "(5, 6, 0)"},  // navigator, position, objects
      {"(3, 5)", true, {3, 5}, "(3, 5)"},
  };
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    while (!inspector->openPanels().empty()) inspector->openPanels().front()->panel()->close();
    defaults.setString(c.stored, "InspectorSettings");
    if (c.marked)
      defaults.setInteger(2, "InspectorSettingsOrder");
    else
      defaults.removeObjectForKey("InspectorSettingsOrder");
    hooks.recreateInspectorState();
    EXPECT_EQ(shownPanes(), c.shown);
    const std::optional<PlistValue> after = PropertyList::fromText(defaults.stringForKey("InspectorSettings").value_or(""));
    // The parsed lists are compared, not the text, so spacing and line breaks in the stored form
    // don't matter.
    EXPECT_EQ(after, PropertyList::fromText(c.storedAfter));
    // The mark must be stored with the translated list. Without it the next launch would translate
    // again, turning the 3 for histogram into 7 for brush.
    EXPECT_EQ(defaults.integerForKey("InspectorSettingsOrder"), 2);
  }
  // What the application stores at quit carries the mark.
  defaults.removeObjectForKey("InspectorSettingsOrder");
  hooks.rememberInspectorState();
  EXPECT_EQ(defaults.integerForKey("InspectorSettingsOrder"), 2);
  EXPECT_EQ(PropertyList::fromText(defaults.stringForKey("InspectorSettings").value_or("")),
            PropertyList::fromText("(3, 5)"));
}

}  // namespace
