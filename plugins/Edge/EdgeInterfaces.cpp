/*
 * Supplies what sets the Edge filter panels apart from the general parameter rows: their tables,
 * row labels, choice lists and window builders. Each panel class hands its root's table to the
 * shared base, and one label map serves them all. The Gaussian panel adds a label that is
 * recomputed from the text of its deviation field whenever its rows change.
 */
#include "EdgeInterfaces.h"

#include "EdgeParameters.h"
#include "GaussianSharpAction.h"
#include "engine/modules/InterfaceNibs.h"
#include "platform/ClassRegistry.h"
#include "platform/NumberText.h"

#include <QLabel>
#include <QBoxLayout>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <map>

OV_REGISTER_CLASS(SharpInterface, Interface)
OV_REGISTER_CLASS(GaussianSharpInterface, Interface)
OV_REGISTER_CLASS(DilationInterface, Interface)
OV_REGISTER_CLASS(ErosionInterface, Interface)
OV_REGISTER_CLASS(SobelInterface, Interface)
OV_REGISTER_CLASS(PrewittInterface, Interface)
OV_REGISTER_CLASS(AbdouInterface, Interface)
OV_REGISTER_CLASS(ExtremumInterface, Interface)
OV_REGISTER_CLASS(SpanInterface, Interface)

using namespace edge;

std::string EdgeRowsInterface::labelFor(const std::string& key) const {
  static const std::map<std::string, std::string> labels{
      {sharp::strengthKey, "Strength"},
      {noiseLevelKey, "Noise level"},
      {maxChangeKey, "Largest change"},
      {gaussiansharp::standardDeviationKey, "Deviation"},
      {dilation::slopeKey, "Slope"},
      {dilation::alphaKey, "Alpha channel only"},
      {gradient::scaleKey, "Scale"},
      {gradient::alphaChannelKey, "Edges as opacity"},
  };
  // A key without an entry is its own label, which is how Width, Height and Size are shown.
  const auto it = labels.find(key);
  return it == labels.end() ? key : it->second;
}

const ParameterTable& SharpInterface::parameters() const { return sharp::parameters(); }
const ParameterTable& GaussianSharpInterface::parameters() const { return gaussiansharp::parameters(); }
const ParameterTable& DilationInterface::parameters() const { return dilation::dilationParameters(); }
// Needed although the class derives from the dilation's panel: the inherited table belongs to the
// Dilation root.
const ParameterTable& ErosionInterface::parameters() const { return dilation::erosionParameters(); }
const ParameterTable& SobelInterface::parameters() const { return gradient::sobelParameters(); }
const ParameterTable& PrewittInterface::parameters() const { return gradient::prewittParameters(); }
const ParameterTable& AbdouInterface::parameters() const { return gradient::abdouParameters(); }
const ParameterTable& ExtremumInterface::parameters() const { return extremum::parameters(); }
const ParameterTable& SpanInterface::parameters() const { return span::parameters(); }

// The order of the titles has to match the integers DilationAction tests, such as shape 0 for the
// rectangle and slope type 2 for the slow profile. The erosion inherits these lists.
std::vector<ParameterRowsInterface::Choice> DilationInterface::choices() const {
  return {{dilation::shapeTypeKey, "Shape", {"Rectangle", "Rounded rectangle", "Ellipse", "Diamond"}},
          {dilation::slopeTypeKey, "Slope profile", {"Fast", "Linear", "Slow"}}};
}

// The kernel's 95 % width in points for the σ the field shows.
void GaussianSharpInterface::updateFilterSize() {
  // Row 2 is the deviation, the third entry of the gaussiansharp table; reordering that table
  // means changing the index here. The label is null until the nib has set it.
  if (!sizeField || fieldRows.size() < 3 || !fieldRows[2].field) return;
  const double sd = NumberText::doubleValue(fieldRows[2].field->text().toStdString());
  // The function takes a variance, hence the square: a deviation of 0.75 is passed as 0.5625.
  sizeField->setText(QString::fromStdString(
      "Width: " + NumberText::fixed(GaussianSharpAction::gaussianFilterSizeForVariance(sd * sd), 1) + " points"));
}

namespace {

// Builds the ordinary rows window first, because the label needs the inspector and its column.
// Until sizeField is set near the end, updateFilterSize() returns without doing anything.
QWidget* buildGaussianSharpNib(Interface& owner) {
  auto& panel = static_cast<GaussianSharpInterface&>(owner);
  QWidget* window = buildParameterRowsNib(owner);
  QWidget* inspector = panel.inspectorView();
  auto* size = new QLabel(inspector);
  size->setObjectName(QStringLiteral("sizeField"));
  // Beside the rows, above the stretch that closes the column.
  if (auto* column = inspector ? qobject_cast<QBoxLayout*>(inspector->layout()) : nullptr)
    column->insertWidget(std::max(0, column->count() - 1), size);
  panel.sizeField = size;
  return window;
}

}  // namespace

// The Prewitt, Abdou and erosion panels inherit nibName() from their parent panels and so need no
// line here; a panel with a nib name of its own does.
OV_REGISTER_NIB("Sharp.nib", buildParameterRowsNib)
OV_REGISTER_NIB("GaussianSharp.nib", buildGaussianSharpNib)
OV_REGISTER_NIB("Dilation.nib", buildParameterRowsNib)
OV_REGISTER_NIB("Sobel.nib", buildParameterRowsNib)
OV_REGISTER_NIB("Extremum.nib", buildParameterRowsNib)
OV_REGISTER_NIB("Span.nib", buildParameterRowsNib)
