/*
 * Moves the shared fractal settings between the engine data and the text fields, and lays those
 * fields out. Both directions handle the palette first and then walk the list from doubleFields(),
 * so key and field are paired in one place. The fields exist only once buildFractalNib() has
 * filled the pointers. A null pointer is skipped, which is how a panel without the constant leaves
 * cx and cy in the data untouched.
 */
#include "FractalInterface.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QVBoxLayout>

#include "TextureParameters.h"
#include "engine/core/EngineData.h"
#include "kit/HVQtControls.h"
#include "platform/NumberText.h"

void FractalInterface::writeDefaults(EngineData& data, const ParameterTable& table) const {
  PaletteInterface::modifyDataToReflectDefaults(data);
  writeDefaultPalette(data);
  table.writeDefaults(data);
  data.removeObjectForKey(fractal::subsamplingKey);  // new data reads NO
}

// A pointer is null until the nib is built and again once Qt has destroyed the widget, so the list
// is made afresh for each use and its raw pointers must not be kept.
std::vector<std::pair<std::string, QLineEdit*>> FractalInterface::doubleFields() const {
  std::vector<std::pair<std::string, QLineEdit*>> f;
  if (cx) f.emplace_back(fractal::cxKey, cx.data());
  if (cy) f.emplace_back(fractal::cyKey, cy.data());
  for (const auto& [key, field] : {std::pair{fractal::xMinKey, xmin.data()}, {fractal::xMaxKey, xmax.data()},
                                   {fractal::yMinKey, ymin.data()}, {fractal::yMaxKey, ymax.data()}})
    if (field) f.emplace_back(key, field);
  return f;
}

void FractalInterface::updateToReflectEngineData(const EngineData& data) {
  PaletteInterface::updateToReflectEngineData(data);
  showPalette(data);
  // Storing reads the numbers back from this text, so digits cut here would be lost; the edges of
  // a deep zoom differ only far behind the decimal point.
  for (const auto& [key, field] : doubleFields())
    field->setText(QString::fromStdString(NumberText::fixed(data.doubleForKey(key), 14)));
  if (iterations) HVQtField(*iterations).setIntValue(data.intForKey(fractal::iterationsKey));
}

void FractalInterface::modifyDataToReflectSettings(EngineData& data) {
  PaletteInterface::modifyDataToReflectSettings(data);
  storePalette(data);
  for (const auto& [key, field] : doubleFields()) data.setDouble(HVQtField(*field).doubleValue(), key);
  if (iterations) data.setInt(HVQtField(*iterations).intValue(), fractal::iterationsKey);
  data.setBool(true, fractal::subsamplingKey);
}

QWidget* buildFractalNib(FractalInterface& panel, const QString& title, bool withConstant) {
  auto* window = new QWidget;
  window->setWindowTitle(title);
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  panel.addPaletteControls(inspector, grid);
  // The second field of a pair advances row, so both share a line: x min and x max lie in row 3
  // with the constant and in row 2 without it.
  int row = 2;
  if (withConstant) {
    panel.cx = addField(inspector, grid, row, 0, QStringLiteral("c real:"), QStringLiteral("cx"));
    panel.cy = addField(inspector, grid, row++, 2, QStringLiteral("imaginary:"), QStringLiteral("cy"));
  }
  panel.xmin = addField(inspector, grid, row, 0, QStringLiteral("x min:"), QStringLiteral("xmin"));
  panel.xmax = addField(inspector, grid, row++, 2, QStringLiteral("x max:"), QStringLiteral("xmax"));
  panel.ymin = addField(inspector, grid, row, 0, QStringLiteral("y min:"), QStringLiteral("ymin"));
  panel.ymax = addField(inspector, grid, row++, 2, QStringLiteral("y max:"), QStringLiteral("ymax"));
  panel.iterations =
      addField(inspector, grid, row, 0, QStringLiteral("Iterations:"), QStringLiteral("iterations"));
  // The validator restrains typing, not text set by code; FractalAction itself raises a count
  // below 1 to 1 before the run. The field is the parent and deletes it.
  panel.iterations->setValidator(new QIntValidator(1, 1000000, panel.iterations));
  for (QLineEdit* f : {panel.cx.data(), panel.cy.data(), panel.xmin.data(), panel.xmax.data(), panel.ymin.data(),
                       panel.ymax.data()})
    if (f) f->setMinimumWidth(170);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(withConstant ? panel.cx : panel.xmin);
  return window;
}
