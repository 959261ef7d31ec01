#pragma once
// The image fill's panel: the nine alignments, the source (an image file or
// the pasteboard), what lies outside the image (transparent or repeated)
// and the file, chosen with the open panel.
#include <QButtonGroup>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <string>

#include "engine/Interface.h"

class ImageInterface : public Interface {
 public:
  void modifyDataToReflectDefaults(EngineData& data) const override;
  void updateToReflectEngineData(const EngineData& data) override;
  void modifyDataToReflectSettings(EngineData& data) override;
  // The file controls are enabled exactly while the source is the file.
  void sourceChanged();
  // Runs the open panel and takes the chosen file.
  void setFilename();

  // Where the open panel starts for the field's text: its folder (tilde
  // expanded; a relative one inside the images folder) and its name.
  static std::pair<std::string, std::string> panelStartFor(const std::string& fieldText);
  // What the field shows for a chosen path: its last component when it lies
  // in the images folder, else the path with "~" for the home folder.
  static std::string fieldTextForChosenPath(const std::string& path);

  QPointer<QButtonGroup> align, source, outside;
  QPointer<QLineEdit> nameField;
  QPointer<QPushButton> setButton;
};
