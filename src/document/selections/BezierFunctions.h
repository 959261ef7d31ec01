#pragma once
// One coordinate of a cubic Bezier segment with control values p0 .. p3.

double bezierEval(double t, double p0, double p1, double p2, double p3);
// The extremes over 0 .. 1.
double bezierMax(double p0, double p1, double p2, double p3);
double bezierMin(double p0, double p1, double p2, double p3);
// Rewrites the values so that the old segment is the part 0 .. t of the new one.
void bezierCutBegin(double t, double* p0, double* p1, double* p2, double* p3);
// Rewrites the values so that the old segment is the part t .. 1 of the new one.
void bezierCutEnd(double t, double* p0, double* p1, double* p2, double* p3);
