// The windows of the correction panels, laid out in code: slider-and-field
// rows, the channel mixers' grids, the one-slider panels and the curve editors.
#include "BrightnessInterface.h"
#include "ChannelConversionInterface.h"
#include "ColorEnlargerInterface.h"
#include "CorrectionCurveAlphaInterface.h"
#include "CorrectionCurveCMYKInterface.h"
#include "CorrectionCurveInterface.h"
#include "CorrectionCurveRGBInterface.h"
#include "EqualizationInterface.h"
#include "HistogramInterface.h"
#include "HueShiftInterface.h"
#include "SaturationInterface.h"
#include "ToneInterface.h"
#include "engine/modules/HVSplineView.h"
#include "engine/modules/InterfaceNibs.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QSlider>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace {

// Labels by key; the unit follows when the table names one.
QWidget* buildSliderFieldNib(SliderFieldInterface& panel, const QString& title) {
  // The window ends up owning everything built here: the validator and the inspector are its
  // children, and the row widgets are the inspector's. Deleting the window frees them all.
  auto* window = new QWidget;
  window->setWindowTitle(title);
  // One validator serves all the fields. A field does not take ownership of its validator, so the
  // window keeps it alive.
  auto* numbers = new QDoubleValidator(window);
  numbers->setLocale(QLocale::c());  // the fields read a point as decimal separator
  // Standard notation rules out exponents such as 1e2.
  numbers->setNotation(QDoubleValidator::StandardNotation);

  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  grid->setColumnStretch(1, 1);
  const auto& params = panel.table().parameters();
  // Emptied first, so that building the panel again does not leave old widgets in front and shift
  // the rows against the table.
  panel.sliderMatrix.clear();
  panel.fieldMatrix.clear();
  for (int row = 0; row < int(params.size()); ++row) {
    const Parameter& p = params[size_t(row)];
    const QString key = QString::fromStdString(p.key);
    QString text = key;
    if (!p.unit.empty()) text += QStringLiteral(" (%1)").arg(QString::fromStdString(p.unit));
    auto* label = new QLabel(text + QLatin1Char(':'), inspector);
    auto* slider = new QSlider(Qt::Horizontal, inspector);
    slider->setObjectName(QStringLiteral("slider") + key);
    const int steps = SliderFieldInterface::kSliderSteps;
    // The slider counts in fractions of a displayed unit: with a minimum of -1, a scale of 100 and
    // 10 steps it would start at -1000. Rounding matters, since 0.29 * 100 falls just short of 29
    // in doubles and a plain cast would give 28.
    slider->setRange(int(std::lround(p.minimum * p.display.scale * steps)),
                     int(std::lround(p.maximum * p.display.scale * steps)));
    // A page is ten displayed units, however fine the steps are.
    slider->setPageStep(10 * steps);
    slider->setMinimumWidth(160);
    auto* field = new QLineEdit(inspector);
    field->setObjectName(QStringLiteral("field") + key);
    field->setValidator(numbers);
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(60);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(field, row, 2);
    // Both lists grow together, one entry per parameter, so a row number means the same in the
    // table, the sliders and the fields.
    panel.sliderMatrix.emplace_back(slider);
    panel.fieldMatrix.emplace_back(field);
  }

  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  // The stretch takes up spare height and keeps the rows together at the top.
  layout->addStretch();
  panel.setInspectorView(inspector);
  // A table without parameters leaves no field, and front() on an empty list is undefined.
  if (!panel.fieldMatrix.empty()) panel.setInitialFirstResponder(panel.fieldMatrix.front());
  // Comes after the loop, when the panel holds the widgets of every row.
  panel.connectControls();
  return window;
}

QWidget* buildBrightnessNib(Interface& owner) {
  // The cast is not checked at run time: the owner handed to a builder must be the panel that its
  // nib is meant for. The same holds for the other builders here.
  return buildSliderFieldNib(static_cast<BrightnessInterface&>(owner), QStringLiteral("Brightness"));
}
QWidget* buildColorEnlargerNib(Interface& owner) {
  return buildSliderFieldNib(static_cast<ColorEnlargerInterface&>(owner), QStringLiteral("Color Enlarger"));
}

QWidget* buildHistogramNib(Interface& owner) {
  // The title differs from the root: the user reads Levels, while the class and the nib are called
  // Histogram.
  return buildSliderFieldNib(static_cast<HistogramInterface&>(owner), QStringLiteral("Levels"));
}
QWidget* buildEqualizationNib(Interface& owner) {
  return buildSliderFieldNib(static_cast<EqualizationInterface&>(owner), QStringLiteral("Equalize"));
}

QWidget* buildToneNib(Interface& owner) {
  return buildSliderFieldNib(static_cast<ToneInterface&>(owner), QStringLiteral("Tone"));
}

}  // namespace

// Each nib is named after a root in the module's list, with .nib added.
OV_REGISTER_NIB("Brightness.nib", buildBrightnessNib)
OV_REGISTER_NIB("Tone.nib", buildToneNib)
OV_REGISTER_NIB("Histogram.nib", buildHistogramNib)
OV_REGISTER_NIB("Equalization.nib", buildEqualizationNib)
OV_REGISTER_NIB("ColorEnlarger.nib", buildColorEnlargerNib)

// The channel mixers' grids: inputs down, outputs across.
namespace {

// Builds the grid with headings in its first row and column, so input i and output j sit at (i +
// 1, j + 1) in the layout but at [i][j] in the panel's matrix. The names label both rows and
// columns; there must be at least panel.channels() of them, in the order of the coefficients.
QWidget* buildChannelConversionNib(ChannelConversionInterface& panel, const QString& title,
                                   const QStringList& channels) {
  auto* window = new QWidget;
  window->setWindowTitle(title);
  auto* numbers = new QDoubleValidator(window);
  numbers->setLocale(QLocale::c());
  numbers->setNotation(QDoubleValidator::StandardNotation);
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  grid->setSpacing(3);
  const int n = panel.channels();
  grid->addWidget(new QLabel(QStringLiteral("In \\ Out (%)"), inspector), 0, 0);
  for (int j = 0; j < n; ++j) {
    auto* head = new QLabel(channels[j], inspector);
    head->setAlignment(Qt::AlignCenter);
    grid->addWidget(head, 0, j + 1);
  }
  // Starts with n + 1 empty rows, which the loop fills with n cells each, the shape hasControls
  // asks for. Assigning also drops the pointers of an earlier build.
  panel.matrix.assign(size_t(n + 1), {});
  for (int i = 0; i <= n; ++i) {
    // The last row has no channel of its own; the test also keeps the index within the names.
    grid->addWidget(new QLabel(i < n ? channels[i] : QStringLiteral("Offset"), inspector), i + 1, 0);
    for (int j = 0; j < n; ++j) {
      auto* cell = new QLineEdit(inspector);
      // Row 4, column 2 becomes cell42. One digit per index keeps the names distinct, as neither
      // index goes past 5 in the two mixers.
      cell->setObjectName(QStringLiteral("cell%1%2").arg(i).arg(j));
      cell->setValidator(numbers);
      cell->setAlignment(Qt::AlignRight);
      cell->setFixedWidth(60);
      grid->addWidget(cell, i + 1, j + 1);
      panel.matrix[size_t(i)].emplace_back(cell);
    }
  }
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  layout->addStretch();
  panel.setInspectorView(inspector);
  // The mixers have 4 and 5 channels, so the first cell exists without a check.
  panel.setInitialFirstResponder(panel.matrix[0][0]);
  return window;
}

QWidget* buildChannelConversionRGBNib(Interface& owner) {
  // Four names for the 4 channels given in the RGB panel's constructor, alpha last as in the
  // action.
  return buildChannelConversionNib(static_cast<ChannelConversionInterface&>(owner), QStringLiteral("Channel Mixer RGB"),
                                   {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
                                    QStringLiteral("Alpha")});
}
QWidget* buildChannelConversionCMYKNib(Interface& owner) {
  // Five names for 5 channels, with black before alpha. The order has to match the action's
  // inputs, or the labels would stand beside the wrong weights.
  return buildChannelConversionNib(static_cast<ChannelConversionInterface&>(owner),
                                   QStringLiteral("Channel Mixer CMYK"),
                                   {QStringLiteral("Cyan"), QStringLiteral("Magenta"), QStringLiteral("Yellow"),
                                    QStringLiteral("Black"), QStringLiteral("Alpha")});
}

}  // namespace

OV_REGISTER_NIB("ChannelConversionRGB.nib", buildChannelConversionRGBNib)
OV_REGISTER_NIB("ChannelConversionCMYK.nib", buildChannelConversionCMYKNib)

// The one-slider panels: the slider over its picture, the field beside it.
namespace {

// Builds a panel for one parameter: label, slider and field share the first row, and the picture,
// if there is one, lies under the slider in the second.
QWidget* buildSingleSliderNib(SingleSliderInterface& panel, const QString& title, const QString& label) {
  auto* window = new QWidget;
  window->setWindowTitle(title);
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  grid->setColumnStretch(1, 1);
  const Parameter& p = panel.parameter();
  const QString key = QString::fromStdString(p.key);
  // The unit is put in parentheses without a test, so the parameter is expected to name one.
  auto* name = new QLabel(label + QStringLiteral(" (%1):").arg(QString::fromStdString(p.unit)), inspector);
  auto* slider = new QSlider(Qt::Horizontal, inspector);
  slider->setObjectName(QStringLiteral("slider") + key);
  // Here a slider step is one whole displayed unit: limits of -0.5 and 0.5 at a scale of 360 would
  // give -180 to 180.
  slider->setRange(int(std::lround(p.minimum * p.display.scale)), int(std::lround(p.maximum * p.display.scale)));
  slider->setPageStep(10);
  slider->setMinimumWidth(200);
  const QImage& picture = panel.sliderImage();
  // Without a picture the second row stays empty and the panel works as before.
  if (!picture.isNull()) {
    // The groove shows the picture: what each position of the slider does.
    auto* groove = new QLabel(inspector);
    groove->setObjectName(QStringLiteral("picture") + key);
    groove->setPixmap(QPixmap::fromImage(picture));
    // Stretches the picture over the slider's column, so that it stays roughly in line with the
    // slider at any window width.
    groove->setScaledContents(true);
    groove->setFixedHeight(8);
    grid->addWidget(groove, 1, 1);
  }
  auto* field = new QLineEdit(inspector);
  field->setObjectName(QStringLiteral("field") + key);
  // There is a single field, so it can own its validator itself.
  auto* numbers = new QDoubleValidator(field);
  numbers->setLocale(QLocale::c());
  numbers->setNotation(QDoubleValidator::StandardNotation);
  field->setValidator(numbers);
  field->setAlignment(Qt::AlignRight);
  field->setFixedWidth(60);
  name->setBuddy(field);
  grid->addWidget(name, 0, 0);
  grid->addWidget(slider, 0, 1);
  grid->addWidget(field, 0, 2);
  // The panel gets both pointers before connectControls, which would otherwise have no widgets to
  // connect.
  panel.slider = slider;
  panel.field = field;

  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  layout->addStretch();
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(field);
  panel.connectControls();
  return window;
}

QWidget* buildHueShiftNib(Interface& owner) {
  // The window title and the row label are passed separately, as they differ in capitals.
  return buildSingleSliderNib(static_cast<HueShiftInterface&>(owner), QStringLiteral("Hue Shift"),
                              QStringLiteral("Hue shift"));
}
QWidget* buildSaturationNib(Interface& owner) {
  return buildSingleSliderNib(static_cast<SaturationInterface&>(owner), QStringLiteral("Saturation"),
                              QStringLiteral("Saturation"));
}

}  // namespace

// These two roots use the one-slider layout, so their panels must derive from
// SingleSliderInterface.
OV_REGISTER_NIB("HueShift.nib", buildHueShiftNib)
OV_REGISTER_NIB("Saturation.nib", buildSaturationNib)

// The curve panels: an editor per curve with its kind and coordinates below.
namespace {

// Builds a box for each curve the panel describes and writes the new widgets back into that
// curve's entry, which is how the panel reaches them later.
QWidget* buildCurveNib(SplineCurveInterface& panel, const QString& title) {
  auto* window = new QWidget;
  window->setWindowTitle(title);
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  // A reference on purpose: with a copy, the widgets stored below would be lost to the panel.
  auto& curves = panel.curves();
  // Four curves in two rows, fewer side by side.
  const int columns = curves.size() == 4 ? 2 : int(curves.size());
  // With no curves, columns is 0, but the loop body and its divisions are then not reached.
  for (int i = 0; i < int(curves.size()); ++i) {
    SplineCurveInterface::Curve& c = curves[size_t(i)];
    // The key ends each object name, so the editors of a panel with several curves can be told
    // apart.
    const QString key = QString::fromStdString(c.key);
    auto* box = new QWidget(inspector);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(QString::fromStdString(c.label), box);
    auto* view = new HVSplineView(box);
    view->setObjectName(QStringLiteral("view") + key);
    view->setFixedSize(160, 160);
    auto* kind = new QComboBox(box);
    kind->setObjectName(QStringLiteral("kind") + key);
    const char* names[5] = {"Steps", "Linear", "Catmull-Rom", "Trigonometric", "Gamma"};
    // The tag is stored as item data and equals the position in the list. A new kind belongs at
    // the end, since inserting one would renumber those after it.
    for (int tag = 0; tag < 5; ++tag) kind->addItem(QString::fromUtf8(names[tag]), tag);
    auto* coordinates = new QLineEdit(box);
    coordinates->setObjectName(QStringLiteral("coordinates") + key);
    // The field only displays coordinates; the user cannot type into it.
    coordinates->setReadOnly(true);
    coordinates->setFixedWidth(160);
    column->addWidget(label);
    column->addWidget(view);
    column->addWidget(kind);
    column->addWidget(coordinates);
    // With four curves the last, i = 3, lands in row 1, column 1; with three, all fall in row 0.
    grid->addWidget(box, i / columns, i % columns);
    c.view = view;
    c.kind = kind;
    c.coordinates = coordinates;
  }
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  layout->addStretch();
  panel.setInspectorView(inspector);
  // The first curve's view takes the keyboard focus, not its kind or coordinates.
  if (!curves.empty()) panel.setInitialFirstResponder(curves.front().view);
  // By now each entry has its view, kind and coordinates.
  panel.connectControls();
  return window;
}

QWidget* buildCorrectionCurveNib(Interface& owner) {
  // The four curve builders differ only in the panel type and the title; the number of editors
  // comes from the panel's own list.
  return buildCurveNib(static_cast<CorrectionCurveInterface&>(owner), QStringLiteral("Curve"));
}
QWidget* buildCorrectionCurveAlphaNib(Interface& owner) {
  return buildCurveNib(static_cast<CorrectionCurveAlphaInterface&>(owner), QStringLiteral("Alpha Curve"));
}
QWidget* buildCorrectionCurveRGBNib(Interface& owner) {
  return buildCurveNib(static_cast<CorrectionCurveRGBInterface&>(owner), QStringLiteral("Curves RGB"));
}
QWidget* buildCorrectionCurveCMYKNib(Interface& owner) {
  return buildCurveNib(static_cast<CorrectionCurveCMYKInterface&>(owner), QStringLiteral("Curves CMYK"));
}

}  // namespace

// The names again follow the roots, so renaming a root means renaming its nib here as well.
OV_REGISTER_NIB("CorrectionCurve.nib", buildCorrectionCurveNib)
OV_REGISTER_NIB("CorrectionCurveAlpha.nib", buildCorrectionCurveAlphaNib)
OV_REGISTER_NIB("CorrectionCurveRGB.nib", buildCorrectionCurveRGBNib)
OV_REGISTER_NIB("CorrectionCurveCMYK.nib", buildCorrectionCurveCMYKNib)
