// Lengths in parameter tables: stored as length text, shown in the unit
// typed, and swept through their range in their own unit.
#include <QLineEdit>
#include <gtest/gtest.h>

#include "engine/core/EngineData.h"
#include "engine/modules/ParameterTable.h"
#include "kit/HVMeasurementUnit.h"

namespace {

TEST(ParameterTable, LengthsAreKeptAsLengthText) {
  const ParameterTable table = ParameterTable("Probe").length("Size", 4.0, 0.5, 72.0, HVMeasurementUnit::point);
  EngineData data;
  table.writeDefaults(data);
  ASSERT_TRUE(data.objectForKey("Size").isString());
  EXPECT_EQ(data.objectForKey("Size").asString(), HVMeasurementUnit(4.0, HVMeasurementUnit::point).fullStringValue());

  const auto sets = table.sweepSets();
  ASSERT_GE(sets.size(), 3u);
  table.write(sets[2], data);  // every parameter at its maximum
  EXPECT_DOUBLE_EQ(HVMeasurementUnit(data.objectForKey("Size").asString()).valueInUnit(HVMeasurementUnit::point), 72.0);
  for (const auto& set : sets) {
    ASSERT_EQ(set.values.size(), 1u);
    EXPECT_GE(set.values[0], 0.5);
    EXPECT_LE(set.values[0], 72.0);
  }

  QLineEdit field;
  ParameterFields fields;
  fields.bind("Size", &field);
  table.writeDefaults(data);
  table.showIn(fields, data);
  EXPECT_EQ(field.text().toStdString(), HVMeasurementUnit(4.0, HVMeasurementUnit::point).stringValue());
  field.setText("2 mm");  // kept in the unit typed
  table.storeFrom(fields, data);
  const HVMeasurementUnit stored(data.objectForKey("Size").asString());
  EXPECT_EQ(stored.measurementUnit(), HVMeasurementUnit::millimetre);
  EXPECT_DOUBLE_EQ(stored.value(), 2.0);
}

}  // namespace
