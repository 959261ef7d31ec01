#pragma once
// The histogram the levels and equalization actions derive their curves
// from: per level, the samples of the three colour channels (red, green and
// blue, or cyan, magenta and yellow) over the whole bitmap of the action's
// layer, whatever the selection. Alpha and black play no part. An action
// without a layer counts its source instead. Counts are 64-bit: three
// channels of a large layer overflow 32 bits.
#include <array>
#include <cstdint>

class Action;

using LevelCounts = std::array<int64_t, 256>;

LevelCounts colourLevelCounts(const Action& action);
