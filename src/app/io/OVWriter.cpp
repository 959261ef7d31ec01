/*
 * Saves a document in the native format by checking the target path and then handing the work to
 * one of two Document methods, chosen by the undo parameter.
 */
#include "app/io/OVWriter.h"

#include "app/io/SaveParameters.h"
#include "document/documents/Document.h"

bool OVWriter::writeDocument(Document& document, const PlistValue& parameters) {
  const std::string path = parameters.objectForKey(SaveParameters::outputFileNameKey).asString();
  if (path.empty() || isLocked(path)) return false;
  const bool compressed = SaveParameters::intValue(parameters, SaveParameters::compressionKey) != 0;
  if (SaveParameters::intValue(parameters, SaveParameters::withUndoKey) == 0)
    return document.archiveToFileNamed(path, compressed);
  // Only this form is told of the backup setting; the folder call takes no such flag.
  return document.writeArchivedRepresentationToFile(path, compressed,
                                                    SaveParameters::intValue(parameters, SaveParameters::doBackupKey) != 0);
}
