// The scheduler panel: its rows, buttons and refresh, and the progressive
// redraw of running actions that the refresh drives.
#include "engine/jobs/Scheduler.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "document/documents/Document.h"
#include "document/documents/DocumentWindowController.h"
#include "document/documents/VirtDocument.h"
#include "document/layers/LayerEnvironment.h"
#include "engine/core/ActionEngine.h"
#include "engine/core/Engine.h"
#include "engine/jobs/SchedulerBrowser.h"
#include "engine/jobs/SchedulerCell.h"
#include "engine/jobs/ThreadState.h"
#include "platform/NotificationCenter.h"
#include "platform/WindowFrameAutosave.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The cast gives null when there is no application or only one without widgets, and the answer is
// then false.
bool onMainThreadOfWidgets() {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  return application && QThread::currentThread() == application->thread();
}

// A job row's stamp, from its string value.
std::optional<int> stampOf(const SchedulerCell& cell) {
  if (cell.tag() != SchedulerCell::kJobTag) return std::nullopt;
  const std::string& text = cell.stringValue();
  int stamp = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stamp);
  // The whole text must be the number: "42" gives 42, while "42x", an empty text or a value too
  // large for int gives nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return stamp;
}

// The format must take exactly one int; text beyond 31 characters is cut off.
std::string formatted(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

QPushButton* makeButton(const char* title, bool checkable, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(title), parent);
  button->setCheckable(checkable);
  button->setFocusPolicy(Qt::NoFocus);
  // Starts disabled, because nothing is selected or running yet; enableButtons and the row build
  // switch the buttons on.
  button->setEnabled(false);
  return button;
}

}  // namespace

void Scheduler::loadPanel() {
  // Makes repeated calls harmless, as showPanel calls this each time. Without widgets panel_ stays
  // null, which the other methods test before they use the panel.
  if (panel_ || !onMainThreadOfWidgets()) return;
  panel_ = new QWidget(nullptr, Qt::Tool);
  panel_->setWindowTitle(QStringLiteral("Scheduler"));
  // A utility window: shown without taking the keyboard from the document.
  panel_->setAttribute(Qt::WA_ShowWithoutActivating);
  // Named before it has children: the frame keeper must be its first child.
  setFrameAutosaveName(panel_, "SchedulerPanel");

  browser_ = new SchedulerBrowser(panel_);
  browser_->setDelegate(this);
  browser_->setAction([this] { pressed1(); });
  browser_->setDoubleAction([this] { pressed2(); });

  buttons_ = new QWidget(panel_);
  pauseButton_ = makeButton("Pause", true, buttons_);
  niceButton_ = makeButton("Background", true, buttons_);
  stopButton_ = makeButton("Stop", false, buttons_);
  suspendButton_ = makeButton("Suspend All", false, buttons_);
  stopAllButton_ = makeButton("Stop All", false, buttons_);
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* button : {pauseButton_, niceButton_, stopButton_}) row->addWidget(button);
  row->addStretch();
  for (QPushButton* button : {suspendButton_, stopAllButton_}) row->addWidget(button);
  QObject::connect(pauseButton_, &QPushButton::clicked, panel_, [this] { pause(); });
  QObject::connect(niceButton_, &QPushButton::clicked, panel_, [this] { nice(); });
  QObject::connect(stopButton_, &QPushButton::clicked, panel_, [this] { stop(); });
  QObject::connect(suspendButton_, &QPushButton::clicked, panel_, [this] { suspendAll(); });
  QObject::connect(stopAllButton_, &QPushButton::clicked, panel_, [this] { stopAll(); });

  auto* column = new QVBoxLayout(panel_);
  column->addWidget(browser_, 1);
  column->addWidget(buttons_);
  if (!panel_->testAttribute(Qt::WA_Resized)) panel_->resize(360, 220);  // no stored frame

  browser_->loadColumnZero();

  // The second panel: made hidden and centred; nothing shows it yet.
  iopanel_ = new QWidget(nullptr, Qt::Tool);
  iopanel_->setWindowTitle(QStringLiteral("Batch"));
  auto* abort = new QPushButton(QStringLiteral("Abort Batch"), iopanel_);
  QObject::connect(abort, &QPushButton::clicked, iopanel_, [this] { abortBatch(); });
  (new QVBoxLayout(iopanel_))->addWidget(abort);
  iopanel_->adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    iopanel_->move(screen->availableGeometry().center() - iopanel_->rect().center());
}

void Scheduler::restartRefresher() {
  if (refresher_) refresher_->stop();
  QCoreApplication* application = QCoreApplication::instance();
  // A QTimer fires through the event loop of the thread it lives in, so one is made only on the
  // application's thread.
  if (!application || QThread::currentThread() != application->thread()) return;
  refresher_ = std::make_unique<QTimer>();
  // The interval is held in seconds and QTimer takes milliseconds: 0.5 becomes 500.
  refresher_->setInterval(static_cast<int>(refreshInterval_ * 1000.0));
  QObject::connect(refresher_.get(), &QTimer::timeout, [this] { clockTick(); });
  refresher_->start();
}

void Scheduler::showPanel() {
  loadPanel();
  if (!panel_) return;
  panel_->show();
  panel_->raise();
}

bool Scheduler::isPanelOpen() const { return panel_ && panel_->isVisible(); }

void Scheduler::clockTick() {
  // canBeBusy_ is cleared by a row build that found no rows, so an idle panel is not rebuilt at
  // each tick until the flag is set again.
  if (!canBeBusy_ || !browser_) return;
  // Taken before the reload and restored after it, so a refresh does not move the list under the
  // user.
  const QRect visible = browser_->visibleRectOfColumn();
  browser_->reloadColumn(0);
  browser_->scrollRectToVisible(visible);
}

bool Scheduler::browserIsColumnValid(SchedulerBrowser&, int) { return false; }

// Rebuilds the list from a fresh snapshot of the pool: one row for each job, then one for each
// batch source that has documents. The same pass redraws the new lines of running actions, so
// progressive display advances only as often as the rows are rebuilt. What it finds also sets
// canBeBusy_ and the two buttons that act on all jobs.
void Scheduler::browserCreateRowsForColumn(SchedulerBrowser&, int, std::vector<SchedulerCell>& matrix) {
  Guard hold(lock_);
  scheduleState_.clear();
  scheduleState_ = threadPool_.listThreadStates();
  // With tag 0 the pool's own order stays. The sort is stable, so rows that compare equal keep
  // that order and do not swap places between refreshes.
  if (sortingTag_ != 0)
    std::stable_sort(scheduleState_.begin(), scheduleState_.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) < 0; });

  struct BatchSource {
    int tag;
    const char* title;
    size_t count;
  };
  // Each count takes in waiting and running documents: 3 waiting and 1 running give 4.
  const BatchSource sources[] = {
      {0, "DocFromHotFolder", hotFolders_.size() + runningHF_.size()},
      {1, "DocFromServer", serverDocs_.size() + runningSD_.size()},
      {SchedulerCell::kDocQueueTag, "DocFromDocQueue", queueDocs_.size() + runningQD_.size()},
  };
  // Must count just the sources that the second loop does not skip, as row++ runs through the
  // matrix unchecked. Two jobs and one source with documents make 3 cells, filled as 0 to 2.
  const size_t batchRows = size_t(std::count_if(std::begin(sources), std::end(sources), [](const auto& s) { return s.count > 0; }));
  matrix.assign(scheduleState_.size() + batchRows, SchedulerCell());

  bool anyRunning = false;
  size_t row = 0;
  for (const auto& state : scheduleState_) {
    SchedulerCell& cell = matrix[row++];
    cell.setTag(SchedulerCell::kJobTag);
    cell.setLeaf(true);
    cell.setThreadState(state);
    cell.setTitle(state->title);
    cell.setDocName(state->docName);
    // The stamp is the row's identity: stampOf parses this text to find the job again, so it must
    // remain a bare number.
    cell.setStringValue(formatted("%d", state->uniqueStamp));
    if (state->running) anyRunning = true;

    // The rows the action finished since the last redraw, once enough are new.
    if (!isProgressive_ || !state->isAction || !state->document) continue;
    auto* action = dynamic_cast<ActionEngine*>(state->engine);
    if (!action) continue;
    const int last = action->lastScanLine();
    const int current = state->scanLine;
    if (current - last > minScanLines_) {
      state->document->displayScanLinesFrom(last, current, state->layer.get());
      action->setLastScanLine(current);
    }
  }

  bool anyBatch = false;
  for (const BatchSource& source : sources) {
    if (source.count == 0) continue;
    anyBatch = true;
    SchedulerCell& cell = matrix[row++];
    const int count = static_cast<int>(source.count);
    cell.setTag(source.tag);
    cell.setLeaf(true);
    cell.setStringValue(formatted("%d ", count) + LayerEnvironment::current().localizedString(source.title));
    // The share of the queue already done: with a total of 10 and 4 left, (10 - 4) / 10 gives 0.6.
    // A total of 0 would divide by zero, so it shows 0.
    if (source.tag == SchedulerCell::kDocQueueTag)
      cell.setProgress(totalQueue_ > 0 ? double(totalQueue_ - count) / totalQueue_ : 0.0);
  }
  // Once the queue has drained the total starts again from 0, so finished documents do not count
  // towards the next batch's progress.
  if (queueDocs_.empty() && runningQD_.empty()) totalQueue_ = 0;

  canBeBusy_ = !matrix.empty();
  if (suspendButton_) suspendButton_->setEnabled(anyRunning);
  if (stopAllButton_) stopAllButton_->setEnabled(anyRunning || anyBatch);
  // Put off to the event loop because the matrix is still being filled here, while enableButtons
  // reads the selected cell. With panel_ as context, the call is dropped if the panel is destroyed
  // first.
  if (panel_) QTimer::singleShot(0, panel_, [this] { enableButtons(); });
}

// Finds the job in the snapshot of the last rebuild, which may be out of date. That is enough for
// flags and the stamp; code that follows the engine or document pointers asks the pool again.
std::shared_ptr<ThreadState> Scheduler::rowState(const SchedulerCell& cell) const {
  const std::optional<int> stamp = stampOf(cell);
  if (!stamp) return nullptr;
  for (const auto& state : scheduleState_)
    if (state->uniqueStamp == *stamp) return state;
  return nullptr;
}

std::shared_ptr<ThreadState> Scheduler::liveStateWithStamp(int stamp) const {
  // The snapshots of the last rebuild may name engines and documents that
  // have gone since; only the pool's current jobs are safe to reach.
  for (const auto& state : threadPool_.listThreadStates())
    if (state->uniqueStamp == stamp) return state;
  return nullptr;
}

void Scheduler::pressed1() { enableButtons(); }

// Brings forward the window of the selected job's document. It goes through the pool's current
// jobs, not rowState, because it follows the engine pointer. Batch rows have no stamp and do
// nothing, and neither does a job whose context is not a document window.
void Scheduler::pressed2() {
  const SchedulerCell* cell = browser_ ? browser_->selectedCell() : nullptr;
  const std::optional<int> stamp = cell ? stampOf(*cell) : std::nullopt;
  if (!stamp) return;
  for (const auto& state : threadPool_.listThreadStates()) {
    if (state->uniqueStamp != *stamp || !state->engine) continue;
    auto* view = dynamic_cast<DocumentWindowController*>(state->engine->context());
    if (QWidget* window = view ? view->window() : nullptr) {
      window->show();
      window->raise();
    }
  }
}

void Scheduler::enableButtons() {
  if (!browser_) return;
  const SchedulerCell* cell = browser_->selectedCell();
  // Also unchecks both toggles, so they do not go on showing the state of a job that is no longer
  // selected.
  auto disableAll = [this] {
    stopButton_->setEnabled(false);
    pauseButton_->setEnabled(false);
    pauseButton_->setChecked(false);
    niceButton_->setChecked(false);
    niceButton_->setEnabled(false);
  };
  if (!cell) {
    disableAll();
  } else if (cell->tag() == SchedulerCell::kJobTag) {
    if (const auto state = rowState(*cell)) {
      // A job that is not running can be stopped even if it is not abortable.
      stopButton_->setEnabled(state->abortable || !state->running);
      // Pause is unavailable while the job is nice, so the user has to switch Background off
      // first; the Background button has no such tie to the paused state.
      pauseButton_->setEnabled(state->pauseable && state->active && !state->nice);
      pauseButton_->setChecked(state->paused);
      niceButton_->setChecked(state->nice);
      niceButton_->setEnabled(state->active && state->pauseable);
    } else {
      disableAll();
    }
  } else if (cell->tag() == SchedulerCell::kDocQueueTag) {
    // The document queue can only be stopped as a whole, which stop() passes on by tag.
    stopButton_->setEnabled(true);
    pauseButton_->setEnabled(false);
    pauseButton_->setChecked(false);
    niceButton_->setChecked(false);
    niceButton_->setEnabled(false);
  }
  buttons_->update();
}

void Scheduler::nice() {
  const SchedulerCell* cell = browser_ ? browser_->selectedCell() : nullptr;
  const auto state = cell ? rowState(*cell) : nullptr;
  if (!state) return;
  // Asks for the opposite of what the snapshot shows, by stamp, so no engine pointer is followed.
  // The tick after it rebuilds the rows without waiting for the timer.
  threadPool_.setEngineWithUniqueStamp(state->uniqueStamp, !state->nice);
  clockTick();
}

void Scheduler::pause() {
  const SchedulerCell* cell = browser_ ? browser_->selectedCell() : nullptr;
  const auto state = cell ? rowState(*cell) : nullptr;
  if (!state) return;
  // The snapshot's flag decides, not the button's check mark, which Qt has already flipped by the
  // time the click arrives.
  if (state->paused)
    threadPool_.resumeEngineWithUniqueStamp(state->uniqueStamp);
  else
    threadPool_.pauseEngineWithUniqueStamp(state->uniqueStamp);
}

void Scheduler::stop() {
  Guard hold(lock_);
  const SchedulerCell* cell = browser_ ? browser_->selectedCell() : nullptr;
  if (!cell) return;
  if (cell->tag() != SchedulerCell::kJobTag) {
    stopSpecialWithTag(cell->tag());
    return;
  }
  const std::optional<int> stamp = stampOf(*cell);
  // Looks the job up among the current ones, since its document is used below and the last
  // snapshot may name one that has gone.
  const auto state = stamp ? liveStateWithStamp(*stamp) : nullptr;
  if (!state) return;  // the job has ended
  // Noted before the abort. Only a job that had not become active has its document announced from
  // here.
  const bool waiting = !state->active;
  // Held across the stop: losing its last job may release the document.
  std::shared_ptr<Document> document = state->document ? state->document->weak_from_this().lock() : nullptr;
  threadPool_.abortEngineWithUniqueStamp(*stamp);
  if (waiting && document) announceIdle(document.get());
}

void Scheduler::suspendAll() { threadPool_.suspendAllLocalEngines(); }

void Scheduler::stopAll() {
  Guard hold(lock_);
  // The documents whose waiting jobs go now, held until they are announced.
  std::vector<std::shared_ptr<Document>> waiting;
  for (const auto& state : threadPool_.listThreadStates()) {
    if (state->active || !state->document) continue;
    // A document with several waiting jobs is taken once, so it is announced once.
    if (auto document = state->document->weak_from_this().lock())
      if (std::find(waiting.begin(), waiting.end(), document) == waiting.end()) waiting.push_back(document);
  }
  // Runs after the documents are collected, because the waiting jobs go with it and could not be
  // listed afterwards.
  threadPool_.abortAllEngines();
  for (const auto& document : waiting) announceIdle(document.get());
  stopSpecialWithTag(SchedulerCell::kDocQueueTag);
}

// Stays silent while the document still has other work: if one of its two jobs is stopped and the
// other keeps it busy, no notification goes out.
void Scheduler::announceIdle(Document* document) {
  if (!isOwnerBusy(document))
    NotificationCenter::defaultCenter().postNotificationName("DocumentIdle", static_cast<const Document*>(document));
}
