#include "kit/PasteboardAdditions.h"

#include <algorithm>

#include "platform/Pasteboard.h"

void flush(Pasteboard& pasteboard) {
  // Reading a promised type makes the owner provide it; provided data is
  // only read.
  for (const std::string& type : pasteboard.types()) pasteboard.dataForType(type);
}

bool includesType(const std::vector<std::string>& types, const std::string& type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

bool includesType(const QStringList& types, const std::string& type) {
  return types.contains(QString::fromStdString(type));
}
