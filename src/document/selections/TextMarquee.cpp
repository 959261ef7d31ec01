/*
 * Keeps a text, font and spacing, and builds the character outlines from them whenever a path is
 * wanted. The box is cached, so each setter that changes one of these values measures again
 * through calculateTextBounds. Loading takes the box from the archive instead.
 */
#include "document/selections/TextMarquee.h"

#include "platform/Graphics.h"

TextMarquee::TextMarquee(QPointF anchor) : PostScriptMarquee(anchor, "TextMarquee") { setStringValue("Text"); }

TextMarquee::TextMarquee(const TextMarquee& other) = default;

TextMarquee::~TextMarquee() = default;

std::shared_ptr<GroupObject> TextMarquee::copy() const { return std::shared_ptr<GroupObject>(new TextMarquee(*this)); }

void TextMarquee::setStringValue(const std::string& text) {
  string_ = text;
  // The qualified call is needed: this class's own setName leads back to setStringValue and would
  // recurse without end.
  GroupObject::setName(text);
  calculateTextBounds();
}

void TextMarquee::setName(const std::string& name) { setStringValue(name); }

void TextMarquee::setFont(const std::string& fontName, double size) {
  if (fontName.empty()) return;
  fontName_ = fontName;
  fontSize_ = size;
  calculateTextBounds();
}

void TextMarquee::setCharacterSpacing(double points) {
  spacing_ = points;
  calculateTextBounds();
}

void TextMarquee::buildPostScriptPathForStroke(Graphics& g, bool forStroke) const {
  // Without the font nothing is appended, and calculateTextBounds is left with just the origin.
  if (!g.selectFont(fontName_, fontSize_)) return;
  g.moveTo(-initialX_, -initialY_);
  for (size_t i = 0; i < string_.size(); ++i) {
    // Characters go one at a time so that the spacing can come between them: "abc" with a spacing
    // of 2 gets two extra moves.
    g.charPath(std::string(1, string_[i]), !forStroke);
    if (i + 1 < string_.size()) g.rmoveTo(spacing_, 0);
  }
}

void TextMarquee::calculateTextBounds() {
  // Cleared before the outline is built, because building starts at the negated initial point and
  // would otherwise shift the measured box.
  initialX_ = initialY_ = 0;
  Graphics g;
  buildPostScriptPathForStroke(g, true);
  g.moveTo(0, 0);  // the bounds always hold the start of the baseline
  g.flattenPath();
  QRectF box;
  g.pathBBox(box);
  minX_ = box.left();
  maxX_ = box.right();
  minY_ = box.top();
  maxY_ = box.bottom();
}

QRectF TextMarquee::untransformedBoundingBox() const { return QRectF(minX_, minY_, maxX_ - minX_, maxY_ - minY_); }

void TextMarquee::encodeWithCoder(Archiver& coder) const {
  PostScriptMarquee::encodeWithCoder(coder);
  for (double v : {spacing_, fontSize_, initialX_, initialY_, minX_, minY_, maxX_, maxY_}) coder.encodeDouble(v);
  coder.encodeString(fontName_);
  coder.encodeString(string_);
}

bool TextMarquee::initWithCoder(Unarchiver& coder) {
  if (!PostScriptMarquee::initWithCoder(coder)) return false;
  // The order must match the list in encodeWithCoder, since the values carry no names.
  double* fields[] = {&spacing_, &fontSize_, &initialX_, &initialY_, &minX_, &minY_, &maxX_, &maxY_};
  for (double* f : fields) *f = coder.decodeDouble();
  fontName_ = coder.decodeString();
  string_ = coder.decodeString();
  if (coder.failed() || fontName_.empty()) {
    coder.fail();
    return false;
  }
  // Sets the name directly, as setStringValue would measure again and replace the archived bounds.
  GroupObject::setName(string_);
  return true;
}

OV_REGISTER_ARCHIVABLE(TextMarquee, 0, PostScriptMarquee, Marquee, TransformObject, GroupObject)
