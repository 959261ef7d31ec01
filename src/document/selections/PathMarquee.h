#pragma once
// The path selection: one user path in the selection's local coordinates,
// handed to the rendering of its superclass.
#include <memory>

#include "document/selections/PostScriptMarquee.h"
#include "document/selections/UserPath.h"

class PathMarquee : public PostScriptMarquee {
 public:
  static constexpr int kLongPathPoints = 10000;

  explicit PathMarquee(QPointF anchor = QPointF(0, 0), const std::string& className = "PathMarquee");
  ~PathMarquee() override;
  std::shared_ptr<GroupObject> copy() const override;  // with a copy of the path

  UserPath& userPath() { return *path_; }
  const UserPath& userPath() const { return *path_; }

  // The path's frame, grown by 1 on every side when it is flat.
  QRectF untransformedBoundingBox() const override;
  // The exact box of the path in the coordinates t maps to the document.
  QRectF boundingBoxForTransform(const HVAffineTransform& t) const override;
  void buildPostScriptPathForStroke(Graphics& g, bool forStroke) const override;
  bool isLongPath() const override { return path_->pointCount() > kLongPathPoints; }
  int memorySize() const override;

  // The selection values, then the path.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  PathMarquee(const PathMarquee& other);

 private:
  std::shared_ptr<UserPath> path_;  // never null
};
