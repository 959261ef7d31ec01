/*
 * Fixes the fill colour at creation as eight components and gives the same eight for any input
 * value, so later changes in the colour panel do not reach an action that already exists.
 */
#include "ColorAction.h"

#include <QApplication>

#include "BasicParameters.h"
#include "engine/core/ActionData.h"
#include "platform/ClassRegistry.h"
#include "platform/SharedColorPanel.h"

OV_REGISTER_CLASS(ColorAction, Action)

void ColorAction::initWithEngineData(const std::shared_ptr<ActionData>& data) {
  ChannelMapAction::initWithEngineData(data);
  Color color = colorfill::defaultColor();
  // The panel is a widget: batch runs without the widget application have none.
  const bool panelExists = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (data && data->boolForKey(colorfill::useColorFromPanelKey) && panelExists)
    color = SharedColorPanel::color();
  else if (data)
    color = data->colorForKey(colorfill::colorKey).value_or(colorfill::defaultColor());
  // Both conversions start from the chosen colour, so a CMYK colour does not pass through RGB on
  // its way to cc..ck.
  const Color rgb = color.usingColorSpace(Color::Space::CalibratedRGB);
  cr = rgb.redComponent();
  cg = rgb.greenComponent();
  cb = rgb.blueComponent();
  ca = rgb.alpha();
  const Color cmyk = color.usingColorSpace(Color::Space::DeviceCMYK);
  cc = cmyk.cyanComponent();
  cm = cmyk.magentaComponent();
  cy = cmyk.yellowComponent();
  ck = cmyk.blackComponent();
}

void ColorAction::getTransferFunction(double values[8], double) {
  values[0] = cr;
  values[1] = cg;
  values[2] = cb;
  values[3] = ca;
  values[4] = cc;
  values[5] = cm;
  values[6] = cy;
  values[7] = ck;
}

void ColorAction::preLaunchExecThread() {
  ChannelMapAction::preLaunchExecThread();
  // One entry speaks for the whole table, since the alpha does not depend on the input. This
  // follows the base call and so has the last word on directAccess.
  if (alpha[0] != 255) directAccess = false;
}
