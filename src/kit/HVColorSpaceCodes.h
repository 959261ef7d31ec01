#pragma once
// Small integer codes of the colour models, for code that branches on a
// bitmap's or a colour's colour-space name.
#include <string>

// 0 calibrated or device white, 1 calibrated or device black, 2 calibrated
// RGB, 3 device RGB, 4 device CMYK, 5 any other name.
int HVColorSpaceFromNamedSpace(const std::string& name);
