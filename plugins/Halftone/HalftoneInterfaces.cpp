/*
 * Gives each panel class its parameter table and turns parameter keys into row labels through one
 * shared lookup. The mezzotint and stochastic panels inherit their labels from the regular dither
 * panel, the line and square panels from the disc panel, and override the table alone. Both nib
 * names are registered with the same builder function.
 */
#include "HalftoneInterfaces.h"

#include <map>

#include "HalftoneParameters.h"
#include "engine/modules/InterfaceNibs.h"
#include "platform/ClassRegistry.h"

OV_REGISTER_CLASS(RegularDitherInterface, Interface)
OV_REGISTER_CLASS(MezzotintDitherInterface, Interface)
OV_REGISTER_CLASS(StochasticDitherInterface, Interface)
OV_REGISTER_CLASS(DiscHalftoneInterface, Interface)
OV_REGISTER_CLASS(LineHalftoneInterface, Interface)
OV_REGISTER_CLASS(SquareHalftoneInterface, Interface)

namespace {
std::string labelOf(const std::string& key) {
  using namespace halftone;
  // Built on the first call and shared by all the panels, so a new parameter needs an entry here
  // to get a readable label.
  static const std::map<std::string, std::string> labels{
      {levelsKey, "Levels"},          {lpiKey, "Ruling"},        {cyanAngleKey, "Cyan angle"},
      {magentaAngleKey, "Magenta angle"}, {yellowAngleKey, "Yellow angle"}, {blackAngleKey, "Black angle"},
      {redAngleKey, "Red angle"},     {greenAngleKey, "Green angle"},  {blueAngleKey, "Blue angle"},
      {alphaAngleKey, "Alpha angle"},
  };
  const auto it = labels.find(key);
  // An unlisted key is returned as it stands, so a forgotten entry shows up as a raw key in the
  // panel, not as an error.
  return it == labels.end() ? key : it->second;
}
}  // namespace

const ParameterTable& RegularDitherInterface::parameters() const { return halftone::regularParameters(); }
std::string RegularDitherInterface::labelFor(const std::string& key) const { return labelOf(key); }
const ParameterTable& MezzotintDitherInterface::parameters() const { return halftone::mezzotintParameters(); }
const ParameterTable& StochasticDitherInterface::parameters() const { return halftone::stochasticParameters(); }

const ParameterTable& DiscHalftoneInterface::parameters() const { return halftone::discParameters(); }
std::string DiscHalftoneInterface::labelFor(const std::string& key) const { return labelOf(key); }
const ParameterTable& LineHalftoneInterface::parameters() const { return halftone::lineParameters(); }
const ParameterTable& SquareHalftoneInterface::parameters() const { return halftone::squareParameters(); }

// These are the names nibName() returns with ".nib" added, so a rename has to touch both places.
OV_REGISTER_NIB("RegularDither.nib", buildParameterRowsNib)
OV_REGISTER_NIB("DiscHalftone.nib", buildParameterRowsNib)
