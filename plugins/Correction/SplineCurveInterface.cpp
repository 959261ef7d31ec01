/*
 * Connects curve editors, their kind pop-ups and their coordinate fields with the engine data.
 * Showing data parses the dictionary under each key, selects the matching kind and hands the curve
 * to its editor, which holds it until settings are stored. The panel is the editors' delegate, so
 * a change in an editor arrives in splineChanged, which rewrites the coordinates. Nothing is
 * shown, stored or connected unless every curve has its three controls.
 */
#include "SplineCurveInterface.h"

#include "SplineKinds.h"
#include "engine/core/EngineData.h"
#include "engine/numerics/HVConstantSpline.h"
#include "engine/numerics/HVGammaApproximation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cstdio>

SplineCurveInterface::~SplineCurveInterface() {
  for (const QMetaObject::Connection& c : observers_) QObject::disconnect(c);
  // The editors may outlive the panel inside the host's windows.
  for (Curve& c : curves_)
    if (c.view && c.view->delegate() == this) c.view->setDelegate(nullptr);
}

bool SplineCurveInterface::hasControls() const {
  for (const Curve& c : curves_)
    if (!c.view || !c.kind || !c.coordinates) return false;
  // An empty curve list counts as having no controls.
  return !curves_.empty();
}

void SplineCurveInterface::connectControls() {
  if (!hasControls()) return;
  for (Curve& c : curves_) {
    c.view->setDelegate(this);
    observers_.push_back(
        QObject::connect(c.kind, QOverload<int>::of(&QComboBox::activated), c.kind, [this] { splineClassChanged(); }));
  }
}

void SplineCurveInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  const PlistValue identity = identityCurveDictionary();
  for (const Curve& c : curves_) data.setObject(identity, c.key);
}

void SplineCurveInterface::modifyDataToReflectSettings(EngineData& data) {
  Interface::modifyDataToReflectSettings(data);
  if (!hasControls()) return;
  for (Curve& c : curves_) data.setObject(c.view->spline()->parameterDictionary(), c.key);
}

void SplineCurveInterface::selectKind(QComboBox* kind, int tag) {
  const QSignalBlocker quiet(kind);
  // From the last item to the first: the first item with the tag wins.
  for (int i = kind->count() - 1; i >= 0; --i)
    if (kind->itemData(i).toInt() == tag) kind->setCurrentIndex(i);
}

void SplineCurveInterface::updateToReflectEngineData(const EngineData& data) {
  Interface::updateToReflectEngineData(data);
  if (!hasControls()) return;
  for (Curve& c : curves_) c.view->setBackgroundColors(c.first, c.second);
  for (Curve& c : curves_) {
    // Without a usable curve the pop-up keeps its earlier selection. The kind has to be read here,
    // before the curve is moved into the editor.
    auto spline = curveFromDictionary(data.objectForKey(c.key));
    // Without a usable curve the editor shows an empty one of its own.
    if (spline) selectKind(c.kind, tagForClass(classNameOf(*spline)));
    c.view->setSpline(std::move(spline));
  }
  // Refreshes the coordinates once all editors have their new curves; the sender is not used, so
  // null will do.
  splineChanged(nullptr);
}

void SplineCurveInterface::splineClassChanged() {
  if (!hasControls()) return;
  // A pop-up with nothing selected yields tag 0, and so HVConstantSpline.
  for (Curve& c : curves_) c.view->setSplineClass(classForTag(c.kind->currentData().toInt()));
  splineChanged(nullptr);
}

void SplineCurveInterface::splineChanged(HVSplineView*) {
  if (!hasControls()) return;
  for (Curve& c : curves_) {
    const int selected = c.view->selectedPoint();
    // A negative index means no point is selected, and the field is emptied.
    if (selected < 0) {
      c.coordinates->clear();
      continue;
    }
    auto spline = c.view->spline();
    // Room for x and y: curveFromDictionary lets through only curves of dimension 2.
    double sample[2] = {0, 0};
    spline->getSample(sample, unsigned(selected));
    char text[96];
    // A sample at (0.5, 0.25) reads "50.0 / 25.0"; a gamma curve adds its fitted exponent in
    // brackets.
    if (auto* gamma = dynamic_cast<HVGammaApproximation*>(spline.get()))
      std::snprintf(text, sizeof text, "%.1f / %.1f   (%.2f)", sample[0] * 100, sample[1] * 100, gamma->gamma());
    else
      std::snprintf(text, sizeof text, "%.1f / %.1f", sample[0] * 100, sample[1] * 100);
    c.coordinates->setText(QString::fromUtf8(text));
  }
}
