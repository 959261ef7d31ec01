#pragma once
// The New Document dialog: an empty bitmap of a chosen size (a length in any
// unit at a resolution), sample depth, colour space, alpha and background
// colour, for a new document (New) or a new layer of the active document
// (New Layer). Its class side also makes a document from the pasteboard
// (Paste as New) and says whether the pasteboard can give one. The dialog's
// last values are kept in the user defaults after every successful use.
//
// One dialog, made on first use and reused. Main thread only; the dialog is
// application-modal.
#include <memory>
#include <string>

#include "platform/Color.h"

class Document;
class HVZone;
class OBitmap;
class Pasteboard;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QLineEdit;
class QPushButton;

class NewDocument {
 public:
  static NewDocument& sharedInstance();

  // Runs the dialog; the new bitmap in the current zone, or nil when it was
  // cancelled or the bitmap cannot be made (a beep then).
  std::shared_ptr<OBitmap> runModal();

  // New: a document named "Untitled - n" over the dialog's bitmap, in a
  // zone of its own, with its window; nil when cancelled.
  static std::shared_ptr<Document> newDocument();
  // New Layer: a bitmap in the given zone, the dialog preset from the
  // active view's current layer.
  static std::shared_ptr<OBitmap> newLayerInZone(HVZone* zone);
  // Paste as New: the pasteboard's layers, else its image, as a new
  // untitled document with its window; nil when it holds neither.
  static std::shared_ptr<Document> newDocumentFromPasteboard(Pasteboard& pasteboard);
  static bool canInitFromPasteboard(Pasteboard& pasteboard);
  // The number the next untitled document gets.
  static int counter();

  // The untitled name "%@ - %d" with the localized "Untitled".
  static std::string untitledName(int number);

  // Sizes beyond this many sample bytes are refused before anything is
  // allocated (the cap of image loading).
  static bool sizeIsAllowed(double pixelsWide, double pixelsHigh, int samplesPerPixel, int bitsPerSample);

  // The controls.
  QDialog* panel() const { return panel_; }
  QLineEdit* width() const { return width_; }
  QLineEdit* height() const { return height_; }
  QLineEdit* dpi() const { return dpi_; }
  QButtonGroup* bps() const { return bps_; }
  QButtonGroup* space() const { return space_; }
  QCheckBox* alpha() const { return alpha_; }
  QPushButton* docColor() const { return docColor_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  Color color() const { return color_; }
  void setColor(const Color& color);

  // The controls from the stored values; a missing key leaves its control.
  void readDefaults();

  // The buttons: stop the modal loop with 1 and 0.
  void ok();
  void abort();

 private:
  NewDocument();
  // The resolution of the field, at least 10.
  double resolution() const;
  // Steps after the dialog: the bitmap of the fields, or nil with a beep.
  std::shared_ptr<OBitmap> bitmapFromFields();
  void storeDefaults();
  void presetFromCurrentLayer();
  static std::shared_ptr<Document> newUntitledDocument(HVZone* zone);

  QDialog* panel_ = nullptr;  // lives for the process
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  QLineEdit* dpi_ = nullptr;
  QButtonGroup* bps_ = nullptr;
  QButtonGroup* space_ = nullptr;
  QCheckBox* alpha_ = nullptr;
  QPushButton* docColor_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  Color color_ = Color::whiteColor();
};
