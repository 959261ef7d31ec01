#pragma once
// The geometry of an angled halftone screen: angles rounded to multiples of
// 2.5 degrees and the square window after which the screen repeats, as
// nearly as possible, in both directions.

// The angle (radians) rounded to a whole multiple of π/72.
double correctAngle(double angle);
// The window side for a screen of the given sine, cosine and period (pixels).
int findWindowSize(double s, double c, double period);
// Both sides of the window of a screen at an angle and period.
void windowParameters(double angle, double period, int* width, int* height);
