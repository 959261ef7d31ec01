#pragma once
// A one-line title in a font and colour over a drop shadow. The setters
// only store and forget the cached text image; they do not redisplay, so a
// caller that needs the change on screen at once displays the view.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class HVShadowTextView : public QWidget {
 public:
  explicit HVShadowTextView(QWidget* parent = nullptr);

  void setFont(const QFont& font);
  void setTitle(const QString& title);
  void setTitleColor(const QColor& color);
  void setShadowColor(const QColor& color);
  // 0 left, 1 right, 2 centred.
  void setAlignment(int alignment);

  const QString& title() const { return title_; }
  const QFont& titleFont() const { return font_; }
  int alignment() const { return alignment_; }
  // Draws at once (repaints now, not on the next turn of the loop).
  void display();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void invalidate() { cache_ = QImage(); }
  QImage renderText() const;

  QFont font_;
  QString title_;
  QColor titleColor_ = Qt::black;
  QColor shadowColor_ = Qt::gray;
  int alignment_ = 0;
  QImage cache_;
};

// The dark panel the launch and info lines are drawn on: a top-level
// window of the size, with the application's name across its top.
QWidget* makeShadowPanel(const QSize& size, Qt::WindowFlags flags);
// A line of such a panel: named, placed, in bold Helvetica of the size.
HVShadowTextView* addShadowLine(QWidget* panel, const char* name, const QRect& frame);
void styleShadowLine(HVShadowTextView* line, int points, const QColor& title, const QColor& shadow);
// Centred on the primary screen.
void centreOnScreen(QWidget* window);
