// The Texture panels, live and driven with real Qt events: each shows its
// data and writes back the same data, lays its controls out without
// overlap, and the custom tool's click places the radial centre and the
// tile offset; the formula's error line follows typing; the image panel's
// file controls follow the source.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Texture/ImageInterface.h"
#include "Texture/PotentialFunctionInterface.h"
#include "Texture/RadialGradientInterface.h"
#include "Texture/TileInterface.h"
#include "TextureSupport.h"
#include "document/documents/Document.h"
#include "kit/LibraryPaths.h"
#include "kit/MemoryManagement.h"
#include "platform/Color.h"
#include "raster/OBitmap.h"
#include "support/Bitmaps.h"
#include "support/ModuleTestSupport.h"

namespace {

using namespace texturetest;

// The tests that loop over the panels share this list. livePanel finds a panel's class from the
// data made for the root, so a new root needs both data and an interface class.
const char* const kRoots[] = {"Image",      "JuliaSet", "LinearGradient",    "RadialGradient",
                              "Mandelbrot", "Tile",     "PotentialFunction", "DistanceGradient"};

class Panels : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::sharedManagerWithBuiltModules(); }
};

// A live panel on the data, its inspector shown.
std::shared_ptr<Interface> livePanel(const std::shared_ptr<ActionData>& data) {
  // The class name is the data's module name followed by Interface, so module() must hold a value
  // here.
  auto panel = ClassRegistry::shared().create<Interface>(*data->module() + "Interface");
  // A name that yields no object gives null, which a caller has to check before using the panel.
  if (!panel) return nullptr;
  panel->initWithEngineData(*data);
  if (QWidget* view = panel->inspectorView()) {
    // The window takes its preferred size before it is shown. Showing it matters as well, since
    // the layout test skips widgets that are not visible.
    view->window()->adjustSize();
    view->window()->show();
  }
  return panel;
}

template <class P>
P& as(const std::shared_ptr<Interface>& panel) {
  // The cast is unchecked, so P must be the class that belongs to the root given to livePanel. The
  // reference is valid only while the shared pointer keeps the panel alive.
  return static_cast<P&>(*panel);
}

TEST_F(Panels, EveryPanelShowsItsDataAndWritesItBackUnchanged) {
  for (const char* root : kRoots) {
    SCOPED_TRACE(root);
    auto data = dataFor(root);
    auto panel = livePanel(data);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->inspectorView()) << "the panel's nib built no view";
    // The panel writes into a copy, so the original stays untouched as the standard for the
    // comparison.
    auto back = std::static_pointer_cast<ActionData>(data->copy());
    panel->modifyDataToReflectSettings(*back);
    // The fractal panels turn subsampling on whenever they write; the
    // bounds type is written out (touching the data) even when it was the
    // default.
    back->removeObjectForKey("Subsampling");
    // The bounds type is compared through its accessor while its key is still there; the next step
    // removes that key from the copy.
    EXPECT_EQ(back->boundsType(), data->boundsType());
    for (const char* key : {"Bounds", "UpdateTime"}) back->removeObjectForKey(key);
    EXPECT_TRUE(back->isEqual(*data)) << back->description() << "\nnot\n" << data->description();
  }
}

TEST_F(Panels, ControlsAreLaidOutWithoutOverlapOrClipping) {
  for (const char* root : kRoots) {
    SCOPED_TRACE(root);
    auto panel = livePanel(dataFor(root));
    QWidget* view = panel->inspectorView();
    // Pending layout and show events are handled first, so the geometry read below is settled.
    QApplication::processEvents();
    std::vector<QWidget*> leaves;
    // The search goes through nested children but keeps just the controls. Group boxes and other
    // containers enclose their children and would count as overlaps.
    for (QWidget* w : view->findChildren<QWidget*>())
      if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                             qobject_cast<QSlider*>(w) || qobject_cast<HVColorSpreadView*>(w)))
        leaves.push_back(w);
    // With no controls found, the loops below would pass without checking anything.
    ASSERT_FALSE(leaves.empty());
    for (size_t i = 0; i < leaves.size(); ++i) {
      // Controls may have different parents, so their rectangles are mapped into the view before
      // they are compared.
      const QRect a(leaves[i]->mapTo(view, QPoint(0, 0)), leaves[i]->size());
      EXPECT_TRUE(view->rect().contains(a)) << leaves[i]->objectName().toStdString() << " is clipped";
      EXPECT_GE(a.width(), leaves[i]->minimumSizeHint().width() - 1) << leaves[i]->objectName().toStdString();
      // Starting at i + 1 compares each pair once and never a control with itself.
      for (size_t j = i + 1; j < leaves.size(); ++j) {
        const QRect b(leaves[j]->mapTo(view, QPoint(0, 0)), leaves[j]->size());
        // QRect works in whole pixels, so controls that merely touch do not intersect: one
        // covering x = 0 to 9 may stand beside one that starts at 10.
        EXPECT_FALSE(a.intersects(b)) << leaves[i]->objectName().toStdString() << " overlaps "
                                      << leaves[j]->objectName().toStdString();
      }
    }
  }
}

// The second layer lies away from the first, so the document's box is larger than the box of the
// layer that is clicked. Tests can thus tell which box a panel measures against.
struct TwoLayers {
  // The document is declared before the layer because the constructor passes its raw pointer to
  // the layers. Members are destroyed in reverse order, so this struct lets go of its layer first.
  std::shared_ptr<Document> document = allocWithDedicatedZone<Document>();
  std::shared_ptr<Layer> layer;
  TwoLayers() {
    layer = Layer::initWithBitmap(testsupport::patternBitmap(NSDeviceRGBColorSpace, 8, false, 100, 50, 1),
                                  document.get(), QPointF(100, 100));
    document->addLayer(layer);
    document->addLayer(Layer::initWithBitmap(testsupport::patternBitmap(NSDeviceRGBColorSpace, 8, false, 40, 40, 2),
                                             document.get(), QPointF(400, 300)));
  }
};

TEST_F(Panels, AClickPlacesTheRadialCentreInTheChosenBox) {
  TwoLayers doc;
  auto panel = livePanel(dataFor("RadialGradient"));
  auto& radial = as<RadialGradientInterface>(panel);
  const QRectF layerBox = doc.layer->boundingBox(), docBox = doc.document->boundingBox();
  // If the two boxes were equal, the checks below could not tell the document setting from the
  // others.
  ASSERT_NE(layerBox, docBox);
  const auto click = [&](QPointF p) {
    // The click goes through the static hook, which is given no panel, so this also checks that
    // the message reaches the live one. The point is in document coordinates, like the boxes.
    Interface::privateCustomMessage(Interface::CustomHook::MouseDown, NSPoint{float(p.x()), float(p.y())},
                                    doc.layer.get(), doc.document.get());
    return radial.originX->text().toStdString() + " " + radial.originY->text().toStdString();
  };
  // The document has no marquee, and both of these settings are expected to measure against the
  // clicked layer's box.
  for (int tag : {1, 2}) {
    radial.bounds->button(tag)->click();
    // The fields show percentages of the box with two decimals, so its opposite corners read 0.00
    // and 100.00.
    EXPECT_EQ(click(layerBox.topLeft()), "0.00 0.00");
    EXPECT_EQ(click(layerBox.bottomRight()), "100.00 100.00");
  }
  radial.bounds->button(0)->click();
  EXPECT_EQ(click(docBox.topLeft()), "0.00 0.00");
  EXPECT_EQ(click(docBox.center()), "50.00 50.00");
  // What the fields show becomes the data when the host asks.
  auto data = dataFor("RadialGradient");
  panel->modifyDataToReflectSettings(*data);
  // The field's 50.00 percent is stored as the fraction 0.5.
  EXPECT_DOUBLE_EQ(data->doubleForKey("CenterX"), 0.5);
  EXPECT_EQ(data->boundsType(), "Document");
}

TEST_F(Panels, AClickSetsTheTileOffsetFromTheLayersCorner) {
  TwoLayers doc;
  auto panel = livePanel(dataFor("Tile"));
  auto& tile = as<TileInterface>(panel);
  EXPECT_EQ(tile.offsetX->text().toStdString(), "0.0 points");
  const QRectF box = doc.layer->boundingBox();
  // This calls the panel's handler directly. The click lies 36 across and 72 down from the corner
  // of the layer's box, and the fields show those distances in points.
  panel->customMouseDown(NSPoint{float(box.x() + 36), float(box.y() + 72)}, doc.layer.get(), doc.document.get());
  EXPECT_EQ(tile.offsetX->text().toStdString(), "36.0 points");
  EXPECT_EQ(tile.offsetY->text().toStdString(), "72.0 points");
}

TEST_F(Panels, TheFormulasErrorLineFollowsTyping) {
  auto panel = livePanel(dataFor("PotentialFunction"));
  auto& f = as<PotentialFunctionInterface>(panel);
  EXPECT_EQ(f.functionField->text().toStdString(), "r / R");
  EXPECT_TRUE(f.errorField->text().isEmpty());
  f.functionField->clear();
  // Keys arrive one at a time, so the formula is judged as it grows. After the slash the right
  // operand is missing, which gives the message.
  QTest::keyClicks(f.functionField, "r /");
  EXPECT_EQ(f.errorField->text().toStdString(), "Value expected");
  // These keys are added to the text already there, which makes it r / 2 and clears the message.
  QTest::keyClicks(f.functionField, " 2");
  EXPECT_TRUE(f.errorField->text().isEmpty());
  // The parameter: the slider writes the field, the field moves the slider.
  f.parameterSlider->setValue(37);
  // The slider counts hundredths, so 37 stands for 0.37 and a typed 2.5 moves it to 250.
  EXPECT_EQ(f.parameterField->text().toStdString(), "0.37");
  // Selecting the text makes the first key replace it. If the slider's move rewrote the field
  // during typing, the remaining keys would land in different text and the value would not end at
  // 250.
  f.parameterField->selectAll();
  QTest::keyClicks(f.parameterField, "2.5");
  EXPECT_EQ(f.parameterSlider->value(), 250);
  auto data = dataFor("PotentialFunction");
  panel->modifyDataToReflectSettings(*data);
  EXPECT_EQ(data->objectForKey("Function").asString(), "r / 2");
  EXPECT_DOUBLE_EQ(data->doubleForKey("Parameter"), 2.5);
}

TEST_F(Panels, TheImageFileControlsFollowTheSource) {
  auto panel = livePanel(dataFor("Image"));
  auto& image = as<ImageInterface>(panel);
  EXPECT_EQ(image.nameField->text().toStdString(), "HollvaneLogo.tiff");
  EXPECT_TRUE(image.nameField->isEnabled());
  // Choosing the other source disables both file controls, and choosing the first one again
  // enables them.
  QTest::mouseClick(image.source->button(1), Qt::LeftButton);
  EXPECT_FALSE(image.nameField->isEnabled());
  EXPECT_FALSE(image.setButton->isEnabled());
  QTest::mouseClick(image.source->button(0), Qt::LeftButton);
  EXPECT_TRUE(image.setButton->isEnabled());
  // A chosen file in the images folder is kept relative to it, also in a
  // subfolder, and found there again; a folder that only begins with the
  // same letters is no part of it.
  EXPECT_EQ(ImageInterface::fieldTextForChosenPath(imagePath() + "/a.tiff"), "a.tiff");
  EXPECT_EQ(ImageInterface::fieldTextForChosenPath(imagePath() + "/pics/a.tiff"), "pics/a.tiff");
  // The shortened text must lead back to the chosen file, so the two conversions have to agree on
  // the folder.
  EXPECT_EQ(ImageAction::resolvedPath(ImageInterface::fieldTextForChosenPath(imagePath() + "/pics/a.tiff")),
            imagePath() + "/pics/a.tiff");
  // The folder's name followed by 2 shares its prefix but is a sibling, so the path is abbreviated
  // with a tilde and not made relative.
  EXPECT_EQ(ImageInterface::fieldTextForChosenPath(imagePath() + "2/c.tiff"),
            stringByAbbreviatingWithTildeInPath(imagePath() + "2/c.tiff"));
  EXPECT_EQ(ImageInterface::fieldTextForChosenPath("/opt/b.tiff"), "/opt/b.tiff");
  // A relative name is resolved first and then split, so the file panel can open in the subfolder
  // with the name filled in.
  const auto [folder, name] = ImageInterface::panelStartFor("pics/a.tiff");
  EXPECT_EQ(folder, imagePath() + "/pics");
  EXPECT_EQ(name, "a.tiff");
}

// Not a check: every panel in one window, for looking at them on a virtual
// display. Run with --gtest_also_run_disabled_tests.
TEST_F(Panels, DISABLED_ShowEveryPanel) {
  // Holding the panels here keeps them alive after their loop iteration, until the wait has ended.
  std::vector<std::shared_ptr<Interface>> panels;
  int x = 10, y = 10, rowHeight = 0;
  for (const char* root : kRoots) {
    auto panel = livePanel(dataFor(root));
    QWidget* view = panel->inspectorView()->window();
    view->setWindowTitle(QString::fromUtf8(root));
    view->adjustSize();
    // A window that would pass x = 1900 starts a new row below the tallest one so far. Windows 300
    // wide advance by 320, so the sixth would end at 1910 and wraps.
    if (x + view->width() > 1900) x = 10, y += rowHeight + 40, rowHeight = 0;
    view->move(x, y);
    view->show();
    x += view->width() + 20;
    rowHeight = std::max(rowHeight, view->height());
    panels.push_back(panel);
  }
  // qWait keeps handling events, so the windows are painted while it waits. The variable gives the
  // time in milliseconds, with 6000 when it is not set.
  QTest::qWait(std::getenv("ORVELLA_SHOT_MS") ? std::atoi(std::getenv("ORVELLA_SHOT_MS")) : 6000);
}

}  // namespace
