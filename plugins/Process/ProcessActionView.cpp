#include "ProcessActionView.h"

#include "ProcessGraphCheck.h"
#include "ProcessIndexAccess.h"
#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionInspector.h"
#include "actionmanager/ActionReferenceSource.h"
#include "app/documents/DocMgr.h"
#include "engine/core/ActionData.h"
#include "kit/MouseDragged.h"
#include "platform/NotificationCenter.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace process;

namespace {

// A key of "Mapping" that names a cell: exactly the decimal text of a cell tag.
bool cellTagOfKey(const std::string& key, int* tag) {
  if (key.empty() || key.size() > 9 || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int value = std::atoi(key.c_str());
  if (std::to_string(value) != key || !isCellTag(value)) return false;
  *tag = value;
  return true;
}

// The one action text a drag carries; nothing for any other drag.
std::optional<std::string> singleActionText(const QMimeData* data) {
  if (!data || !data->hasFormat(kActionType)) return std::nullopt;
  const auto items = EntryMimeData::decodeArray(data->data(kActionType));
  if (!items || items->size() != 1) return std::nullopt;
  return items->front();
}

}  // namespace

ProcessActionView::ProcessActionView(QSize frame, QWidget* parent) : QWidget(parent) {
  ActionEntry::initialize();
  setAcceptDrops(true);
  setFixedSize(frame);
  graph_.inputs = PlistValue(PlistValue::Dictionary());
  retile();
  orgRef_ = kNoCell;
  // A step edited in its inspector shows its new name and icon.
  NotificationCenter::defaultCenter().addObserver(this, "ActionEdited", nullptr, [this](const Notification&) { update(); });
}

ProcessActionView::~ProcessActionView() { NotificationCenter::defaultCenter().removeObserver(this); }

std::vector<std::string> ProcessActionView::types() { return {kActionType}; }

// --- layout ---

void ProcessActionView::retile() {
  const float w = float(width()), h = float(height());
  destination_ = {{0, 0 + 3}, {w, kStripHeight - 6}};
  source_ = {{0, h - kStripHeight + 3}, {w, kStripHeight - 6}};
  const float cellsHeight = h - 2 * kStripHeight;
  nCols_ = std::max(0, int(w / kCellWidth));
  nRows_ = std::max(0, int(cellsHeight / kCellHeight));
  grid_.size = {float(kCellWidth * nCols_), float(kCellHeight * nRows_)};
  grid_.origin = {(w - grid_.size.width) / 2, (h - grid_.size.height) / 2};
  update();
}

void ProcessActionView::setNumRows(int rows, int columns) {
  if (rows <= 0) rows = kDefaultRows;
  if (columns <= 0) columns = kDefaultColumns;
  rows = std::min(rows, kMaxRows);
  columns = std::min(columns, kMaxColumns);
  setFixedSize(width() + kCellWidth * (columns - nCols_), height() + kCellHeight * (rows - nRows_));
  retile();
  if (QWidget* parent = parentWidget()) parent->update();
}

void ProcessActionView::getNumRows(int* rows, int* columns, NSSize* box) const {
  if (rows) *rows = nRows_;
  if (columns) *columns = nCols_;
  if (box) *box = {float(kCellWidth), float(kCellHeight)};
}

void ProcessActionView::resizeBy(int n, int direction) {
  const bool columns = direction & 1;
  // The last row or column stays: a grid of none would be the default grid.
  if ((columns ? nCols_ : nRows_) + n < 1) return;
  setUpdatesEnabled(false);
  setNumRows(columns ? nRows_ : nRows_ + n, columns ? nCols_ + n : nCols_);
  // The far side shrinks with the steps on it; the near side moves them.
  if (direction & 2)
    offsetCoordinatesBy(columns ? n : 0, columns ? 0 : n);
  else
    offsetCoordinatesBy(0, 0);
  setUpdatesEnabled(true);
  update();
}

void ProcessActionView::offsetCoordinatesBy(int columns, int rows) {
  // Where a tag goes; kNoCell when it leaves the grid. The strips and no
  // input stay what they are.
  auto moved = [&](int tag) -> int {
    if (tag < 0) return tag;
    const int column = columnOfTag(tag) + columns, row = rowOfTag(tag) + rows;
    if (column < 0 || row < 0 || column >= nCols_ || row >= nRows_) return kNoCell;
    return tagForRowColumn(row, column);
  };
  Graph next;
  next.inputs = PlistValue(PlistValue::Dictionary());
  for (const auto& [tag, entry] : graph_.steps)
    if (const int to = moved(tag); to != kNoCell) next.steps[to] = entry;
  for (const auto& [tag, entry] : graph_.steps) {
    const int to = moved(tag);
    if (to == kNoCell) continue;
    for (bool primary : {true, false}) {
      const int input = sourceIndexForActionIndex(graph_.inputs, tag, primary);
      if (input == kNoCell) continue;
      // An input from a step that left the grid is gone with it.
      const int from = moved(input);
      if (from == kSourceTag || next.steps.count(from)) setSourceIndex(next.inputs, from, to, primary);
    }
  }
  next.finalAction = moved(graph_.finalAction);
  if (next.finalAction >= 0 && !next.steps.count(next.finalAction)) next.finalAction = kNoCell;
  graph_ = std::move(next);
  update();
}

void ProcessActionView::setActions(const PlistValue& mapping) {
  Graph next;
  next.inputs = PlistValue(PlistValue::Dictionary());
  next.finalAction = graph_.finalAction;
  if (mapping.isDictionary())
    for (const auto& [key, value] : mapping.asDictionary()) {
      int tag = 0;
      // Entries stored under the strips' numbers were never drawn nor run.
      if (!cellTagOfKey(key, &tag)) continue;
      auto data = ActionData::engineDataFromDescription(value.isDictionary() ? PropertyList::toText(value) : "");
      // The older form's inputs move into the input dictionaries below.
      data->removeObjectForKey(mainSourceKey);
      data->removeObjectForKey(secondarySourceKey);
      auto entry = std::make_shared<ActionEntry>();
      entry->ObjMgrEntry::setName(data->title().value_or(""));
      entry->setData(data);
      next.steps[tag] = entry;
    }
  // Inputs that name no step count as no input, so they are left out.
  for (const auto& [tag, entry] : next.steps)
    for (bool primary : {true, false}) {
      const int input = sourceIndexForActionIndex(mapping, tag, primary);
      if (input == kSourceTag || (input != tag && next.steps.count(input))) setSourceIndex(next.inputs, input, tag, primary);
    }
  graph_ = std::move(next);
  update();
}

PlistValue ProcessActionView::mappingOf(const Graph& graph) {
  PlistValue mapping(PlistValue::Dictionary{});
  for (const auto& [tag, entry] : graph.steps) {
    const auto& data = entry->dataReference();
    mapping.setObjectForKey(std::to_string(tag), data ? data->dictionary() : PlistValue(PlistValue::Dictionary()));
  }
  for (const std::string* key : {&primaryInputsKey, &secondaryInputsKey}) {
    const PlistValue inputs = graph.inputs.objectForKey(*key);
    mapping.setObjectForKey(*key, inputs.isDictionary() ? inputs : PlistValue(PlistValue::Dictionary()));
  }
  return mapping;
}

PlistValue ProcessActionView::actions() const { return mappingOf(graph_); }

// --- useful steps ---

int ProcessActionView::inputOf(const Graph& graph, int tag, bool primary) {
  const int input = tag == kResultTag ? graph.finalAction : sourceIndexForActionIndex(graph.inputs, tag, primary);
  if (input == kSourceTag) return kSourceTag;
  return graph.steps.count(input) ? input : kNoCell;
}

bool ProcessActionView::usefulActions(const Graph& graph, std::set<int>& useful, std::set<int>& visiting,
                                      std::map<int, bool>& known, int tag) {
  if (tag == kSourceTag) return true;
  if (tag == kNoCell) return false;
  if (visiting.count(tag)) {
    useful.erase(tag);
    return false;
  }
  // Only inputs from higher rows are followed, so a step's answer is the
  // same on every path to it: each step is worked out once, however many
  // steps read it.
  if (const auto found = known.find(tag); found != known.end()) return found->second;
  visiting.insert(tag);
  bool answer = false;
  const int p = inputOf(graph, tag, true);
  if (p == kNoCell)
    answer = true;  // reads the source
  else if (p == kSourceTag || rowOfTag(p) > rowOfTag(tag))
    answer = usefulActions(graph, useful, visiting, known, p);
  const int s = inputOf(graph, tag, false);
  if (s != kNoCell && (s == kSourceTag || rowOfTag(s) > rowOfTag(tag)))
    answer = usefulActions(graph, useful, visiting, known, s) || answer;
  visiting.erase(tag);
  known[tag] = answer;
  if (answer) useful.insert(tag);
  return answer;
}

std::vector<std::string> ProcessActionView::usefulOf(const Graph& graph) {
  std::set<int> useful, visiting;
  std::map<int, bool> known;
  // A final tag whose cell holds no step leads nowhere.
  if (graph.steps.count(graph.finalAction)) usefulActions(graph, useful, visiting, known, graph.finalAction);
  std::vector<std::string> tags;
  for (int tag : useful) tags.push_back(std::to_string(tag));
  return tags;
}

std::vector<std::string> ProcessActionView::usefulActionNumbers() const { return usefulOf(graph_); }

// --- hit testing ---

int ProcessActionView::tagForRow(int row, int column) const {
  row = std::clamp(row, 0, std::max(0, nRows_ - 1));
  column = std::clamp(column, 0, std::max(0, nCols_ - 1));
  return tagForRowColumn(row, column);
}

void ProcessActionView::getRow(int* row, int* column, int tag) {
  if (row) *row = rowOfTag(tag);
  if (column) *column = columnOfTag(tag);
}

namespace {
bool inside(const NSRect& r, NSPoint p) {
  return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y && p.y < r.origin.y + r.size.height;
}
}  // namespace

int ProcessActionView::tagForPoint(NSPoint point) const {
  if (inside(source_, point)) return kSourceTag;
  if (inside(destination_, point)) return kResultTag;
  // Truncated toward zero, then clamped to the grid.
  const int row = int((point.y - grid_.origin.y) / kCellHeight);
  const int column = int((point.x - grid_.origin.x) / kCellWidth);
  return tagForRow(row, column);
}

NSRect ProcessActionView::boxForTag(int tag) const {
  if (tag == kSourceTag) return source_;
  if (tag == kResultTag) return destination_;
  return {{grid_.origin.x + float(kCellWidth * columnOfTag(tag)), grid_.origin.y + float(kCellHeight * rowOfTag(tag))},
          {float(kCellWidth), float(kCellHeight)}};
}

int ProcessActionView::sourceForBox(int tag, bool primary) const { return inputOf(graph_, tag, primary); }

bool ProcessActionView::holdsStep(int tag) const { return graph_.steps.count(tag) != 0; }

NSPoint ProcessActionView::viewPoint(QPointF widget) const {
  return {float(widget.x()), float(height() - widget.y())};
}

QPointF ProcessActionView::widgetPoint(NSPoint point) const { return {point.x, height() - point.y}; }

// --- editing ---

bool ProcessActionView::commit(Graph graph) {
  auto check = [](const Graph& g) {
    ActionData data;
    data.setObject(mappingOf(g), mappingKey);
    data.setObject(PlistValue(std::to_string(g.finalAction)), finalActionKey);
    PlistValue useful(PlistValue::Array{});
    for (const auto& tag : usefulOf(g)) useful.addObject(tag);
    data.setObject(useful, usefulActionsKey);
    // Only the shape: a step whose module is not loaded is the run's business.
    return checkGraphShape(data) != GraphFault::none;
  };
  // A graph that came in broken may still be mended step by step.
  if (check(graph) && !check(graph_)) {
    DocMgr::beep();
    return false;
  }
  graph_ = std::move(graph);
  update();
  return true;
}

bool ProcessActionView::makeConnectionFrom(int from, int to, bool primary) {
  Graph next = graph_;
  if (to == kResultTag) {
    // The source cannot be the result directly.
    if (from == kSourceTag) return false;
    next.finalAction = from;
  } else {
    setSourceIndex(next.inputs, from, to, primary);
  }
  return commit(std::move(next));
}

void ProcessActionView::clearSourcesForTag(int tag) {
  Graph next = graph_;
  for (bool primary : {true, false}) clearSourceIndex(next.inputs, tag, primary);
  commit(std::move(next));
}

void ProcessActionView::replaceReferences(Graph& graph, int oldTag, int newTag) {
  if (oldTag == kNoCell || oldTag == newTag) return;
  PlistValue inputs(PlistValue::Dictionary{});
  for (bool primary : {true, false}) {
    const PlistValue kind = graph.inputs.objectForKey(primary ? primaryInputsKey : secondaryInputsKey);
    if (!kind.isDictionary()) continue;
    for (const auto& [key, value] : kind.asDictionary()) {
      int step = 0;
      if (!cellTagOfKey(key, &step)) continue;
      int input = sourceIndexForActionIndex(graph.inputs, step, primary);
      if (input == oldTag) input = newTag;
      // The inputs of the old cell go with its step.
      if (step == oldTag) step = newTag;
      if (step == kNoCell || input == kNoCell) continue;
      setSourceIndex(inputs, input, step, primary);
    }
  }
  graph.inputs = std::move(inputs);
  if (graph.finalAction == oldTag) graph.finalAction = newTag;
}

void ProcessActionView::replaceReferencesTo(int oldTag, int newTag) {
  replaceReferences(graph_, oldTag, newTag);
  update();
}

// --- gestures ---

void ProcessActionView::mousePressEvent(QMouseEvent* event) { pressAt(event, false); }

void ProcessActionView::mouseDoubleClickEvent(QMouseEvent* event) { pressAt(event, true); }

void ProcessActionView::pressAt(QMouseEvent* event, bool doubleClick) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  const int tag = tagForPoint(viewPoint(at));
  if (event->modifiers() & Qt::ControlModifier) {
    if (tag != kSourceTag && !holdsStep(tag)) return;
    connecting_ = {true, tag, kNoCell, true, false};
    return;
  }
  if (!holdsStep(tag)) return;
  if (event->modifiers() & Qt::ShiftModifier) {
    clearSourcesForTag(tag);
    return;
  }
  if (waitForMouseDrag(this, *event)) {
    dragStepAway(tag, at);
  } else if (doubleClick) {
    ActionInspector::inspectEngine(graph_.steps[tag], EngineInspector::kEditorEntry);
  }
}

void ProcessActionView::trackConnection(QPointF widget) {
  const NSPoint p = viewPoint(widget);
  const int to = tagForPoint(p);
  const NSRect box = boxForTag(to);
  const bool primary = p.y > box.origin.y + box.size.height / 2;
  if (connecting_.drawn && to == connecting_.to && primary == connecting_.primary) return;
  connecting_.to = to;
  connecting_.primary = primary;
  connecting_.drawn = true;
  update();
}

void ProcessActionView::mouseMoveEvent(QMouseEvent* event) {
  if (connecting_.active && (event->buttons() & Qt::LeftButton)) trackConnection(event->position());
}

void ProcessActionView::mouseReleaseEvent(QMouseEvent* event) {
  if (!connecting_.active || event->button() != Qt::LeftButton) return;
  trackConnection(event->position());
  const Connecting done = connecting_;
  connecting_ = {};
  if (done.to != done.from && (holdsStep(done.to) || done.to == kResultTag))
    makeConnectionFrom(done.from, done.to, done.primary);
  update();
}

void ProcessActionView::dragStepAway(int tag, QPointF press) {
  const auto entry = graph_.steps[tag];
  const auto& data = entry->dataReference();
  auto* mime = new QMimeData;
  mime->setData(kActionType, EntryMimeData::encodeArray({data ? data->stringForEngineData() : std::string("{}")}));
  graph_.steps.erase(tag);
  orgRef_ = tag;
  iAccepted_ = false;
  const QImage icon = iconForEntry(*entry);
  const NSPoint origin = compositeOriginForBoxNumber(tag, icon.size());
  const QPointF topLeft = widgetPoint({origin.x, origin.y + float(icon.height())});
  repaint();
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  if (!icon.isNull()) {
    drag->setPixmap(QPixmap::fromImage(icon));
    drag->setHotSpot((press - topLeft).toPoint());
  }
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  draggingAway_ = true;
  if (dragRunner_)
    dragRunner_(*drag, offered);
  else
    drag->exec(offered, Qt::MoveAction);
  draggingAway_ = false;
  drag->deleteLater();
  // Dropped anywhere but here: the step is gone, and so are the inputs
  // and the final role that named it.
  if (!iAccepted_) replaceReferences(graph_, orgRef_, kNoCell);
  orgRef_ = kNoCell;
  update();
}

// --- drag and drop ---

bool ProcessActionView::canDropAt(int tag) const {
  // Nothing is dropped on the strips or on another step.
  return valid_ && tag >= 0 && !holdsStep(tag);
}

void ProcessActionView::updateBox(int tag) {
  if (tag == kNoCell) return;
  const NSRect box = boxForTag(tag);
  update(QRectF(widgetPoint({box.origin.x, box.origin.y + box.size.height}), QSizeF(box.size.width, box.size.height))
             .toAlignedRect()
             .adjusted(-1, -1, 1, 1));
}

namespace {
Qt::DropAction operationFor(const QDropEvent& event, bool ownStep) {
  // A step moved inside the view takes the generic operation, anything else is copied.
  if (ownStep && (event.possibleActions() & Qt::MoveAction)) return Qt::MoveAction;
  if (event.possibleActions() & Qt::CopyAction) return Qt::CopyAction;
  return event.proposedAction();
}
}  // namespace

void ProcessActionView::dragEnterEvent(QDragEnterEvent* event) {
  valid_ = false;
  currDrag_ = kNoCell;
  dragRef_.reset();
  // Only one drag runs at a time: while a step of this view is dragged,
  // what comes in is that step.
  if (!draggingAway_) orgRef_ = kNoCell;
  const auto text = singleActionText(event->mimeData());
  if (text)
    if (auto entry = std::dynamic_pointer_cast<ActionEntry>(EngineEntry::entryWithDescriptionString(*text, true))) {
      valid_ = true;
      dragRef_ = entry;
    }
  if (!valid_) return event->ignore();
  // Taken in even over a cell that refuses it, so that the moves follow;
  // each move says whether it may drop where it is.
  dragMoveEvent(event);
  if (!event->isAccepted()) {
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
  }
}

void ProcessActionView::dragMoveEvent(QDragMoveEvent* event) {
  if (!valid_) return event->ignore();
  const int tag = tagForPoint(viewPoint(event->position()));
  if (tag != currDrag_) {
    updateBox(currDrag_);
    updateBox(tag);
    currDrag_ = tag;
  }
  if (!canDropAt(currDrag_)) {
    event->setDropAction(Qt::IgnoreAction);
    return event->ignore();
  }
  event->setDropAction(operationFor(*event, draggingAway_));
  event->accept();
}

void ProcessActionView::dragLeaveEvent(QDragLeaveEvent* event) {
  currDrag_ = kNoCell;
  dragRef_.reset();
  valid_ = false;
  update();
  event->accept();
}

void ProcessActionView::dropEvent(QDropEvent* event) {
  const int tag = tagForPoint(viewPoint(event->position()));
  if (!canDropAt(tag) || !dragRef_) {
    currDrag_ = kNoCell;
    dragRef_.reset();
    update();
    return event->ignore();
  }
  Graph next = graph_;
  next.steps[tag] = dragRef_;
  // A step moved from one cell to another keeps its inputs and its role.
  replaceReferences(next, orgRef_, tag);
  dragRef_.reset();
  currDrag_ = kNoCell;
  valid_ = false;
  if (!commit(std::move(next))) return event->ignore();
  iAccepted_ = true;
  // concludeDragOperation
  orgRef_ = kNoCell;
  update();
  event->setDropAction(operationFor(*event, draggingAway_));
  event->accept();
}
