/*
 * Makes new documents and layer bitmaps from one reusable modal dialog, and documents straight
 * from a pasteboard. newDocument and newLayerInZone put the target zone in a file-level variable,
 * run the dialog and clear the variable; bitmapFromFields reads it in between to place its
 * allocation. The controls themselves hold the state: stored defaults or the current layer fill
 * them, and bitmapFromFields reads them back after OK. A successful bitmap stores the fields as
 * the next defaults, while a cancelled or refused one comes back as null, and newDocument then
 * recycles the zone it had made.
 */
#include "app/documents/NewDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

#include "app/documents/DocMgr.h"
#include "app/documents/DocMgrPanel.h"
#include "document/documents/Context.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "document/layers/LayerGroupPasteboard.h"
#include "kit/HVDefaults.h"
#include "kit/HVMeasurementUnit.h"
#include "kit/MemoryManagement.h"
#include "kit/ModalDialogs.h"
#include "platform/NumberText.h"
#include "platform/Pasteboard.h"
#include "raster/HVBitmapRectangle.h"
#include "raster/OBitmap.h"
#include "ui/widgets/HVColorWell.h"

namespace {

NewDocument* instance = nullptr;
HVZone* zone = nullptr;  // where the next bitmap is made; null: the default zone
// Advanced only by newUntitledDocument, which runs once there is content, so a cancelled dialog
// uses up no number.
int untitledCounter = 1;

const char* const widthKey = "newWidth";
const char* const heightKey = "newHeight";
const char* const dpiKey = "newDpi";
const char* const bpsKey = "newBps";
const char* const spaceKey = "newSpace";
const char* const alphaKey = "newAlpha";
const char* const colorKey = "newDocColor1";

// Being above zero, this floor also protects the division by the resolution in bitmapFromFields.
constexpr double minimumDpi = 10.0;
// Each depth doubles as its button's id, so the group's checkedId is the bits per sample with no
// further mapping.
const int offeredDepths[] = {1, 2, 4, 8, 16};

std::string localized(const std::string& key) { return LayerEnvironment::current().localizedString(key); }

// The dialog's controls seen through the accessors the settings and length
// helpers use.
struct TextField {
  QLineEdit* field;
  std::string stringValue() const { return field->text().toStdString(); }
  void setStringValue(const std::string& text) { field->setText(QString::fromStdString(text)); }
};

struct TagMatrix {
  QButtonGroup* group;
  int selectedTag() const { return group->checkedId(); }
  // A tag without a button is ignored and the earlier choice stays, so a stored value that is not
  // offered cannot leave the group without a selection.
  void selectCellWithTag(int tag) {
    if (QAbstractButton* cell = group->button(tag)) cell->setChecked(true);
  }
};

struct Switch {
  QCheckBox* box;
  int intValue() const { return box->isChecked() ? 1 : 0; }
  void setState(int state) { box->setChecked(state != 0); }
};

struct ColorWell {
  NewDocument* owner;
  Color color() const { return owner->color(); }
  void setColor(const std::optional<Color>& color) {
    if (color) owner->setColor(*color);
  }
};

// Samples per pixel and colour space of a colour-space tag.
std::pair<int, std::string> samplesOfSpace(int tag) {
  // The counts leave out alpha, which bitmapFromFields adds. The default covers tag 1 and also -1,
  // the id a button group gives when nothing is checked.
  switch (tag) {
    case 0:
      return {1, NSCalibratedWhiteColorSpace};
    case 2:
      return {4, NSDeviceCMYKColorSpace};
    default:
      return {3, NSCalibratedRGBColorSpace};
  }
}

// The way back from a bitmap's colour space to a button. Device and calibrated, white and black
// all fold into grey, and any other name counts as RGB, so the result is always 0, 1 or 2 and has
// a button.
int spaceTagOf(const std::string& colorSpaceName) {
  if (colorSpaceName == NSDeviceCMYKColorSpace) return 2;
  if (colorSpaceName == NSDeviceWhiteColorSpace || colorSpaceName == NSCalibratedWhiteColorSpace ||
      colorSpaceName == NSCalibratedBlackColorSpace || colorSpaceName == NSDeviceBlackColorSpace)
    return 0;
  return 1;
}

QRadioButton* addCell(QButtonGroup* group, QHBoxLayout* row, const QString& title, int tag) {
  // Made without a parent; Qt gives it one when the row's layout is installed in the panel.
  auto* cell = new QRadioButton(title);
  group->addButton(cell, tag);
  row->addWidget(cell);
  return cell;
}

}  // namespace

NewDocument& NewDocument::sharedInstance() {
  if (!instance) instance = new NewDocument;  // lives for the process
  return *instance;
}

NewDocument::NewDocument() {
  panel_ = new QDialog(nullptr);
  panel_->setObjectName("NewDoc");
  panel_->setModal(true);
  width_ = new QLineEdit("512 pixels", panel_);
  height_ = new QLineEdit("512 pixels", panel_);
  dpi_ = new QLineEdit("72", panel_);
  for (QLineEdit* field : {width_, height_, dpi_}) field->setMinimumWidth(140);

  bps_ = new QButtonGroup(panel_);
  auto* depthRow = new QHBoxLayout;
  for (int depth : offeredDepths) addCell(bps_, depthRow, QString::number(depth), depth);
  depthRow->addStretch(1);
  space_ = new QButtonGroup(panel_);
  auto* spaceRow = new QHBoxLayout;
  addCell(space_, spaceRow, QObject::tr("Grey"), 0);
  addCell(space_, spaceRow, QObject::tr("RGB"), 1);
  addCell(space_, spaceRow, QObject::tr("CMYK"), 2);
  spaceRow->addStretch(1);
  bps_->button(8)->setChecked(true);
  space_->button(1)->setChecked(true);

  alpha_ = new QCheckBox(QObject::tr("Alpha channel"), panel_);
  docColor_ = new QPushButton(panel_);
  docColor_->setObjectName("docColor");
  docColor_->setFixedSize(56, 26);
  QObject::connect(docColor_, &QPushButton::clicked, panel_, [this] {
    if (auto chosen = HVColorWell::runColorPanel(color_, panel_, QObject::tr("Background"))) setColor(*chosen);
  });
  // Needs docColor_ at its fixed size, because the swatch is measured from the button.
  setColor(Color::whiteColor());

  auto* form = new QFormLayout;
  form->addRow(QObject::tr("Width:"), width_);
  form->addRow(QObject::tr("Height:"), height_);
  form->addRow(QObject::tr("Resolution (dpi):"), dpi_);
  form->addRow(QObject::tr("Bits per sample:"), depthRow);
  form->addRow(QObject::tr("Color space:"), spaceRow);
  form->addRow(QString(), alpha_);
  form->addRow(QObject::tr("Background:"), docColor_);

  cancel_ = new QPushButton(QObject::tr("Cancel"), panel_);
  ok_ = new QPushButton(QObject::tr("OK"), panel_);
  ok_->setDefault(true);
  QObject::connect(ok_, &QPushButton::clicked, panel_, [this] { ok(); });
  QObject::connect(cancel_, &QPushButton::clicked, panel_, [this] { abort(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);

  auto* layout = new QVBoxLayout(panel_);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Comes last because it writes into the controls made above; the texts and checks set before it
  // remain for keys with no stored value.
  readDefaults();
}

void NewDocument::setColor(const Color& color) {
  color_ = color;
  // The button's 56 by 26 less this margin gives a swatch of 42 by 14 pixels.
  QPixmap swatch(docColor_->size() - QSize(14, 12));
  swatch.fill(Qt::transparent);
  QPainter painter(&swatch);
  // A translucent colour shows over a checkerboard.
  const int square = 6;
  // The parity of (x + y) / 6 picks the shade: (0, 0) gives 0, white; (6, 0) gives 1, grey; (6, 6)
  // gives 2, white again.
  for (int y = 0; y < swatch.height(); y += square)
    for (int x = 0; x < swatch.width(); x += square)
      painter.fillRect(x, y, square, square, ((x + y) / square) % 2 ? Qt::lightGray : Qt::white);
  painter.fillRect(swatch.rect(), color.toQColor());
  painter.setPen(Qt::black);
  // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
  // shrunk by one to keep the frame inside the swatch.
  painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  // Painting has to end before the pixmap is copied into the icon.
  painter.end();
  docColor_->setIcon(QIcon(swatch));
  docColor_->setIconSize(swatch.size());
}

void NewDocument::ok() { panel_->done(1); }

void NewDocument::abort() { panel_->done(0); }

void NewDocument::readDefaults() {
  TextField width{width_}, height{height_}, dpi{dpi_};
  TagMatrix bps{bps_}, space{space_};
  Switch alpha{alpha_};
  ColorWell well{this};
  HVInitStringIn(widthKey, width);
  HVInitStringIn(heightKey, height);
  HVInitStringIn(dpiKey, dpi);
  HVInitTagIn(bpsKey, bps);
  HVInitTagIn(spaceKey, space);
  HVInitBoolIn(alphaKey, alpha);
  HVInitColorIn(colorKey, well);
}

// Must use the same keys and the same kinds of value as readDefaults, or a setting would not come
// back at the next launch.
void NewDocument::storeDefaults() {
  const TextField width{width_}, height{height_}, dpi{dpi_};
  const TagMatrix bps{bps_}, space{space_};
  const Switch alpha{alpha_};
  const ColorWell well{this};
  HVRegisterStringFrom(widthKey, width);
  HVRegisterStringFrom(heightKey, height);
  HVRegisterStringFrom(dpiKey, dpi);
  HVRegisterTagFrom(bpsKey, bps);
  HVRegisterTagFrom(spaceKey, space);
  HVRegisterBoolFrom(alphaKey, alpha);
  HVRegisterColorFrom(colorKey, well);
  HVFlushDefaults();
}

double NewDocument::resolution() const {
  const double dpi = NumberText::doubleValue(dpi_->text().toStdString());
  // Text such as 5 gives 10, and 300 stays 300. The isfinite test is needed for NaN, which
  // compares false with the minimum, and for infinity, which exceeds it.
  return dpi < minimumDpi || !std::isfinite(dpi) ? minimumDpi : dpi;
}

bool NewDocument::sizeIsAllowed(double pixelsWide, double pixelsHigh, int samplesPerPixel, int bitsPerSample) {
  // Written as a negated conjunction so that NaN, for which every comparison is false, is refused
  // too. It also ensures a height of at least 1 for the division below.
  if (!(pixelsWide >= 1 && pixelsHigh >= 1 && pixelsWide <= INT_MAX && pixelsHigh <= INT_MAX)) return false;
  // Rows are rounded up to whole bytes: 10 pixels of one 1-bit sample take (10 + 7) / 8 = 2 bytes,
  // and 512 pixels of three 8-bit samples take 1536. The 64-bit cast comes before the
  // multiplication so that wide rows do not overflow an int.
  const int64_t rowBytes = (int64_t(pixelsWide) * samplesPerPixel * bitsPerSample + 7) / 8;
  // Dividing the cap by the height avoids the product of row bytes and height, which could
  // overflow.
  return rowBytes <= BitmapImageRep::kMaxBytes / int64_t(pixelsHigh);
}

std::shared_ptr<OBitmap> NewDocument::runModal() {
  double dpi = resolution();
  TextField width{width_}, height{height_};
  // Both lengths are read as points at the current resolution and written back before the dialog
  // shows, so the dpi field must already hold its value here; presetFromCurrentLayer therefore
  // runs earlier.
  setOutletValueFromPoints(width, pointsValueFromOutlet(width, dpi), dpi);
  setOutletValueFromPoints(height, pointsValueFromOutlet(height, dpi), dpi);

  panel_->adjustSize();
  centerPanelOnScreen(panel_);
  width_->setFocus();
  width_->selectAll();
  const int code = ModalDialogs::run(*panel_);
  panel_->hide();
  if (code == 0) return nullptr;
  return bitmapFromFields();
}

std::shared_ptr<OBitmap> NewDocument::bitmapFromFields() {
  auto [samples, colorSpace] = samplesOfSpace(space_->checkedId());
  const bool withAlpha = alpha_->isChecked();
  // Alpha counts as a sample of its own: RGB goes from 3 to 4, CMYK from 4 to 5.
  if (withAlpha) ++samples;
  const double dpi = resolution();
  // Fractions of a pixel are dropped, so 100.9 becomes 100, and 0.5 becomes 0, which the size
  // check refuses.
  const double high = std::trunc(pixelsValueFromOutlet(TextField{height_}, dpi));
  const double wide = std::trunc(pixelsValueFromOutlet(TextField{width_}, dpi));
  const int bitsPerSample = bps_->checkedId();

  std::shared_ptr<OBitmap> bitmap;
  // This has to precede the casts to int below, since converting a double outside the int range is
  // undefined.
  if (sizeIsAllowed(wide, high, samples, bitsPerSample)) {
    const BitmapZoneScope inZone(zone);
    bitmap = OBitmap::initWithBitmapDataPlanes(nullptr, int(wide), int(high), bitsPerSample, samples, withAlpha,
                                               false, colorSpace);
  }
  // Reached both when the size was refused and when the bitmap could not be made.
  if (!bitmap) {
    DocMgr::beep();
    return nullptr;
  }
  clearWithColor(*bitmap, color_);
  // The size is in points, 72 to the inch, and uses the truncated pixel counts so that it matches
  // the bitmap: 600 pixels at 300 dpi are 144 points.
  bitmap->setSize(QSizeF(wide * 72.0 / dpi, high * 72.0 / dpi));
  // Only a bitmap that was really made gets here, so cancelled or refused entries never replace
  // the stored ones.
  storeDefaults();
  return bitmap;
}

std::string NewDocument::untitledName(int number) { return localized("Untitled") + " - " + std::to_string(number); }

int NewDocument::counter() { return untitledCounter; }

std::shared_ptr<Document> NewDocument::newUntitledDocument(HVZone* documentZone) {
  auto document = allocWithDedicatedZone<Document>(documentZone);
  document->setDocumentName(untitledName(untitledCounter++));
  return document;
}

std::shared_ptr<Document> NewDocument::newDocument() {
  NewDocument& dialog = sharedInstance();
  // Made before the dialog runs because the bitmap is allocated while runModal is still working;
  // document and bitmap then share this zone.
  zone = HVCreateDedicatedZone(true);
  dialog.panel_->setWindowTitle(QString::fromStdString(localized("NewDocument")));
  auto bitmap = dialog.runModal();
  // The shared variable is cleared at once, on the cancelled path too, so that a later bitmap does
  // not land in this document's zone.
  HVZone* documentZone = zone;
  zone = nullptr;
  if (!bitmap) {
    documentZone->recycle();
    return nullptr;
  }
  auto document = newUntitledDocument(documentZone);
  // The bitmap goes in before the window is opened, so the view starts with its content.
  document->setupWithBitmap(bitmap);
  document->spawnView();
  if (DocMgr* manager = DocMgr::sharedInstance()) manager->updateAll();
  return document;
}

void NewDocument::presetFromCurrentLayer() {
  DocumentQuery* context = DocMgr::activeContext();
  auto* view = context ? dynamic_cast<Context*>(context->viewController()) : nullptr;
  const std::shared_ptr<Layer> layer = view ? view->toProcessLayer() : nullptr;
  const std::shared_ptr<OBitmap> bitmap = layer ? layer->bitmap() : nullptr;
  // Without a view, a layer or a bitmap the controls keep their last values, and the dialog still
  // runs.
  if (!bitmap) return;
  const double dpi = layer->dpi();
  const QRectF box = layer->boundingBox();
  TextField width{width_}, height{height_};
  // The box is taken in points and needs the layer's own dpi to be shown as a length; the same dpi
  // goes into its field below, where runModal picks it up.
  setOutletValueFromPoints(width, box.width(), dpi);
  setOutletValueFromPoints(height, box.height(), dpi);
  dpi_->setText(QString::fromStdString(NumberText::shortest(dpi)));
  space_->button(spaceTagOf(bitmap->colorSpaceName()))->setChecked(true);
  alpha_->setChecked(bitmap->hasAlpha());
  // A depth with no button, one outside the offered list, leaves the earlier choice. The colour
  // space above needs no such test, as spaceTagOf returns only tags that exist.
  if (QAbstractButton* depth = bps_->button(bitmap->bitsPerSample())) depth->setChecked(true);
}

// The zone belongs to the caller: on a null result it is not recycled here, unlike in newDocument.
std::shared_ptr<OBitmap> NewDocument::newLayerInZone(HVZone* layerZone) {
  NewDocument& dialog = sharedInstance();
  zone = layerZone;
  dialog.panel_->setWindowTitle(QString::fromStdString(localized("NewLayer")));
  dialog.presetFromCurrentLayer();
  auto bitmap = dialog.runModal();
  zone = nullptr;
  return bitmap;
}

bool NewDocument::canInitFromPasteboard(Pasteboard& pasteboard) {
  return LayerGroupPasteboard::shared().canInitWithPasteboard(pasteboard) ||
         HVBitmap::canInitWithPasteboardTypes(pasteboard.types());
}

std::shared_ptr<Document> NewDocument::newDocumentFromPasteboard(Pasteboard& pasteboard) {
  HVZone* documentZone = HVCreateDedicatedZone(true);
  GroupObjectList layers;
  std::shared_ptr<OBitmap> image;
  {
    // The scope ends with this block, so only the reading of the pasteboard runs under it. Layers
    // take precedence, and an image is read only when no layers are offered.
    const BitmapZoneScope inZone(documentZone);
    if (LayerGroupPasteboard::shared().canInitWithPasteboard(pasteboard))
      layers = LayerGroupPasteboard::shared().objectFromPasteboard(pasteboard);
    else
      image = OBitmap::imageRepWithPasteboard(pasteboard);
  }
  // Reading can yield nothing even after the type check said yes, hence this second test. The
  // number is drawn only afterwards, so a failed paste leaves no gap in the names.
  if (layers.empty() && !image) {
    documentZone->recycle();
    return nullptr;
  }
  auto document = newUntitledDocument(documentZone);
  // Bottom first, so the layers stack as they did where they were copied.
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) document->addLayer(*layer);
  if (image) document->setupWithBitmap(image);
  document->spawnView();
  return document;
}
