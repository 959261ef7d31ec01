#pragma once
// A selection shaped by the character outlines of a short text in a font,
// placed at its anchor with the baseline starting at the local origin.
// The outline needs the GUI application's fonts: change text selections on
// the main thread.
#include <string>

#include "document/selections/PostScriptMarquee.h"

class TextMarquee : public PostScriptMarquee {
 public:
  // "Text" in Times-Roman at 24 points, no extra spacing.
  explicit TextMarquee(QPointF anchor = QPointF(0, 0));
  ~TextMarquee() override;
  std::shared_ptr<GroupObject> copy() const override;

  void setStringValue(const std::string& text);  // the bounds follow
  const std::string& stringValue() const { return string_; }
  // The text is the selection's name in the lists.
  std::string name() const override { return string_; }
  void setName(const std::string& name);
  // A PostScript font name and size; an empty name is ignored.
  void setFont(const std::string& fontName, double size);
  const std::string& fontName() const { return fontName_; }
  double fontSize() const { return fontSize_; }
  void setCharacterSpacing(double points);  // extra advance after every character but the last
  double characterSpacing() const { return spacing_; }

  void buildPostScriptPathForStroke(Graphics& g, bool forStroke) const override;
  void calculateTextBounds();
  QRectF untransformedBoundingBox() const override;

  // The drawn-selection values, then spacing, font size, initial point and
  // bounds, the font name and the text.
  void encodeWithCoder(Archiver& coder) const override;
  bool initWithCoder(Unarchiver& coder) override;

 protected:
  TextMarquee(const TextMarquee& other);

 private:
  std::string string_ = "Text";
  std::string fontName_ = "Times-Roman";
  double fontSize_ = 24.0;
  double spacing_ = 0.0;
  double initialX_ = 0.0, initialY_ = 0.0;
  double minX_ = 0.0, maxX_ = 0.0, minY_ = 0.0, maxY_ = 0.0;
};
