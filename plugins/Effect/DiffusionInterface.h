#pragma once
// The diffusion's panel: the rectangle's width (row 0) and height (row 1)
// as length rows.
#include "engine/modules/ParameterRowsInterface.h"

class DiffusionInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Diffuse"; }
};
