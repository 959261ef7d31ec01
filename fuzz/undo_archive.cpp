// Undo histories come from native document files: any bytes must read
// without a crash, and what reads must undo and redo inside its bitmaps.
#include <cstdint>
#include <vector>

#include "platform/Archiver.h"
#include "raster/UndoHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto history = Unarchiver::unarchiveObjectWithData<UndoHistory>(std::vector<uint8_t>(data, data + size));
  if (!history) return 0;
  while (history->canUndo()) history->performUndo();
  while (history->canRedo()) history->performRedo();
  return 0;
}
