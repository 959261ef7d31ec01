#pragma once
// The quick preview of an action-manager window: runs the selected saved
// action or engine, with the window's compositing, filter and intensity, on
// an 80 x 80 thumbnail in a hidden document of its own, then blinks between
// the result and the source before settling on the result. The source is
// the entry's preview image or, when the preferences ask for it and the
// active document is idle, its current layer. An image file dropped here
// becomes the entry's (or the module's) preview image. Main thread only.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "actionmanager/ObjMgrEntry.h"

class ActionManager;
class HVHaloTextView;
class OBitmap;
class PreviewDocument;
class QTimer;

class QuickPreView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPreviewSide = 80;
  static constexpr int kHaloHeight = 20;
  enum class State { Off, Empty, NoPreview, Module, Computing, Blinking, Done };

  explicit QuickPreView(ActionManager* owner, QWidget* parent = nullptr);
  ~QuickPreView() override;

  void setEntries(const ObjMgrEntryList& entries);
  // The timer steps; tests drive them with timers switched off.
  void delayTimer();
  void refreshTimer();
  // Stops the timer and every observation.
  void invalidate();
  void setUsesTimers(bool uses) { usesTimers_ = uses; }

  State state() const;
  const QImage& sourceImage() const { return image_; }
  const QImage& processedImage() const { return processedImage_; }
  // What the view shows now.
  QImage shownImage() const;
  int cycles() const { return cycles_; }
  HVHaloTextView* haloView() const { return haloView_; }
  PreviewDocument* document() const { return document_.get(); }
  const std::shared_ptr<ObjMgrEntry>& entry() const { return entry_; }

  // The image scaled to fit the size, never enlarged.
  static QImage scaledImage(const QImage& image, QSize size);
  // Whether the file can become the entry's preview; the drop itself.
  bool acceptsImageFiles(const std::vector<std::string>& paths) const;
  bool dropImageFile(const std::string& path);

  QSize sizeHint() const override { return {kPreviewSide + 32, kPreviewSide + kHaloHeight + 4}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void stopTimer();
  void startTimer(int ms, void (QuickPreView::*step)());
  QPoint originForImage(const QImage& image) const;

  ActionManager* owner_;  // not owned: the window owns the view
  HVHaloTextView* haloView_ = nullptr;
  std::shared_ptr<ObjMgrEntry> entry_;
  bool isEngine_ = false;
  bool active_ = false;
  bool computing_ = false;
  QImage image_;
  QImage processedImage_;
  std::shared_ptr<PreviewDocument> document_;
  QPointer<QTimer> timer_;
  int cycles_ = 0;
  bool usesTimers_ = true;
};
