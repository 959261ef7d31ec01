/*
 * Each draw works a row's look out afresh from its tag, its strings and, for a job, its engine's
 * snapshot, so a changed snapshot shows at the next draw without the cell being told. The interior
 * is painted back to front: background, pie, state image, then clipped text. Pie and state image
 * are decided separately, so an active job that is paused or aborted shows its image over its pie.
 * The images and the screen's kind are found once, at first use, and kept for the life of the
 * process.
 */
#include "engine/jobs/SchedulerCell.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextOption>

#include <algorithm>
#include <map>

#include "engine/jobs/ThreadState.h"
#include "engine/modules/Interface.h"
#include "kit/StringPaths.h"
#include "platform/Bundle.h"
#include "raster/HVProgressPieImage.h"

namespace {

constexpr int kIconOffset = 8;       // the sleeping and dying images
constexpr int kWaitingOffset = 2;    // the hourglass
constexpr int kJobTextOffset = 25;
constexpr int kPieInset = 2;

// "/a/b/picture.tiff" → "picture".
std::string baseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  // A path of one character is kept whole, so "/" does not become an empty name.
  std::string name = slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
  const std::string extension = pathExtension(name);
  // The extra 1 is the dot: "picture.tiff" has 12 characters, less 4 for "tiff" and 1 for the dot
  // leaves the 7 of "picture".
  if (!extension.empty()) name.resize(name.size() - extension.size() - 1);
  return name;
}

// Resting on the frame's bottom edge, as images composite in a flipped cell.
void compositeImage(QPainter& painter, const QImage& image, const QRect& frame, int offset) {
  if (image.isNull()) return;
  // The image is not scaled: in an 18 point row at top 0, one 16 points high is drawn from y = 2.
  painter.drawImage(QPoint(frame.left() + offset, frame.top() + frame.height() - image.height()), image);
}

}  // namespace

bool SchedulerCell::highlight(bool flag) {
  if (highlighted_ == flag) return false;
  highlighted_ = flag;
  return true;
}

bool SchedulerCell::drawsProgressPie() const {
  if (tag_ == kJobTag) return threadState_ && threadState_->active;
  return tag_ == kDocQueueTag;
}

std::string SchedulerCell::iconName() const {
  if (tag_ != kJobTag || !threadState_) return std::string();
  // The order decides: a job both aborted and paused shows "Dying", and the hourglass is left for
  // one that is neither but not active yet.
  if (threadState_->abort) return "Dying";
  if (threadState_->paused) return "Sleeping";
  if (!threadState_->active) return "Hourglass";
  return std::string();  // running
}

int SchedulerCell::iconOffset() const { return iconName() == "Hourglass" ? kWaitingOffset : kIconOffset; }

std::string SchedulerCell::displayText() const {
  if (tag_ != kJobTag) return stringValue_;
  return baseName(docName_) + " " + title_;
}

int SchedulerCell::textOffset(const QRect& frame) const {
  // In an 18 point row the pie is 16 wide and starts at 2, so it ends at 18 and a batch row's text
  // starts at 20.
  return tag_ == kJobTag ? kJobTextOffset : frame.height() + 2;
}

void SchedulerCell::drawInteriorWithFrame(QPainter& painter, const QRect& frame, const QPalette& palette) const {
  const bool selected = state_ || highlighted_;
  painter.fillRect(frame, selected ? palette.highlight() : palette.base());
  // A job answers true here only when it has a snapshot, so the dereference needs no test of its
  // own.
  if (drawsProgressPie()) compositeImageForProgress(painter, tag_ == kJobTag ? threadState_->progress : progress_, frame);
  const std::string icon = iconName();
  if (!icon.empty()) compositeImage(painter, sharedImage(icon), frame, iconOffset());

  // One line that never wraps, clipped at the row's end.
  static const QTextOption textCell = [] {
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    return option;
  }();
  const int left = textOffset(frame);
  // A column narrower than the offset gives a text frame of width 0, not a negative one.
  const QRect textFrame(frame.left() + left, frame.top(), std::max(0, frame.width() - left), frame.height());
  painter.save();
  painter.setClipRect(textFrame);
  painter.setPen(selected ? palette.highlightedText().color() : palette.text().color());
  painter.drawText(textFrame, QString::fromStdString(displayText()), textCell);
  painter.restore();
}

void SchedulerCell::compositeImageForProgress(QPainter& painter, double progress, const QRect& frame) {
  const double side = frame.height() - 2;
  compositeImage(painter, progressPie(progress, QSizeF(side, side), isMonochrome()), frame, kPieInset);
}

const QImage& SchedulerCell::sharedImage(const std::string& name) {
  static const std::map<std::string, QImage> images = [] {
    std::map<std::string, QImage> loaded;
    for (const char* key : {"Sleeping", "Hourglass", "Dying"}) {
      auto path = Bundle::mainBundle().pathForResource(key, "tiff");
      // A missing file is stored as a null image, which compositeImage skips.
      loaded[key] = path ? Interface::imageWithContentsOfFile(*path) : QImage();
    }
    return loaded;
  }();
  static const QImage none;
  auto it = images.find(name);
  return it == images.end() ? none : it->second;
}

bool SchedulerCell::isMonochrome() {
  // A screen of fewer than three colour components: nothing deeper than
  // the grey depths (up to 4 bits) is attached.
  static const bool monochrome = [] {
    int deepest = 0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      for (const QScreen* screen : QGuiApplication::screens()) deepest = std::max(deepest, screen->depth());
    // Depths 1 and 4 count as monochrome, 8 and 24 do not. Without a GUI application or a screen
    // the depth stays 0, which counts as colour.
    return deepest > 0 && deepest < 8;
  }();
  return monochrome;
}
