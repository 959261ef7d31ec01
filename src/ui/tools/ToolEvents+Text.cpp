// The text tool: a press opens a field editor over the document at the
// press point; when editing ends the typed string becomes a new text
// selection, selected, and the tool becomes the arrow.
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "document/documents/Document.h"
#include "document/objects/GOUndoEntry.h"
#include "document/objects/GroupRoot.h"
#include "document/selections/MarqueeGroup.h"
#include "document/selections/TextMarquee.h"
#include "ui/tools/ToolEvents.h"
#include "ui/tools/ToolFrame.h"
#include "ui/tools/ToolPalette.h"
#include "ui/window/BitmapView.h"
#include "ui/window/DocView.h"
#include "ui/window/FlippedView.h"

using toolframe::localized;

namespace {

// The screen face of a text selection's font, at the view's zoom.
QFont editorFont(const TextMarquee& text, double zoom) {
  QString family = QString::fromStdString(text.fontName());
  family = family.section('-', 0, 0);  // "Times-Roman" → "Times"
  QFont font(family);
  font.setPixelSize(std::max(1, int(std::lround(text.fontSize() * zoom))));
  return font;
}

}  // namespace

void ToolEvents::newText(QMouseEvent* event) {
  DocView* o = owner();
  prepareFieldEditorAt(event->position());
  auto text = std::make_shared<TextMarquee>(anchor_);
  applyMarqueeSettings(*text);
  text->setStringValue("");
  inEditText_ = text;
  const bool replacing = BitmapView::dragReplacesMarquee() && !(event->modifiers() & Qt::ShiftModifier) &&
                         o->document()->rootMarquee()->deepLayers().size() > 1;
  auto undo = autoRemoveMarqueesAndAdd(text, event->modifiers() & Qt::ShiftModifier);
  // The removal of replaced selections is an undo step of its own, taken now.
  if (replacing) undo->postActionSnapshot();
  o->notifyDidRearrange();
  if (fe_) fe_->setFont(editorFont(*text, o->currentZoom()));
  placeFieldEditor();
}

void ToolEvents::prepareFieldEditorAt(QPointF local) {
  if (fe_) textDidEndEditing();  // a text being written is committed first
  FlippedView* edit = view_->editView();
  edit->setGeometry(view_->rect());
  auto* fe = new QLineEdit(edit);
  fe->setObjectName("fieldEditor");
  fe->setFrame(false);
  fe->setAlignment(Qt::AlignCenter);
  fe->setStyleSheet("QLineEdit { color: black; background: white; }");
  fe_ = fe;
  editPoint_ = local;
  QObject::connect(fe, &QLineEdit::textChanged, this, [this] { placeFieldEditor(); });
  QObject::connect(fe, &QLineEdit::returnPressed, this, [this, fe] {
    if (fe_ == fe) textDidEndEditing();
  });
  // Losing the focus ends editing too, once the event that took it is
  // handled: a text-tool press commits through the new editor instead and
  // still starts a text of its own.
  QObject::connect(fe, &QLineEdit::editingFinished, this, [this, fe] {
    QTimer::singleShot(0, this, [this, fe] {
      if (fe_ == fe) textDidEndEditing();
    });
  });
  placeFieldEditor();
  fe->show();
  fe->setFocus();
}

void ToolEvents::placeFieldEditor() {
  if (!fe_) return;
  const QFontMetricsF metrics(fe_->font());
  const double space = metrics.horizontalAdvance(' ');
  const double width = std::max(space, metrics.horizontalAdvance(fe_->text()) + space);
  const double height = metrics.height() + 2;
  // The baseline lies on the press point; the text grows to both sides of it.
  const QRectF frame(editPoint_.x() - width / 2, editPoint_.y() - std::floor(metrics.ascent()), width, height);
  fe_->setGeometry(frame.toAlignedRect());
  lastEditingFrame_ = frame;
}

void ToolEvents::resignFieldEditor() {
  QLineEdit* fe = fe_;
  fe_ = nullptr;
  if (!fe) return;
  const std::string text = fe->text().toStdString();
  if (inEditText_ && !text.empty()) inEditText_->setStringValue(text);
  fe->disconnect(this);
  fe->hide();
  fe->deleteLater();
  view_->setFocus();
}

void ToolEvents::textDidEndEditing() {
  DocView* o = owner();
  resignFieldEditor();
  auto text = std::move(inEditText_);
  inEditText_.reset();
  if (text && !text->stringValue().empty() && o->document()) {
    auto undo = std::make_shared<GOUndoEntry>(o->document());
    undo->preActionSnapshotWithObjects({text});
    undo->setTitle(localized("MarqAddUndo"));
    o->document()->addMarquee(text);
    o->selectLayer(text);
    undo->postActionSnapshot();
    if (ToolPalette* palette = ToolPalette::forView(o)) palette->selectTool(ToolPalette::kArrow);
  }
  o->notifyDidRearrange();
}
