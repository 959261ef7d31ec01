/*
 * Connects the image fill's controls with its data and builds the panel. Radio buttons are known
 * by tags counted from 0 in the order of their labels, and the code that shows, stores and reacts
 * to them relies on that order. Choosing a file changes only the text field; the name reaches the
 * data when modifyDataToReflectSettings() runs. ImageAction resolves that name to a path by the
 * same function that decides where the open panel starts.
 */
#include "ImageInterface.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ImageAction.h"
#include "TexturePanelParts.h"
#include "TextureParameters.h"
#include "engine/core/EngineData.h"
#include "kit/LibraryPaths.h"
#include "kit/ModalDialogs.h"
#include "kit/StringPaths.h"
#include "platform/ClassRegistry.h"
#include "raster/HVBitmap.h"

OV_REGISTER_CLASS(ImageInterface, Interface)

void ImageInterface::modifyDataToReflectDefaults(EngineData& data) const {
  Interface::modifyDataToReflectDefaults(data);
  data.setObject(PlistValue(imagefill::defaultImageFile), imagefill::imageFileKey);
  imagefill::imageParameters().writeDefaults(data);
}

void ImageInterface::updateToReflectEngineData(const EngineData& data) {
  Interface::updateToReflectEngineData(data);
  const PlistValue name = data.objectForKey(imagefill::imageFileKey);
  if (nameField) nameField->setText(QString::fromStdString(name.isString() ? name.asString() : ""));
  selectTag(align, data.intForKey(imagefill::alignmentKey));
  // Tag 0 is the image file, so the flag is turned round here, while for the outside setting tag 1
  // means repeat and matches its flag.
  selectTag(source, data.boolForKey(imagefill::useImageFileKey) ? 0 : 1);
  selectTag(outside, data.boolForKey(imagefill::repeatKey) ? 1 : 0);
  // The button group's idClicked signal reports clicks, not a selection made by code, so the
  // enabled state is brought up to date by hand, after the source is selected.
  sourceChanged();
}

void ImageInterface::modifyDataToReflectSettings(EngineData& data) {
  Interface::modifyDataToReflectSettings(data);
  // The text is stored as typed, with a tilde or relative path left unexpanded, so the setting
  // follows the home and images folders.
  if (nameField) data.setObject(PlistValue(nameField->text().toStdString()), imagefill::imageFileKey);
  if (source) data.setBool(selectedTag(source) == 0, imagefill::useImageFileKey);
  if (outside) data.setBool(selectedTag(outside) == 1, imagefill::repeatKey);
  if (align) data.setInt(selectedTag(align), imagefill::alignmentKey);
}

void ImageInterface::sourceChanged() {
  const bool file = selectedTag(source) == 0;
  if (setButton) setButton->setEnabled(file);
  if (nameField) nameField->setEnabled(file);
}

void ImageInterface::setFilename() {
  if (!nameField) return;
  // For an empty field the name is empty too, and the panel opens in the folder with nothing
  // selected.
  const auto [folder, name] = panelStartFor(nameField->text().toStdString());
  QStringList patterns;
  for (const std::string& type : HVBitmap::imageFileTypes()) patterns << QStringLiteral("*.") + QString::fromStdString(type);
  // Qt takes the patterns from the parentheses, separated by spaces, as in "Images (*.png *.tif)".
  const QString filter = QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  const QString title = QString::fromStdString(localizedStringForKey("ChooseFileName").value_or("Choose an image"));
  QFileDialog panel(nameField->window(), title, QString::fromStdString(folder), filter);
  panel.setFileMode(QFileDialog::ExistingFile);
  panel.setAcceptMode(QFileDialog::AcceptOpen);
  if (!name.empty()) panel.selectFile(QString::fromStdString(name));
  // Cancelling leaves the field as it was.
  if (ModalDialogs::run(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
  nameField->setText(QString::fromStdString(fieldTextForChosenPath(panel.selectedFiles().first().toStdString())));
}

namespace {

QWidget* buildImageNib(Interface& owner) {
  // The cast is unchecked: this nib may be built only for an ImageInterface.
  auto& panel = static_cast<ImageInterface&>(owner);
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Image"));
  auto* inspector = new QWidget(window);
  auto* grid = new QGridLayout(inspector);
  panel.source = addMatrix(inspector, grid, 0, QStringLiteral("Source:"),
                        {QStringLiteral("Image file"), QStringLiteral("Pasteboard")}, QStringLiteral("source"), 2);
  panel.nameField = new QLineEdit(inspector);
  panel.nameField->setObjectName(QStringLiteral("nameField"));
  panel.nameField->setMinimumWidth(200);
  panel.setButton = new QPushButton(QStringLiteral("Set…"), inspector);
  panel.setButton->setObjectName(QStringLiteral("setButton"));
  grid->addWidget(new QLabel(QStringLiteral("File:"), inspector), 1, 0, Qt::AlignRight);
  grid->addWidget(panel.nameField, 1, 1);
  grid->addWidget(panel.setButton, 1, 2);
  panel.outside = addMatrix(inspector, grid, 2, QStringLiteral("Outside:"),
                         {QStringLiteral("Transparent"), QStringLiteral("Repeat")}, QStringLiteral("outside"), 2);
  std::vector<QString> cells;
  // The order is a contract with ImageAction, which takes the tag modulo 3 as the column from the
  // left and the tag divided by 3 as the row from the bottom. "Top" is 7, so column 1 and row 2;
  // moving a label would change what stored alignments mean.
  for (const char* c : {"Bottom left", "Bottom", "Bottom right", "Left", "Centre", "Right", "Top left", "Top",
                        "Top right"})
    cells.push_back(QString::fromUtf8(c));
  panel.align = addMatrix(inspector, grid, 3, QStringLiteral("Alignment:"), cells, QStringLiteral("align"), 3, true);
  grid->setColumnStretch(1, 1);
  // With inspector as context the connections end when it is destroyed, so the panel object,
  // captured by reference, must live at least as long as inspector.
  QObject::connect(panel.source, &QButtonGroup::idClicked, inspector, [&panel] { panel.sourceChanged(); });
  QObject::connect(panel.setButton, &QPushButton::clicked, inspector, [&panel] { panel.setFilename(); });
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(inspector);
  panel.setInspectorView(inspector);
  panel.setInitialFirstResponder(panel.nameField);
  return window;
}

}  // namespace

OV_REGISTER_NIB("Image.nib", buildImageNib)
