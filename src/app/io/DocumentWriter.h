#pragma once
// A document writer turns one document and one save-parameter dictionary
// into a file. The base writes nothing; the writers of the formats derive
// from it. Every writer of this build answers NO to isMultithreaded,
// isAbortable and hasProgress: a save is written on the main thread in one
// piece.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PropertyList.h"

class Document;
class HVBitmap;

class DocumentWriter {
 public:
  DocumentWriter() = default;
  virtual ~DocumentWriter() = default;
  DocumentWriter(const DocumentWriter&) = delete;
  DocumentWriter& operator=(const DocumentWriter&) = delete;

  // Whether the file was written; the base writes nothing.
  virtual bool writeDocument(Document& document, const PlistValue& parameters);
  virtual double progress() const { return 0.0; }
  void abort() { shouldAbort_ = true; }
  virtual bool isMultithreaded() const { return true; }
  virtual bool isAbortable() const { return true; }
  virtual bool hasProgress() const { return true; }

  // --- DocumentWriter(Private) ---
  // The document flattened: every visible layer composited over a
  // transparent ground at the largest layer resolution (a layer at 0 dpi
  // counts as 72), sized in points as the document's extent. The
  // document's own bitmaps are left as they are. Null when the document
  // has nothing to draw or the image would be too large.
  static std::shared_ptr<HVBitmap> compositeDocument(Document& document, const PlistValue& parameters);

  // The bytes written through a temporary file beside the target, which
  // takes the target's place only when complete; with keepBackup the
  // previous file then becomes "<name>~.<ext>" (an older backup file gives
  // way, a folder never). An existing target without write permission, or a
  // folder of that name, is left alone and the answer is false.
  static bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, bool keepBackup = false);
  // The same for a file written as it is made: `write` gets the temporary
  // file's descriptor, empty and open for writing, and answers whether it
  // wrote everything; only then does the file take the target's place.
  static bool writeFileAtomicallyUsing(const std::string& path, const std::function<bool(int fd)>& write,
                                       bool keepBackup = false);
  // Whether the save parameters ask to keep the previous file ("IODoBackup").
  static bool keepsBackup(const PlistValue& parameters);
  // Something exists at the path and nobody may write it: the user locked it.
  static bool isLocked(const std::string& path);

 protected:
  std::atomic<bool> shouldAbort_{false};
};

// The writers that build the whole file in memory and then write it once
// (TIFF, EPS, JFIF): on the main thread, in one piece.
class RasterDocumentWriter : public DocumentWriter {
 public:
  // The file's bytes; empty when the document has no layer or encoding fails.
  virtual std::vector<uint8_t> dataForDocument(Document& document, const PlistValue& options) = 0;
  // The bytes to "OutputFileName", through writeFileAtomically.
  bool writeDocument(Document& document, const PlistValue& parameters) override;
  bool isMultithreaded() const override { return false; }
  bool isAbortable() const override { return false; }
  bool hasProgress() const override { return false; }
};
