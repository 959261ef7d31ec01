// The Geometry panels built from their nibs and driven through their
// widgets with real events: what they show, what they write back, the
// offset dial, clicks in the document and the distortion preview; and a
// layout check that catches clipped or overlapping controls.
#include "Geometry/GeometryParameters.h"
#include "Geometry/GridView.h"
#include "GeometryTestSupport.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/modules/Interface.h"
#include "platform/Color.h"
#include "support/Bitmaps.h"
#include "ui/widgets/HVCircularSlider.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace {

using namespace geotest;

struct Panel {
  explicit Panel(const std::string& root) {
    data = dataFor(root);
    panel = data->interface();
    EXPECT_TRUE(panel && panel->inspectorView()) << root;
  }
  template <class T>
  T* find(const char* name) const {
    T* w = dynamic_cast<T*>(panel->inspectorView()->findChild<QWidget*>(name));
    EXPECT_TRUE(w) << name;
    return w;
  }
  // The preview's class lives in the module: reached without its type info.
  GridView* grid() const {
    QWidget* w = panel->inspectorView()->findChild<QWidget*>("gridView");
    EXPECT_TRUE(w);
    return static_cast<GridView*>(w);
  }
  std::shared_ptr<ActionData> data;
  std::shared_ptr<Interface> panel;
};

void typeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
}

TEST(GeometryPanels, EveryPanelLaysOutItsControlsWithoutClippingOrOverlap) {
  for (const char* root : {"Flip", "Offset", "Rotate", "Scale", "DistortFunction", "ThreePointMapping",
                           "FourPointMapping"}) {
    SCOPED_TRACE(root);
    Panel p(root);
    QWidget* view = p.panel->inspectorView();
    QWidget* window = view->window();
    window->show();
    window->adjustSize();
    QCoreApplication::processEvents();
    std::vector<QWidget*> controls;
    for (QWidget* w : view->findChildren<QWidget*>()) {
      if (!w->isVisible() || qobject_cast<QLineEdit*>(w->parentWidget())) continue;
      const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
                           qobject_cast<QSlider*>(w) || dynamic_cast<HVCircularSlider*>(w) ||
                           w->objectName() == "gridView" ||
                           (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty());
      if (!control || dynamic_cast<HVCircularSlider*>(w->parentWidget())) continue;
      if (!qobject_cast<QLabel*>(w)) {
        EXPECT_GT(w->width(), 8) << w->objectName().toStdString();
        EXPECT_GT(w->height(), 8) << w->objectName().toStdString();
      }
      const QRect inView(w->mapTo(view, QPoint(0, 0)), w->size());
      EXPECT_TRUE(view->rect().contains(inView)) << w->objectName().toStdString() << " is clipped";
      if (auto* label = qobject_cast<QLabel*>(w)) {
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString() << " is cut";
      }
      controls.push_back(w);
    }
    EXPECT_GT(controls.size(), 3u);
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const QRect a(controls[i]->mapTo(view, QPoint(0, 0)), controls[i]->size());
        const QRect b(controls[j]->mapTo(view, QPoint(0, 0)), controls[j]->size());
        EXPECT_FALSE(a.intersects(b)) << controls[i]->objectName().toStdString() << " overlaps "
                                      << controls[j]->objectName().toStdString();
      }
    window->hide();
  }
}

TEST(GeometryPanels, FlipWritesTheChosenAxesAndBounds) {
  Panel p("Flip");
  auto* both = p.find<QRadioButton>("flipType3");
  auto* marquee = p.find<QRadioButton>("bounds2");
  ASSERT_TRUE(both && marquee);
  EXPECT_TRUE(p.find<QRadioButton>("flipType1")->isChecked());
  EXPECT_TRUE(p.find<QRadioButton>("bounds1")->isChecked());  // "Layer" by default
  QTest::mouseClick(both, Qt::LeftButton);
  QTest::mouseClick(marquee, Qt::LeftButton);
  p.panel->modifyDataToReflectSettings(*p.data);
  EXPECT_EQ(p.data->intForKey("FlipType"), 3);
  EXPECT_EQ(p.data->boundsType(), "Marquee");
}

TEST(GeometryPanels, TurningTheOffsetDialKeepsTheLengthOfTheShift) {
  Panel p("Offset");
  auto* dx = p.find<QLineEdit>("field0");
  auto* dy = p.find<QLineEdit>("field1");
  auto* dial = p.find<HVCircularSlider>("circular");
  ASSERT_TRUE(dx && dy && dial);
  typeInto(dx, "3 points");
  typeInto(dy, "4 points");
  EXPECT_NEAR(dial->doubleValue(), std::atan2(4, 3) * 180 / M_PI, 1e-9);
  EXPECT_EQ(p.find<QSlider>("slider1")->value(), 400);
  // A quarter turn further.
  dial->field()->setFocus();
  dial->field()->selectAll();
  QTest::keyClicks(dial->field(), QString::number(std::atan2(4, 3) * 180 / M_PI + 90, 'f', 10));
  QTest::keyClick(dial->field(), Qt::Key_Return);
  p.panel->modifyDataToReflectSettings(*p.data);
  const HVMeasurementUnit x(p.data->objectForKey("dx").asString()), y(p.data->objectForKey("dy").asString());
  EXPECT_NEAR(x.valueInUnit(HVMeasurementUnit::point), -4.0, 1e-6);
  EXPECT_NEAR(y.valueInUnit(HVMeasurementUnit::point), 3.0, 1e-6);
  EXPECT_EQ(dx->text().toStdString(), HVMeasurementUnit(-4.0, HVMeasurementUnit::point).stringValue());
  // Each row keeps the unit it was typed in while the dial turns it.
  typeInto(dx, "1 inch");
  typeInto(dy, "0 points");
  dial->field()->setFocus();
  dial->field()->selectAll();
  QTest::keyClicks(dial->field(), "180");
  QTest::keyClick(dial->field(), Qt::Key_Return);
  p.panel->modifyDataToReflectSettings(*p.data);
  const HVMeasurementUnit turned(p.data->objectForKey("dx").asString());
  EXPECT_EQ(turned.measurementUnit(), HVMeasurementUnit::inch);
  EXPECT_NEAR(turned.value(), -1.0, 1e-9);
}

TEST(GeometryPanels, RotateAndScaleWriteTheirFieldsAndAClickSetsTheCentre) {
  auto layout = testsupport::layoutOf(NSDeviceRGBColorSpace, 8, false, false);
  auto document = Document::initWithBitmap(testsupport::makeBitmap<OBitmap>(layout, 200, 100));
  ASSERT_TRUE(document);
  auto layer = Layer::initWithBitmap(testsupport::makeBitmap<OBitmap>(layout, 50, 40), document.get(), QPointF(0, 0));
  layer->setLowerLeftPoint(QPointF(100, 50));
  document->addLayer(layer);
  const QRectF box = layer->boundingBox();

  Panel rotate("Rotate"), scale("Scale");
  auto* angle = rotate.find<HVCircularSlider>("angle");
  ASSERT_TRUE(angle);
  EXPECT_EQ(angle->minValue(), -180.0);
  EXPECT_EQ(angle->doubleValue(), 10.0);
  EXPECT_EQ(rotate.find<QLineEdit>("originX")->text(), "50.00");
  EXPECT_TRUE(rotate.find<QRadioButton>("bounds2")->isChecked());  // the data's "Marquee"
  QTest::mouseClick(rotate.find<QRadioButton>("bounds1"), Qt::LeftButton);
  QTest::mouseClick(scale.find<QRadioButton>("bounds0"), Qt::LeftButton);

  // The custom tool's click reaches every live panel: the rotate panel
  // measures in the layer's box, the scale panel in the document's.
  const NSPoint click{float(box.x() + box.width() * 0.25), float(box.y() + box.height() * 0.5)};
  Interface::privateCustomMessage(Interface::CustomHook::MouseDown, click, layer.get(), document.get());
  EXPECT_EQ(rotate.find<QLineEdit>("originX")->text(), "25.00");
  EXPECT_EQ(rotate.find<QLineEdit>("originY")->text(), "50.00");
  const QRectF all = document->boundingBox();
  EXPECT_EQ(scale.find<QLineEdit>("originX")->text(),
            QString::asprintf("%.2f", (click.x - all.x()) * 100 / all.width()));

  typeInto(angle->field(), "-45");
  QTest::keyClick(angle->field(), Qt::Key_Return);
  rotate.panel->modifyDataToReflectSettings(*rotate.data);
  EXPECT_EQ(rotate.data->doubleForKey("Angle"), -45.0);
  EXPECT_EQ(rotate.data->doubleForKey("CenterX"), 0.25);
  EXPECT_EQ(rotate.data->boundsType(), "Layer");

  auto* factor = scale.find<QLineEdit>("field0");
  auto* slider = scale.find<QSlider>("slider0");
  EXPECT_EQ(factor->text(), "100.0");
  typeInto(factor, "250");
  EXPECT_EQ(slider->value(), 250);
  QTest::keyClick(scale.find<QSlider>("slider1"), Qt::Key_PageDown);
  const QString vertical = scale.find<QLineEdit>("field1")->text();
  EXPECT_EQ(vertical, QString::asprintf("%.1f", double(scale.find<QSlider>("slider1")->value())));
  scale.panel->modifyDataToReflectSettings(*scale.data);
  EXPECT_EQ(scale.data->doubleForKey("ScaleX"), 2.5);
  EXPECT_EQ(scale.data->doubleForKey("ScaleY"), vertical.toDouble() / 100);
  EXPECT_EQ(scale.data->boundsType(), "Document");
}

TEST(GeometryPanels, ClicksFillThePointRowsInTurnAndTheDestinationCanBeSquared) {
  auto layout = testsupport::layoutOf(NSDeviceRGBColorSpace, 8, false, false);
  auto document = Document::initWithBitmap(testsupport::makeBitmap<OBitmap>(layout, 100, 100));
  auto layer = Layer::initWithBitmap(testsupport::makeBitmap<OBitmap>(layout, 50, 40), document.get(), QPointF(0, 0));
  layer->setLowerLeftPoint(QPointF(30, 20));
  Panel p("FourPointMapping");
  EXPECT_EQ(p.find<QLineEdit>("cell2_0")->text(), "100.000");
  // Seven clicks fill rows 0 to 6 in layer pixels and leave row 7 next.
  for (int k = 0; k < 7; ++k)
    p.panel->customMouseDown(NSPoint{float(31 + k), float(22 + 2 * k)}, layer.get(), document.get());
  for (int k = 0; k < 7; ++k) {
    const QPointF expected = layer->transform().inverseTransform().transformPoint(QPointF(31 + k, 22 + 2 * k));
    EXPECT_EQ(p.find<QLineEdit>(QString("cell%1_0").arg(k).toUtf8())->text(), QString::asprintf("%.3f", expected.x()));
    EXPECT_EQ(p.find<QLineEdit>(QString("cell%1_1").arg(k).toUtf8())->text(), QString::asprintf("%.3f", expected.y()));
  }
  EXPECT_TRUE(p.find<QRadioButton>("select7")->isChecked());
  p.panel->customMouseDown(NSPoint{40, 40}, layer.get(), document.get());
  EXPECT_EQ(p.find<QLineEdit>("cell7_0")->text(), "10.000");
  EXPECT_TRUE(p.find<QRadioButton>("select0")->isChecked());
  // The button squares the destination: (0, 0), (102, 1), (1, 98), (99, 101).
  const double destination[4][2] = {{0, 0}, {102, 1}, {1, 98}, {99, 101}};
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 2; ++c)
      typeInto(p.find<QLineEdit>(QString("cell%1_%2").arg(2 * k + 1).arg(c).toUtf8()),
               QString::number(destination[k][c]));
  QTest::mouseClick(p.find<QPushButton>("forceDestinationRectangular"), Qt::LeftButton);
  const char* squared[4][2] = {{"0.500", "0.500"}, {"100.500", "0.500"}, {"0.500", "99.500"}, {"100.500", "99.500"}};
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 2; ++c)
      EXPECT_EQ(p.find<QLineEdit>(QString("cell%1_%2").arg(2 * k + 1).arg(c).toUtf8())->text().toStdString(),
                squared[k][c]);
  p.panel->modifyDataToReflectSettings(*p.data);
  EXPECT_EQ(p.data->doubleForKey("PointU1"), 100.5);
  EXPECT_EQ(p.data->doubleForKey("PointV3"), 99.5);
}

TEST(GeometryPanels, TheDistortionPreviewFollowsTheFormulasAndShowsErrors) {
  Panel p("DistortFunction");
  auto* f1 = p.find<QLineEdit>("function0");
  auto* f2 = p.find<QLineEdit>("function1");
  GridView* grid = p.grid();
  ASSERT_TRUE(f1 && f2 && grid);
  auto onRegularGrid = [&] {
    for (int j = 0; j < 17; ++j)
      for (int i = 0; i < 17; ++i)
        if (std::fabs(grid->gridX(i, j) - i / 16.0) > 1e-9 || std::fabs(grid->gridY(i, j) - j / 16.0) > 1e-9) return false;
    return true;
  };
  EXPECT_TRUE(onRegularGrid());
  EXPECT_EQ(p.find<QLabel>("variable0")->text(), "x'");
  // A shift moves every node; a syntax error shows and previews the identity.
  typeInto(f1, "x + 10");
  EXPECT_NEAR(grid->gridX(0, 0), 0.1, 1e-9);
  EXPECT_TRUE(p.find<QLabel>("error0")->text().isEmpty());
  typeInto(f1, "x + (");
  EXPECT_FALSE(p.find<QLabel>("error0")->text().isEmpty());
  EXPECT_TRUE(onRegularGrid());
  // Polar: the labels change and "r", "a" preview the identity.
  QTest::mouseClick(p.find<QRadioButton>("coordinateType1"), Qt::LeftButton);
  EXPECT_EQ(p.find<QLabel>("variable0")->text(), "r'");
  EXPECT_EQ(p.find<QLabel>("variable1")->text(), "a'");
  typeInto(f1, "r");
  typeInto(f2, "a");
  EXPECT_TRUE(p.find<QLabel>("error0")->text().isEmpty());
  for (int j = 0; j < 17; ++j)
    for (int i = 0; i < 17; ++i) ASSERT_NEAR(grid->gridX(i, j), i / 16.0, 1e-9);
  // The slider drives the parameter field and "s".
  typeInto(f2, "a + s");
  QTest::keyClick(p.find<QSlider>("parameterSlider"), Qt::Key_PageUp);
  EXPECT_EQ(p.find<QLineEdit>("parameterField")->text(),
            QString::asprintf("%.2f", p.find<QSlider>("parameterSlider")->value() / 100.0));
  p.panel->modifyDataToReflectSettings(*p.data);
  EXPECT_TRUE(p.data->boolForKey("Polar"));
  EXPECT_EQ(p.data->objectForKey("Function2").asString(), "a + s");
  EXPECT_EQ(p.data->intForKey("Accuracy"), 3);
  EXPECT_DOUBLE_EQ(p.data->doubleForKey("Parameter"), p.find<QSlider>("parameterSlider")->value() / 100.0);
}

}  // namespace
