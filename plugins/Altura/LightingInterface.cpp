/*
 * Adds the result kind to the parameter rows that the base class handles. The engine data holds a
 * name from typeNames while the radio group holds a button number, and the update and settings
 * methods translate between the two by index. Each override runs the base method first, then deals
 * with the type.
 */
#include "LightingInterface.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include "AlturaParameters.h"
#include "engine/core/EngineData.h"
#include "engine/modules/InterfaceNibs.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(LightingInterface, Interface)

using namespace altura::lighting;

const ParameterTable& LightingInterface::parameters() const { return altura::lighting::parameters(); }

std::vector<ParameterRowsInterface::Choice> LightingInterface::choices() const {
  // The labels must keep the order of typeNames, because a button's number is used as an index
  // into it.
  return {{typeKey, "Result", {"Shaded relief", "Light mask", "Shadow mask"}}};
}

std::string LightingInterface::labelFor(const std::string& key) const {
  if (key == ambientKey) return "Ambient light";
  if (key == diffuseKey) return "Diffuse light";
  if (key == azimuthKey) return "Azimuth";
  if (key == elevationKey) return "Elevation";
  // Keys without a label here are shown as they are.
  return key;
}

void LightingInterface::modifyDataToReflectDefaults(EngineData& data) const {
  ParameterRowsInterface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(typeNames[0]), typeKey);
}

void LightingInterface::updateToReflectEngineData(const EngineData& data) {
  ParameterRowsInterface::updateToReflectEngineData(data);
  // The count test avoids adding an empty entry through the subscript.
  const QButtonGroup* group = radios.count(typeKey) ? radios[typeKey].data() : nullptr;
  if (!group) return;
  const PlistValue t = data.objectForKey(typeKey);
  int tag = 0;
  for (int i = 0; i < 3; ++i)
    if (t.isString() && t.asString() == typeNames[i]) tag = i;
  if (QAbstractButton* b = group->button(tag)) b->setChecked(true);
}

void LightingInterface::modifyDataToReflectSettings(EngineData& data) {
  ParameterRowsInterface::modifyDataToReflectSettings(data);
  const QButtonGroup* group = radios.count(typeKey) ? radios[typeKey].data() : nullptr;
  // checkedId() is -1 when no button is checked, and the range test below turns that into the
  // first name.
  const int tag = group ? group->checkedId() : 0;
  data.setObject(PlistValue(typeNames[tag >= 0 && tag < 3 ? tag : 0]), typeKey);
}

OV_REGISTER_NIB("Lighting.nib", buildParameterRowsNib)
