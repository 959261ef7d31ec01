#pragma once
// Fills the run with an image file or the pasteboard's image, placed in one
// of nine positions of the layer at its own printed size, repeated or with
// transparency around it.
#include <string>

#include "ImageFillAction.h"
#include "kit/LibraryPaths.h"
#include "kit/StringPaths.h"

class ImageAction : public ImageFillAction {
 public:
  void initWithEngineData(const std::shared_ptr<ActionData>& data) override;
  void preLaunchMainThread() override;

  // "ImageFile" as a path: "~" expanded, a relative path inside the images
  // folder.
  static std::string resolvedPath(const std::string& imageFile) {
    const std::string path = stringByExpandingTildeInPath(imageFile);
    if (!path.empty() && path[0] == '/') return path;
    return stringByAppendingPathComponent(imagePath(), path);
  }

  std::string file;
  int align = 0;
  bool useImageFile = true;
  bool repeat = false;
};
