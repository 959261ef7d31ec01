// IOManager: while Ghostscript renders in a worker thread, the main thread
// keeps the interface alive in a local event loop, the open queue's panel
// shows what is rendered with its Abort button, and only the panel takes
// input, so nothing else starts meanwhile.
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "app/io/IOCell.h"
#include "app/io/IOManager.h"
#include "document/layers/LayerEnvironment.h"

namespace {

constexpr int kPollMs = 20;

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// Drops the user's input to every window but the panel, for its lifetime.
class InputOnlyTo : public QObject {
 public:
  explicit InputOnlyTo(QWidget* panel) : panel_(panel) { qApp->installEventFilter(this); }
  ~InputOnlyTo() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!event->spontaneous() || !isUserInput(event->type())) return false;
    if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window() != panel_;
    if (auto* window = qobject_cast<QWindow*>(watched)) return window != panel_->windowHandle();
    return false;
  }

 private:
  QWidget* panel_;
};

}  // namespace

void IOManager::waitForRendering(const std::function<bool()>& ended, const std::function<void()>& stop) {
  // In the open queue's run the panel lists the file being opened already;
  // outside it, the panel comes up for this render alone.
  const bool ownPanel = !running_;
  ++renderWaits_;
  IOCell* cell = nullptr;
  if (ownPanel) {
    aborted_ = false;
    cell = new IOCell(matrix_);
    cell->setName(LayerEnvironment::current().localizedString("RenderPostScript"));
    cell->setFixedHeight(cell->sizeHint().height());
    matrixLayout_->insertWidget(0, cell);
  }
  panel_->show();
  panel_->raise();
  {
    const InputOnlyTo onlyThePanel(panel_);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (ended())
        loop.quit();
      else if (aborted_)
        stop();
    });
    poll.start();
    if (!ended()) loop.exec();
  }
  // The loop also ends when the application quits: the run ends with it.
  if (!ended()) stop();
  delete cell;
  --renderWaits_;
  if (ownPanel) {
    if (!running_) panel_->hide();
    aborted_ = false;
  }
  if (renderWaits_ == 0 && turnWaiting_) {
    turnWaiting_ = false;
    if (!openNames_.empty()) callDelayedOpen();
  }
}
