#pragma once
// The five kinds of correction curve and the tags their pop-up items carry:
// 0 steps (HVConstantSpline), 1 straight segments (HVLinearSpline), 2
// Catmull-Rom, 3 trigonometric, 4 one fitted gamma curve.
#include <memory>
#include <string>

class HVConstantSpline;
class PlistValue;

// 0 for a class not among the five.
int tagForClass(const std::string& className);
// "HVConstantSpline" for a tag not among the five.
std::string classForTag(int tag);
std::string classNameOf(const HVConstantSpline& spline);

// The curve a parameter dictionary describes: a spline of one of the five
// kinds and dimension 2; empty for anything else (no dictionary, another
// class, another dimension).
std::shared_ptr<HVConstantSpline> curveFromDictionary(const PlistValue& dictionary);
// The identity: straight through (0, 0) and (1, 1).
PlistValue identityCurveDictionary();
