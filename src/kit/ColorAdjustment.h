#pragma once
// Lighter and darker shades of a colour, for bevels and highlights drawn
// beside a colour (gradient and curve editors, swatches).
#include "platform/Color.h"

// The colour in calibrated RGB with `amount` added to red, green and blue,
// each limited to 0..1 (a NaN becomes 0), alpha kept.
Color lighterColor(const Color& color, double amount);
// lighterColor with the amount negated.
Color darkerColor(const Color& color, double amount);
