/*
 * Shows a document's undo history as a list in which each row's tag is the level that a click goes
 * to. Notifications and activation lead to update, which picks the view, refills the rows and
 * selects the current level. A click runs the other way: pressed1 reads the selected tag and steps
 * the document's history until its level matches. Both share main_, which is not owned, so a click
 * looks it up among the open views before using it.
 */
#include "ui/inspectors/UndoInspector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "document/documents/Document.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/HVTools.h"
#include "platform/NotificationCenter.h"
#include "raster/UndoHistory.h"
#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/inspectors/UndoMatrix.h"
#include "ui/window/DocView.h"

namespace {

}  // namespace

UndoInspector& UndoInspector::sharedInstance() {
  static UndoInspector* shared = new UndoInspector;  // lives as long as the process
  return *shared;
}

UndoInspector::UndoInspector() {
  insBox_ = new QWidget;
  insBox_->setObjectName(QStringLiteral("UndoInspector"));
  insBox_->resize(260, 420);
  auto* title = new QLabel(localizedUiText("UndoInsp"), insBox_);
  title->setAlignment(Qt::AlignCenter);
  matrix_ = new UndoMatrix(insBox_);
  auto* sumTitle = new QLabel(localizedUiText("UndoTotal"), insBox_);
  sumSum_ = new QLabel(insBox_);
  sumSum_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(sumTitle);
  totalRow->addWidget(sumSum_, 1);
  auto* layout = new QVBoxLayout(insBox_);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(title);
  layout->addWidget(matrix_, 1);
  layout->addLayout(totalRow);
  // itemClicked comes from the user's clicks only, so the selection made by update does not come
  // back here as an undo.
  connect(matrix_, &QListWidget::itemClicked, this, [this] { pressed1(); });
  update(nullptr);
}

void UndoInspector::registerWithInspector(InspectorSynchronizer* inspector) {
  inspector->addInspector(insBox_, localizedUiText("UndoInsp"), this);
}

void UndoInspector::activate() {
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {"ContextSwitch", "FullInspectorUpdate", "DidChange", "LayerSelect"})
    center.addObserver(this, name, nullptr, [this](const Notification& n) { update(&n); });
  main_ = NestInspector::activeView();
  update(nullptr);
}

void UndoInspector::deactivate() { NotificationCenter::defaultCenter().removeObserver(this); }

// Compares pointers without dereferencing main_, because the view may have been closed since the
// last update. Gives null in that case.
DocView* UndoInspector::liveMain() const {
  const auto& views = DocView::views();
  return std::find(views.begin(), views.end(), main_) != views.end() ? main_ : nullptr;
}

void UndoInspector::update(const Notification* notification) {
  DocView* context = notification ? viewNamedBy(notification->object) : nullptr;
  main_ = context ? context : NestInspector::activeView();
  Document* doc = main_ ? main_->document() : nullptr;
  const UndoHistory* history = doc ? &doc->undoHistory() : nullptr;
  const int n = history ? static_cast<int>(history->undoLevels().size()) : 0;
  int64_t total = 0;
  matrix_->setUpdatesEnabled(false);
  // One row more than there are levels, for the bottom row. Without a document that row alone
  // remains, unselected.
  matrix_->renewRows(n + 1);
  for (int i = 0; i < n; ++i) {
    // Levels are stored oldest first and shown newest first. With n = 3, row 0 shows entry 2 with
    // tag 3, row 2 shows entry 0 with tag 1, and the bottom row 3 has tag 0.
    const auto& entry = history->undoLevels()[static_cast<size_t>(n - 1 - i)];
    const int64_t size = std::max<int64_t>(0, entry->size());
    total += size;
    // The row's size is an int, so a larger one is capped here; the total keeps the full 64-bit
    // value until it is formatted.
    matrix_->setRow(i, QString::fromStdString(entry->title()), static_cast<int>(std::min<int64_t>(size, INT32_MAX)),
                    n - i);
  }
  matrix_->setRow(n, localizedUiText("LowestUndo"), -1, 0);
  sumSum_->setText(QString::fromStdString(formattedBytesSize(static_cast<uint32_t>(std::min<int64_t>(total, UINT32_MAX)))));
  matrix_->selectTag(history ? history->currentLevel() : -1);
  matrix_->setUpdatesEnabled(true);
}

void UndoInspector::pressed1() {
  DocView* context = liveMain();
  Document* doc = context ? context->document() : nullptr;
  if (!doc) return;  // no document to act on
  const int t = matrix_->selectedTag();
  if (t >= 0) {
    doc->notifyMayChange();
    int l = doc->undoHistory().currentLevel();
    const bool moved = t != l;
    // Only one of the two loops runs. From level 5, a click on tag 3 undoes twice; from level 1 it
    // redoes twice.
    for (; t < l; --l) doc->quietUndo();
    for (; l < t; ++l) doc->quietRedo();
    if (moved) doc->recache();
  }
  doc->afterUndo();
}
