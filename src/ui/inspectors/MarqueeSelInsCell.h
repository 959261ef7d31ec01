#pragma once
// A row of the selection list. A selection's own icon fits its bounding box
// into the icon, so every single selection came out as a black box; this row
// draws it inside the document's frame instead, black on the white page, so
// its place, size and shape show. A list with no selections shows the
// empty page.
#include <QRectF>

#include "ui/inspectors/NestCell.h"

class MarqueeSelInsCell : public NestCell {
 public:
  // The document's frame (document points) the icons are fitted from.
  void setDocumentFrame(const QRectF& frame) { frame_ = frame; }
  const QRectF& documentFrame() const { return frame_; }
  QImage icon() const override;

 private:
  QRectF frame_;
};
