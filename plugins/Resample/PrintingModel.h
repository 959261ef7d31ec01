#pragma once
// The module's own printing model between RGB and CMYK: a Neugebauer
// mixture of eight primaries with an ink gamma of 0.5, and its inverse
// found by golden-section searches, one ink at a time. Values are 0 … 1.
// Plain functions over read-only tables, safe on any thread.
namespace printingmodel {

inline constexpr double gammaValue = 0.5;

// What the inks print.
void cmyk2rgb(double c, double m, double y, double k, double* r, double* g, double* b);
// The squared distance between what c, m, y print without gamma and black
// and the target, plus 100 when an ink lies outside 0 … 1.
double colorError(double c, double m, double y, double r, double g, double b);
// The search objective: params holds the ink searched (0, 1, 2), c, m, y
// and the target r, g, b; x is put in place of that ink.
double adapter(double x, void* params);
// The inks that print the colour.
void rgb2cmyk(double r, double g, double b, double* c, double* m, double* y, double* k);

}  // namespace printingmodel
