#pragma once
// One row of the scheduler panel's job browser: a job (tag -1, drawn from
// its snapshot) or a batch source (tag 0 to 2, drawn from its count text and,
// for the document queue, its progress). Rows are made afresh at every
// refresh; the snapshot belongs to its engine and is only read here.
#include <QImage>
#include <QPalette>
#include <QRect>

#include <memory>
#include <string>

class QPainter;
class ThreadState;

class SchedulerCell {
 public:
  static constexpr int kJobTag = -1;
  static constexpr int kDocQueueTag = 2;

  void setTag(int tag) { tag_ = tag; }
  int tag() const { return tag_; }
  void setTitle(const std::string& title) { title_ = title; }
  const std::string& title() const { return title_; }
  void setDocName(const std::string& name) { docName_ = name; }
  const std::string& docName() const { return docName_; }
  // Kept for the row's lifetime; null for a batch row.
  void setThreadState(std::shared_ptr<ThreadState> state) { threadState_ = std::move(state); }
  const std::shared_ptr<ThreadState>& threadState() const { return threadState_; }
  void setProgress(double progress) { progress_ = progress; }
  double progress() const { return progress_; }

  // The browser cell's own state: its text (a job row's stamp, a batch
  // row's count and source), whether it ends the path, and on or highlighted.
  void setStringValue(const std::string& value) { stringValue_ = value; }
  const std::string& stringValue() const { return stringValue_; }
  void setLeaf(bool leaf) { leaf_ = leaf; }
  bool isLeaf() const { return leaf_; }
  void setState(bool on) { state_ = on; }
  bool state() const { return state_; }
  bool isHighlighted() const { return highlighted_; }
  // Stores the new state; true when it changed, and only then does the
  // caller redraw the interior.
  bool highlight(bool flag);

  // What the row shows: whether a progress pie is drawn, which state image
  // ("Dying", "Sleeping", "Hourglass" or none) and its left offset in
  // points, the text and where the text starts.
  bool drawsProgressPie() const;
  std::string iconName() const;
  int iconOffset() const;
  std::string displayText() const;
  int textOffset(const QRect& frame) const;

  // Fills the frame (the selection colour when on or highlighted) and draws
  // the row's pie, image and text into it.
  void drawInteriorWithFrame(QPainter& painter, const QRect& frame, const QPalette& palette) const;
  // A pie of the fraction, (frame height - 2) points square, 2 points from
  // the frame's left edge and resting on its bottom.
  static void compositeImageForProgress(QPainter& painter, double progress, const QRect& frame);

  // The class-wide images from the application's resources (null when
  // missing) and the screen's kind, made when first asked for.
  static const QImage& sharedImage(const std::string& name);
  static bool isMonochrome();

 private:
  int tag_ = kJobTag;
  std::string title_;
  std::string docName_;
  std::shared_ptr<ThreadState> threadState_;
  double progress_ = 0.0;
  std::string stringValue_;
  bool leaf_ = true;
  bool state_ = false;
  bool highlighted_ = false;
};
