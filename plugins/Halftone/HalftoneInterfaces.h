#pragma once
// The Halftone panels, built from the roots' tables: the dithers share the
// "RegularDither" panel (levels), the screens the "DiscHalftone" panel
// (levels, ruling and the eight angles).
#include "engine/modules/ParameterRowsInterface.h"

class RegularDitherInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Dither"; }
  std::string labelFor(const std::string& key) const override;
  std::string nibName() const override { return "RegularDither"; }
};

class MezzotintDitherInterface : public RegularDitherInterface {
 public:
  const ParameterTable& parameters() const override;
};

class StochasticDitherInterface : public RegularDitherInterface {
 public:
  const ParameterTable& parameters() const override;
};

class DiscHalftoneInterface : public ParameterRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Halftone"; }
  std::string labelFor(const std::string& key) const override;
  std::string nibName() const override { return "DiscHalftone"; }
};

class LineHalftoneInterface : public DiscHalftoneInterface {
 public:
  const ParameterTable& parameters() const override;
};

class SquareHalftoneInterface : public DiscHalftoneInterface {
 public:
  const ParameterTable& parameters() const override;
};
