#pragma once
// The window of a document view. It is what the application's active
// context is (the main window, when it answers DocumentQuery), so it
// forwards every context query to its view controller (DocView). It also
// converts between the size of the document area and the size of the
// window, keeps frame changes quiet for the scroll view, announces mouse
// movement ("MouseMoved", the window as object) and caches window pixels
// for rubber bands.
//
// Layout: the application's menu bar (in the running application), the
// scroll view over the whole width, a bar of controls below it.
// The window's frame is its own geometry: the window manager's decoration
// lies outside it.
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>

#include "document/documents/Context.h"
#include "document/layers/LayerContext.h"
#include "document/selections/MarqueeQuery.h"
#include "ui/window/CanvasContext.h"

class BitmapScroll;
class DocView;
class QMenuBar;

// QWidget first: notifications name the window by its QWidget address.
class DocWindow : public QWidget, public Context, public LayerContext, public MarqueeQuery, public CanvasContext {
 public:
  static constexpr int kBarHeight = 30;  // the controls below the scroll view
  static constexpr int kMinimumWidth = 240;
  static constexpr int kMinimumHeight = 160;

  explicit DocWindow(DocView* owner);
  ~DocWindow() override;

  // Forwarded to the owner.
  Document* document() const override;
  const GroupObjectList& selectedLayers() const override;
  void notifyMayChange() override;
  void makeActive(const GroupObjectList& objects) override;
  void makeExclusive(const GroupObjectList& objects) override;
  std::shared_ptr<Layer> toProcessLayer() override;
  QRectF visibleRect() const override;
  const GroupObjectList& activeLayers() const override;
  void layerDisplayCallback(Layer& layer) override;
  const GroupObjectList& activeMarquees() const override;
  const GroupObjectList& selectedMarquees() const override;
  int selectedTool() const override;
  QRectF canvas() const override;

  // Answered by the window itself.
  DocumentQuery* viewController() override;
  DocView* owner() const { return owner_; }
  // The owner is going away: the window answers for nothing from now on.
  void detachOwner() { owner_ = nullptr; }
  BitmapScroll* scroll() const { return scroll_; }
  void setScroll(BitmapScroll* scroll) { scroll_ = scroll; }
  QWidget* controlBar() const { return bar_; }
  QMenuBar* menuBar() const { return menuBar_; }
  int menuBarHeight() const;
  // Usable while the file manager's modal progress panel is up: the file
  // manager installs its question (IOManager runsModal).
  bool worksWhenModal() const;
  static void setRunsModalQuery(std::function<bool()> query);
  void enableDisplay(bool flag) { enabled_ = flag; }
  bool isDisplayEnabled() const { return enabled_; }
  // A frame change told to the owner first (when enabled and displayed),
  // the scroll view quiet meanwhile.
  void setFrame(const QRect& frame, bool display);
  void setTracksMouse(bool flag);
  bool tracksMouse() const { return tracksMouse_; }
  // Caches the window's pixels in the rectangle (window coordinates),
  // rounded to whole numbers; a rectangle without area caches nothing.
  void cacheImageInRect(const QRectF& rect);
  // Puts the cached pixels back by repainting their rectangle.
  void restoreCachedImage();
  void discardCachedImage();
  const QRect& cachedRect() const { return cachedRect_; }
  const QImage& cachedImage() const { return cachedImage_; }

  // Between the size of the document area and the window's frame size.
  QSizeF frameSizeForDocSize(QSizeF docSize) const;
  QSizeF docSizeFromFrameSize(QSizeF frameSize) const;
  // Resizes to a frame size, each dimension at least the minimum.
  void sizeFrameFromDoc(QSizeF frameSize);
  // Places the scroll view and the bar for a frame size.
  void layoutForSize(QSize size);

  // Document windows are freed when they close until quitting has been
  // confirmed; a cancelled quit resumes releasing.
  static void stopReleasing();
  static void resumeReleasing();
  static bool isReleasing();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void applyMouseTracking(bool flag);

  DocView* owner_;  // not retained: the owner owns the window
  BitmapScroll* scroll_ = nullptr;
  QWidget* bar_ = nullptr;
  QMenuBar* menuBar_ = nullptr;  // the application's menus; none without the application object
  bool enabled_ = false;
  bool tracksMouse_ = false;
  bool inSetFrame_ = false;
  QRect cachedRect_;
  QImage cachedImage_;
};
