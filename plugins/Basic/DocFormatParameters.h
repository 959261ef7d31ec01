#pragma once
// The keys of the document-format modifier: the engine it names and the
// export settings the format chooser writes.
#include <string>

#include "engine/modules/ParameterTable.h"

namespace docformat {

inline const std::string rootName = "DocFormat";
inline const std::string engineName = "DocFormatEngine";
// The export settings dictionary: "IOFormatName" and the format's options.
inline const std::string parametersKey = "Parameters";

// No parameter of the table's kinds: the export settings come from the
// format chooser.
inline const ParameterTable& parameters() {
  static const ParameterTable table(rootName);
  return table;
}

}  // namespace docformat
