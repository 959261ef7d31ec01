/*
 * Defaults that do nothing: a plain entry counts 0 bytes, archives no values of its own and reads
 * back successfully.
 */
#include "raster/UndoEntry.h"

int64_t UndoEntry::size() const { return 0; }

std::string UndoEntry::title() const { return "Undo entry"; }

void UndoEntry::performUndo() {}

void UndoEntry::performRedo() {}

void UndoEntry::encodeWithCoder(Archiver&) const {}

bool UndoEntry::initWithCoder(Unarchiver&) { return true; }

void UndoEntry::setDocument(Document*) {}

OV_REGISTER_ARCHIVABLE(UndoEntry, 1, UndoEntry)
