// The windows of the slider-and-field panels, laid out in code: one row per
// parameter, its name, a slider and a text field.
#include "BrightnessInterface.h"
#include "ChannelConversionInterface.h"
#include "ColorEnlargerInterface.h"
#include "engine/InterfaceNibs.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace {

// Labels by key; the unit follows when the table names one.
QWidget* buildSliderFieldNib(SliderFieldInterface& panel, const QString& title) {
  auto* window = new QWidget;
  window->setWindowTitle(title);
  auto* numbers = new QDoubleValidator(window);
  numbers->setLocale(QLocale::c());  // the fields read a point as decimal separator
  numbers->setNotation(QDoubleValidator::StandardNotation);

  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  grid->setColumnStretch(1, 1);
  const auto& params = panel.table().parameters();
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
    slider->setRange(int(std::lround(p.minimum * p.display.scale * steps)),
                     int(std::lround(p.maximum * p.display.scale * steps)));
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
    panel.sliderMatrix.emplace_back(slider);
    panel.fieldMatrix.emplace_back(field);
  }

  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  layout->addStretch();
  panel.setInspectorView(inspector);
  if (!panel.fieldMatrix.empty()) panel.setInitialFirstResponder(panel.fieldMatrix.front());
  panel.connectControls();
  return window;
}

QWidget* buildBrightnessNib(Interface& owner) {
  return buildSliderFieldNib(static_cast<BrightnessInterface&>(owner), QStringLiteral("Brightness"));
}
QWidget* buildColorEnlargerNib(Interface& owner) {
  return buildSliderFieldNib(static_cast<ColorEnlargerInterface&>(owner), QStringLiteral("Colour Enlarger"));
}

}  // namespace

OV_REGISTER_NIB("Brightness.nib", buildBrightnessNib)
OV_REGISTER_NIB("ColorEnlarger.nib", buildColorEnlargerNib)

// The channel mixers' grids: inputs down, outputs across.
namespace {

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
  panel.matrix.assign(size_t(n + 1), {});
  for (int i = 0; i <= n; ++i) {
    grid->addWidget(new QLabel(i < n ? channels[i] : QStringLiteral("Offset"), inspector), i + 1, 0);
    for (int j = 0; j < n; ++j) {
      auto* cell = new QLineEdit(inspector);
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
  panel.setInitialFirstResponder(panel.matrix[0][0]);
  return window;
}

QWidget* buildChannelConversionRGBNib(Interface& owner) {
  return buildChannelConversionNib(static_cast<ChannelConversionInterface&>(owner), QStringLiteral("Channel Mixer RGB"),
                                   {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
                                    QStringLiteral("Alpha")});
}
QWidget* buildChannelConversionCMYKNib(Interface& owner) {
  return buildChannelConversionNib(static_cast<ChannelConversionInterface&>(owner),
                                   QStringLiteral("Channel Mixer CMYK"),
                                   {QStringLiteral("Cyan"), QStringLiteral("Magenta"), QStringLiteral("Yellow"),
                                    QStringLiteral("Black"), QStringLiteral("Alpha")});
}

}  // namespace

OV_REGISTER_NIB("ChannelConversionRGB.nib", buildChannelConversionRGBNib)
OV_REGISTER_NIB("ChannelConversionCMYK.nib", buildChannelConversionCMYKNib)
