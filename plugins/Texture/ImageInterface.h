#pragma once
// The image fill's panel: the nine alignments, the source (an image file or
// the pasteboard), what lies outside the image (transparent or repeated)
// and the file, chosen with the open panel.
#include <QButtonGroup>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <string>

#include "ImageAction.h"
#include "engine/modules/Interface.h"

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
  static std::pair<std::string, std::string> panelStartFor(const std::string& fieldText) {
    const std::string path = ImageAction::resolvedPath(fieldText);
    return {pathDeletingLastComponent(path), fieldText.empty() ? "" : pathLastComponent(path)};
  }
  // What the field shows for a chosen path: inside the images folder its
  // path relative to that folder (so a file in a subfolder is found again
  // where it is), else the path with "~" for the home folder.
  static std::string fieldTextForChosenPath(const std::string& chosen) {
    const std::string path = stringByExpandingTildeInPath(chosen);
    const std::string images = imagePath() + "/";
    if (path.size() > images.size() && path.compare(0, images.size(), images) == 0) return path.substr(images.size());
    return stringByAbbreviatingWithTildeInPath(path);
  }

  QPointer<QButtonGroup> align, source, outside;
  QPointer<QLineEdit> nameField;
  QPointer<QPushButton> setButton;
};
