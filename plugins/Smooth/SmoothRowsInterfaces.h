#pragma once
// The panels of the median, anti-banding, dedither and deinterlace: each a
// ParameterRowsInterface over its root's table.
#include "engine/modules/ParameterRowsInterface.h"

class SmoothRowsInterface : public ParameterRowsInterface {
 public:
  std::string labelFor(const std::string& key) const override;
};

class MedianInterface : public SmoothRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Median"; }
};

class AntiBandingInterface : public SmoothRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Anti-Banding"; }
};

// The anti-banding's panel with the defaults of a finer dither.
class DeditherInterface : public AntiBandingInterface {
 public:
  const ParameterTable& parameters() const override;
  std::string panelTitle() const override { return "Dedither"; }
};

class DeinterlaceInterface : public SmoothRowsInterface {
 public:
  const ParameterTable& parameters() const override;
  std::vector<Choice> choices() const override;
  std::string panelTitle() const override { return "Deinterlace"; }
};
