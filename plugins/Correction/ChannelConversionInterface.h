#pragma once
// The panels of the channel mixers: a grid of percentages, one row per
// input (the last the offset), one column per output. Zero weights show as
// empty cells, so the shape of the mix stands out.
#include "engine/modules/Interface.h"
#include "engine/modules/ParameterTable.h"

#include <QPointer>

#include <vector>

class QLineEdit;

class ChannelConversionInterface : public Interface {
 public:
  ChannelConversionInterface(const ParameterTable& table, int channels) : table_(table), channels_(channels) {}

  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;

  int channels() const { return channels_; }
  // Both mixers' results can become a selection.
  static bool canDefineMask() { return true; }
  // Set by the nib: [row][column], channels + 1 rows of channels cells.
  std::vector<std::vector<QPointer<QLineEdit>>> matrix;

 private:
  bool hasControls() const;
  ParameterFields fields() const;

  const ParameterTable& table_;
  const int channels_;
};

class ChannelConversionRGBInterface : public ChannelConversionInterface {
 public:
  ChannelConversionRGBInterface();
};

class ChannelConversionCMYKInterface : public ChannelConversionInterface {
 public:
  ChannelConversionCMYKInterface();
};
