#pragma once
// The "Process" action's keys, its defaults and the numbering of the grid's
// cells, declared once: the action, the panel, the editor, the sweep and the
// tests take them from here.
//
// A cell's number (its tag) is 1000 × column + row, columns from the left
// and rows from the bottom, both from 0. Three numbers are not cells:
// kNoCell (no input, no final step), kSourceTag (the unprocessed source,
// the "Source" strip above the grid) and kResultTag (the result, the
// "Result" strip below it).
#include <string>

#include "engine/core/EngineData.h"
#include "engine/modules/ParameterTable.h"

namespace process {

inline const std::string rootName = "Process";

// Stored in the action's data.
inline const std::string mappingKey = "Mapping";              // dictionary: tag text -> step data, and the inputs
inline const std::string finalActionKey = "FinalAction";      // tag text of the step feeding the result
inline const std::string usefulActionsKey = "UsefulActions";  // array of the tag texts the result depends on
inline const std::string numColumnsKey = "NumColumns";
inline const std::string numRowsKey = "NumRows";
// Inside "Mapping": step tag text -> tag text of its input.
inline const std::string primaryInputsKey = "PrimaryInputs";
inline const std::string secondaryInputsKey = "SecondaryInputs";
// Inside a step's data: its inputs. In the run's step list they hold
// positions in that list (or kSourceTag); an older form of "Mapping" keeps
// tags here.
inline const std::string mainSourceKey = "MainSrcIndex";
inline const std::string secondarySourceKey = "SecondarySrcIndex";

constexpr int kNoCell = -1;
constexpr int kSourceTag = -2;
constexpr int kResultTag = -3;

constexpr int kDefaultColumns = 5;
constexpr int kDefaultRows = 6;
constexpr int kMaxRows = 1000;     // the numbering leaves room for no more
constexpr int kMaxColumns = 1000;  // keeps every tag far inside an int

inline int tagForRowColumn(int row, int column) { return 1000 * column + row; }
inline int rowOfTag(int tag) { return tag % 1000; }
inline int columnOfTag(int tag) { return tag / 1000; }
// A tag that numbers a cell of the largest grid.
inline bool isCellTag(int tag) { return tag >= 0 && columnOfTag(tag) < kMaxColumns; }

// The grid's size; the graph itself has no scalar parameters.
inline const ParameterTable& parameters() {
  static const ParameterTable table = ParameterTable(rootName)
                                          .integer(numColumnsKey, kDefaultColumns, 1, kMaxColumns)
                                          .integer(numRowsKey, kDefaultRows, 1, kMaxRows);
  return table;
}

// The defaults of new data: an empty graph with no final step on a grid
// of the default size.
inline void writeDefaults(EngineData& data) {
  data.setObject(PlistValue(PlistValue::Dictionary()), mappingKey);
  data.setInt(kNoCell, finalActionKey);
  data.setObject(PlistValue(PlistValue::Array()), usefulActionsKey);
  parameters().writeDefaults(data);
}

}  // namespace process
