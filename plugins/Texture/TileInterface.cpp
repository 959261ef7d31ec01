/*
 * Edits the two tile offsets as plain text, carried unparsed between the fields and the engine
 * data. buildTileNib creates the fields and hands them to the panel, whose other methods pass over
 * a field that isn't there.
 */
#include "TileInterface.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "TextureParameters.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberText.h"

OV_REGISTER_CLASS(TileInterface, Interface)

void TileInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  imagefill::tileParameters().writeDefaults(data);
  // Must follow writeDefaults, so that text with a unit is what stays under the offset keys:
  // updateToReflectEngineData reads strings only.
  data.setObject(PlistValue(imagefill::defaultOffset), imagefill::offsetXKey);
  data.setObject(PlistValue(imagefill::defaultOffset), imagefill::offsetYKey);
}

void TileInterface::updateToReflectEngineData(const EngineData& data) {
  Interface::updateToReflectEngineData(data);
  for (const auto& [key, field] : {std::pair{imagefill::offsetXKey, offsetX.data()}, {imagefill::offsetYKey, offsetY.data()}}) {
    if (!field) continue;
    const PlistValue text = data.objectForKey(key);
    field->setText(QString::fromStdString(text.isString() ? text.asString() : imagefill::defaultOffset));
  }
}

void TileInterface::modifyDataToReflectSettings(EngineData& data) {
  Interface::modifyDataToReflectSettings(data);
  if (offsetX) data.setObject(PlistValue(offsetX->text().toStdString()), imagefill::offsetXKey);
  if (offsetY) data.setObject(PlistValue(offsetY->text().toStdString()), imagefill::offsetYKey);
}

void TileInterface::customMouseDown(NSPoint point, Layer* layer, Document* document) {
  // With neither layer nor document the box stays at 0, 0 and the clicked point itself becomes the
  // offset.
  QRectF box;
  if (layer)
    box = layer->boundingBox();
  else if (document)
    box = document->boundingBox();
  // A click at x 130 on a box starting at 100.5 gives "29.5 points". Only the fields change here;
  // the data follows when modifyDataToReflectSettings reads them.
  if (offsetX) offsetX->setText(QString::fromStdString(NumberText::fixed(point.x - box.x(), 1) + " points"));
  if (offsetY) offsetY->setText(QString::fromStdString(NumberText::fixed(point.y - box.y(), 1) + " points"));
}

namespace {

QWidget* buildTileNib(Interface& owner) {
  // The cast is unchecked, so this nib may only be built for a TileInterface.
  auto& panel = static_cast<TileInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Tile"));
  auto* inspector = new QWidget(window);
  auto* form = new QFormLayout(inspector);
  // The inspector owns the fields. The panel's QPointers turn null when the fields are destroyed,
  // which the null tests in the other methods rely on.
  panel.offsetX = new QLineEdit(inspector);
  panel.offsetX->setObjectName(QStringLiteral("offsetX"));
  panel.offsetY = new QLineEdit(inspector);
  panel.offsetY->setObjectName(QStringLiteral("offsetY"));
  for (QLineEdit* f : {panel.offsetX.data(), panel.offsetY.data()}) f->setMinimumWidth(140);
  form->addRow(QStringLiteral("Offset x:"), panel.offsetX);
  form->addRow(QStringLiteral("Offset y:"), panel.offsetY);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.offsetX);
  return window;
}

}  // namespace

OV_REGISTER_NIB("Tile.nib", buildTileNib)
