/*
 * Turns the current selection into a thumbnail and, for an engine entry, into a computed result
 * shown in the same place. Notifications lead to setEntries, which clears the old state, picks a
 * source image and hands a copy of the engine's data to the hidden document. From there one timer
 * drives the rest: delayTimer polls for the result, then refreshTimer advances the count that
 * decides which of the two images is painted. Painting and state() derive what they need from the
 * same few fields, so a change to those fields has to be followed by update().
 */
#include "actionmanager/QuickPreView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "actionmanager/ActionManager.h"
#include "actionmanager/BundleEntry.h"
#include "actionmanager/EngineEntry.h"
#include "actionmanager/OAMPrefs.h"
#include "app/io/IOManager.h"
#include "document/documents/Context.h"
#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerEnvironment.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/PreviewDocument.h"
#include "engine/modules/Interface.h"
#include "kit/StringPaths.h"
#include "platform/ClassRegistry.h"
#include "platform/NotificationCenter.h"
#include "raster/HVAffineTransform.h"
#include "raster/HVDisplayBitmap.h"
#include "raster/OBitmap.h"
#include "ui/widgets/HVHaloTextView.h"

namespace {

QString text(const std::string& key) {
  return QString::fromStdString(LayerEnvironment::current().localizedString(key));
}

// The active document's view when it is idle; nil otherwise.
Context* idleContext() {
  // dynamic_cast passes a null pointer through, so having no active context ends in the same nil
  // as a busy document.
  auto* context = dynamic_cast<Context*>(LayerEnvironment::current().activeContext());
  if (!context || !context->document() || !context->document()->isIdle()) return nullptr;
  return context;
}

QImage imageOfBitmap(OBitmap& bitmap) {
  HVDisplayBitmap display(bitmap.pixelsWide(), bitmap.pixelsHigh(), true);
  display.compositeOver(bitmap, HVAffineTransform());
  // The deep copy gives the returned image its own pixels, independent of the local display bitmap
  // that is destroyed on return.
  return display.image().copy();
}

}  // namespace

QuickPreView::QuickPreView(ActionManager* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  document_ = allocWithDedicatedZone<PreviewDocument>();
  setAcceptDrops(true);
  haloView_ = new HVHaloTextView(this);
  haloView_->setObjectName("haloView");
  QFont bold("Helvetica");
  bold.setBold(true);
  bold.setPointSizeF(12.0);
  haloView_->setFont(bold);
  haloView_->setTitleColor(palette().color(QPalette::WindowText));
  haloView_->setHaloColor(palette().color(QPalette::Light));
  haloView_->setTitle(QString());
  setMinimumSize(sizeHint());
  auto& center = NotificationCenter::defaultCenter();
  auto selected = [this](const Notification&) {
    if (owner_) setEntries(owner_->selectedEntries());
  };
  center.addObserver(this, "ActionSelected", nullptr, selected);
  center.addObserver(this, "ActionEdited", nullptr, selected);
  // These events matter just when the source is the current layer of an idle document. The refresh
  // is put off to the event loop, so setEntries does not run inside the call that posted the
  // notification, and the QPointer guards against the view being gone by then.
  auto layer = [this](const Notification&) {
    if (!OAMPrefs::sharedInstance()->useCurrentPreview() || !idleContext()) return;
    QPointer<QuickPreView> self(this);
    QTimer::singleShot(10, this, [self] {
      if (self && self->owner_) self->setEntries(self->owner_->selectedEntries());
    });
  };
  center.addObserver(this, "LayerSelect", nullptr, layer);
  center.addObserver(this, "ContextSwitch", nullptr, layer);
  center.addObserver(this, "DocDied", nullptr, layer);
}

QuickPreView::~QuickPreView() { invalidate(); }

// The observers capture this view, so they have to be removed before it is destroyed; the
// destructor does so through this method.
void QuickPreView::invalidate() {
  stopTimer();
  NotificationCenter::defaultCenter().removeObserver(this);
}

void QuickPreView::stopTimer() {
  if (timer_) {
    timer_->stop();
    // deleteLater is needed because this can run inside the timer's own timeout, from delayTimer
    // or refreshTimer. Deleting the timer at once would destroy the sender while it is still
    // emitting.
    timer_->deleteLater();
  }
  timer_ = nullptr;
}

// Replaces the running timer, so at most one step is scheduled at a time. The timer repeats until
// it is stopped or replaced. With timers switched off, the old one is still stopped and the steps
// have to be called by hand.
void QuickPreView::startTimer(int ms, void (QuickPreView::*step)()) {
  stopTimer();
  if (!usesTimers_) return;
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this, step] { (this->*step)(); });
  timer_->start(ms);
}

// The first test that matches decides, so the order matters: isEngine_ has a meaning just when
// there is an entry, and computing_ just for an engine.
QuickPreView::State QuickPreView::state() const {
  if (!active_) return State::Off;
  if (!entry_) return State::Empty;
  if (image_.isNull()) return State::NoPreview;
  if (!isEngine_) return State::Module;
  if (computing_) return State::Computing;
  // Counts 1 and 2 are the blink; refreshTimer stops at 3, which reads as Done.
  return cycles_ > 0 && cycles_ <= 2 ? State::Blinking : State::Done;
}

void QuickPreView::setEntries(const ObjMgrEntryList& entries) {
  // Everything from the previous selection is cleared before the first early return, so each exit
  // leaves a consistent view, and a pending timer cannot show the old entry's result under the new
  // one.
  entry_.reset();
  processedImage_ = QImage();
  image_ = QImage();
  cycles_ = 0;
  computing_ = false;
  stopTimer();
  haloView_->setTitle(QString());
  active_ = OAMPrefs::sharedInstance()->showsPreview();
  auto finish = [this] {
    haloView_->update();
    update();
  };
  if (!active_) return finish();
  std::shared_ptr<EngineEntry> engine;
  std::shared_ptr<BundleEntry> module;
  // Several selected entries, none, or a single one of another kind leave both pointers null, and
  // the view stays in the Empty state.
  if (entries.size() == 1) {
    engine = std::dynamic_pointer_cast<EngineEntry>(entries.front());
    module = std::dynamic_pointer_cast<BundleEntry>(entries.front());
  }
  if (!engine && !module) return finish();
  entry_ = entries.front();
  isEngine_ = engine != nullptr;
  // The current layer has priority when the preferences ask for it. Without an idle document or a
  // layer the image stays null, and the entry's own preview icon is used below.
  if (OAMPrefs::sharedInstance()->useCurrentPreview())
    if (Context* context = idleContext())
      if (auto layer = context->toProcessLayer()) image_ = layer->iconWithSize(QSizeF(kPreviewSide, kPreviewSide));
  if (isEngine_) ActionManager::assignDataToEntry(engine.get());
  if (image_.isNull()) image_ = entry_->previewIcon();
  if (image_.isNull()) {
    haloView_->setTitle(text("NoPreview"));
    return finish();
  }
  image_ = scaledImage(image_, QSize(kPreviewSide, kPreviewSide));
  if (!isEngine_) {
    haloView_->setTitle(text("QPreview"));
    return finish();
  }
  // The run gets a copy, because dataWithCurrentSelection applies the window's choices and these
  // belong to the preview, not to the saved entry.
  auto data = engine->dataReference() ? engine->dataReference()->copy() : nullptr;
  if (owner_ && data) data = owner_->dataWithCurrentSelection(data);
  auto bitmap = OBitmap::bitmapFromImage<OBitmap>(image_);
  // A preview never runs an engine that writes files: only the kinds a
  // loaded module brought.
  if (!data || !bitmap || !IOManager::isAcceptableFromOutside(*data)) {
    haloView_->setTitle(text("NoPreview"));
    return finish();
  }
  document_->setEngineData(*data, bitmap);
  // Must be set for the run to finish, since delayTimer ignores its ticks while this is false.
  computing_ = true;
  startTimer(500, &QuickPreView::delayTimer);
  haloView_->setTitle(text("Busy"));
  finish();
}

void QuickPreView::delayTimer() {
  // With no result yet, the repeating timer simply asks again 500 ms later.
  if (!computing_ || !document_->result()) return;
  // An odd count makes shownImage return the result, so the blink opens with it.
  cycles_ = 1;
  processedImage_ = imageOfBitmap(*document_->result());
  computing_ = false;
  haloView_->setTitle(QString());
  haloView_->update();
  startTimer(750, &QuickPreView::refreshTimer);
  update();
}

void QuickPreView::refreshTimer() {
  // Starting from 1, the first tick gives 2 and shows the source; the second gives 3, shows the
  // result again and stops the timer. The blink thus lasts two ticks of 750 ms.
  ++cycles_;
  if (cycles_ > 2) stopTimer();
  update();
}

QImage QuickPreView::shownImage() const {
  if (!active_) {
    static const QImage off = ObjMgrEntry::resourceImage("PreviewDeactivated");
    return off;
  }
  if (image_.isNull()) return {};
  // Count 0 is even, so the source stays visible while the result is being computed.
  return (cycles_ % 2 == 1 && !processedImage_.isNull()) ? processedImage_ : image_;
}

QPoint QuickPreView::originForImage(const QImage& image) const {
  // The halo strip at the bottom is left out of the vertical centring. At the hinted size of 112 x
  // 104, an 80 x 80 image lands at (16, 2).
  return {(width() - image.width()) / 2, (height() - kHaloHeight - image.height()) / 2};
}

void QuickPreView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QImage shown = shownImage();
  if (!shown.isNull()) painter.drawImage(originForImage(shown), shown);
}

void QuickPreView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  haloView_->setGeometry(0, height() - kHaloHeight, width(), kHaloHeight);
  haloView_->setTitle(haloView_->title());  // rebuilt for the new width
}

QImage QuickPreView::scaledImage(const QImage& image, QSize size) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return image;
  // The 1.0 prevents enlarging, and the smaller ratio keeps the proportions: 160 x 40 into 80 x 80
  // gives 0.5, hence 80 x 20.
  const double factor = std::min({1.0, double(size.width()) / image.width(), double(size.height()) / image.height()});
  const int w = std::max(1, static_cast<int>(factor * image.width()));
  // A very flat image would round down to no rows: 1600 x 10 scales by 0.05 to a height of 0.5,
  // which is raised to 1.
  const int h = std::max(1, static_cast<int>(factor * image.height()));
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, and the drawing below blends with whatever is there.
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(0, 0, factor * image.width(), factor * image.height()), image);
  return out;
}

bool QuickPreView::acceptsImageFiles(const std::vector<std::string>& paths) const {
  if (!entry_) return false;
  const auto types = OBitmap::imageFileTypes();
  int images = 0;
  for (const auto& path : paths)
    if (std::find(types.begin(), types.end(), pathExtension(path)) != types.end()) ++images;
  // Files of other types are tolerated beside the image, but two images are refused because the
  // choice would be ambiguous.
  return images == 1;
}

bool QuickPreView::dropImageFile(const std::string& path) {
  if (!acceptsImageFiles({path})) return false;
  auto engine = std::dynamic_pointer_cast<EngineEntry>(entry_);
  // An entry open in an inspector keeps its data until the inspector closes.
  if (engine && engine->isInEdit()) return false;
  const QImage read = Interface::imageWithContentsOfFile(path);
  if (read.isNull()) return false;
  const QImage scaled = scaledImage(read, QSize(kPreviewSide, kPreviewSide));
  auto entry = entry_;
  if (auto module = std::dynamic_pointer_cast<BundleEntry>(entry)) {
    if (!module->bundleClassName()) return false;
    auto panel = ClassRegistry::shared().create<Interface>(*module->bundleClassName() + "Interface");
    if (!panel || !panel->setDefaultPreviewIcon(scaled)) return false;
  } else if (engine) {
    auto data = engine->data();
    auto panel = data ? ClassRegistry::shared().create<Interface>(data->interfaceClass().value_or("")) : nullptr;
    if (!panel || !panel->setDefaultPreviewIcon(scaled, *data)) return false;
    // The panel puts the icon into this data object, which is then set on the entry before the
    // flush. A failure above returns first, so neither call is made for a refused drop.
    engine->setData(data);
    ActionManager::flushDataFromEntry(engine.get());
  } else {
    return false;
  }
  // Runs the whole selection path again, so the new preview image is shown and, for an engine,
  // computed afresh.
  setEntries({entry});
  return true;
}

namespace {
std::vector<std::string> droppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  // URLs that are not local files are skipped and so do not count as images.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}
}  // namespace

// Qt sends move and drop events to a widget that accepted the enter, so both use the same test.
void QuickPreView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void QuickPreView::dragMoveEvent(QDragMoveEvent* event) {
  if (!acceptsImageFiles(droppedFiles(event->mimeData()))) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void QuickPreView::dropEvent(QDropEvent* event) {
  const auto files = droppedFiles(event->mimeData());
  std::vector<std::string> images;
  const auto types = OBitmap::imageFileTypes();
  for (const auto& file : files)
    if (std::find(types.begin(), types.end(), pathExtension(file)) != types.end()) images.push_back(file);
  // The drop can still fail after an accepted drag, for instance when the file cannot be read as
  // an image.
  if (images.size() != 1 || !dropImageFile(images.front())) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}
