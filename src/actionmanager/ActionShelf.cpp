/*
 * Draws and runs a grid of numbered boxes, each holding references to one or more entries of the
 * owner's tree. The table maps a box number to its entries and never keeps an empty list; the
 * icons are a cache beside it, rebuilt from the owner. Both leave boxes outside the visible grid
 * untouched, only undrawn. A press selects a box's entries in the window or drags them out. For a
 * drop, draggingMask decides the action from the box under the pointer, and performDrop asks it
 * again before filling the box or copying or moving into its folder.
 */
#include "actionmanager/ActionShelf.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "actionmanager/ActionEntry.h"
#include "actionmanager/ActionInspector.h"
#include "actionmanager/ActionManager.h"
#include "actionmanager/ActionTree.h"
#include "actionmanager/ObjMgrDirectory.h"
#include "app/shell/Orvella3.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/MouseDragged.h"
#include "platform/NotificationCenter.h"

namespace {

QString text(const std::string& key) {
  return QString::fromStdString(LayerEnvironment::current().localizedString(key));
}

QFont titleFont() {
  static const QFont font = Orvella3::baseFontOfSize(9.0f);
  return font;
}

QString countText(size_t count) { return QString("%1 %2").arg(count).arg(text("Entries")); }

}  // namespace

// As many whole boxes as fit, then stretched to leave no gap: a width of 2.5 boxes gives 2
// columns, each 1.25 times kBoxWidth. When not even one box fits in either direction the grid is
// empty, so callers test rows for 0 before they divide by it.
ActionShelf::Grid ActionShelf::gridFor(QSizeF size) {
  Grid grid;
  grid.columns = static_cast<int>(size.width() / kBoxWidth);
  grid.rows = static_cast<int>(size.height() / kBoxHeight);
  if (grid.columns <= 0 || grid.rows <= 0) return {};
  grid.boxWidth = size.width() / grid.columns;
  grid.boxHeight = size.height() / grid.rows;
  return grid;
}

// The point is measured from the bottom left, and boxes count up each column before the next
// begins. With 3 rows, column 2 and row 1 give box 2 * 3 + 1 = 7.
int ActionShelf::boxForPoint(QPointF point, QSizeF size) {
  const Grid grid = gridFor(size);
  // Negative points are refused before the division because the cast truncates toward zero, which
  // would put a point just outside the edge in column or row 0.
  if (grid.rows == 0 || point.x() < 0 || point.y() < 0) return -1;
  const int column = static_cast<int>(point.x() / grid.boxWidth);
  const int row = static_cast<int>(point.y() / grid.boxHeight);
  if (column >= grid.columns || row >= grid.rows) return -1;
  return column * grid.rows + row;
}

// Rounds to the nearest whole number of boxes: a width of 2.4 boxes becomes 2, one of 2.5 becomes
// 3.
double ActionShelf::tiledWidth(double width) { return std::trunc(width / kBoxWidth + 0.5) * kBoxWidth; }

ActionShelf::ActionShelf(QWidget* parent) : QFrame(parent) {
  setAcceptDrops(true);
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(this, "AMTreeModified", nullptr, [this](const Notification&) {
    reloadIcons();
    update();
  });
  // The casts need the exact types the sender stored, a plain ObjMgrEntryList and a non-const
  // ActionManager*; with any other type the notification is ignored.
  center.addObserver(this, "DeleteAction", nullptr, [this](const Notification& note) {
    const auto entries = note.userInfo.find("Entries");
    const auto manager = note.userInfo.find("ActionMgrID");
    if (entries == note.userInfo.end() || manager == note.userInfo.end()) return;
    const auto* list = std::any_cast<ObjMgrEntryList>(&entries->second);
    const auto* sender = std::any_cast<ActionManager*>(&manager->second);
    if (list && sender) enginesRemoved(*list, *sender);
  });
}

// The observers captured this object, so they must be gone before it is.
ActionShelf::~ActionShelf() { NotificationCenter::defaultCenter().removeObserver(this); }

int ActionShelf::visibleRows() const { return gridFor(size()).rows; }
int ActionShelf::visibleColumns() const { return gridFor(size()).columns; }

// The inverse of boxForPoint, in the widget's top-down coordinates.
QRectF ActionShelf::boxRect(int box) const {
  const Grid grid = gridFor(size());
  if (grid.rows == 0 || box < 0) return {};
  const int column = box / grid.rows, row = box % grid.rows;
  // Row 0 at the bottom.
  return {grid.boxWidth * column, height() - grid.boxHeight * (row + 1), grid.boxWidth, grid.boxHeight};
}

// Qt measures y from the top, the box numbering from the bottom, hence the flip.
int ActionShelf::boxAt(QPointF point) const { return boxForPoint({point.x(), height() - point.y()}, size()); }

std::shared_ptr<ObjMgrEntry> ActionShelf::absoluteRoot() const {
  return owner_ ? owner_->entryNamed("/") : nullptr;
}

// Stores box numbers, not positions. As numbers run by column, the same number shows elsewhere
// when the row count differs: box 7 is column 2, row 1 with 3 rows, but column 3, row 1 with 2.
PlistValue ActionShelf::representation() const {
  PlistValue info(PlistValue::Dictionary{});
  for (const auto& [box, entries] : table_) {
    PlistValue paths(PlistValue::Array{});
    for (const auto& entry : entries) paths.addObject(entry->fullPath());
    info.setObjectForKey(std::to_string(box), paths);
  }
  return info;
}

// Replaces the whole shelf. Paths the owner's tree doesn't know are dropped, and a box left with
// none is not stored, which keeps the rule that a stored list has a first entry.
void ActionShelf::loadRepresentation(const PlistValue& info) {
  table_.clear();
  icons_.clear();
  if (owner_ && info.isDictionary()) {
    for (const auto& [key, value] : info.asDictionary()) {
      const int box = std::atoi(key.c_str());
      if (box < 0 || !value.isArray()) continue;
      ObjMgrEntryList entries;
      for (const auto& path : value.asArray())
        if (path.isString())
          if (auto entry = owner_->entryNamed(path.asString())) entries.push_back(entry);
      if (!entries.empty()) table_[box] = entries;
    }
  }
  consistencyCheck();
  update();
}

// Each box keeps the entries that share the first one's root(). The loop runs from the end down to
// index 1, so an erase never shifts an entry still to be checked and the first always stays; 3
// entries are checked as 2, 1.
void ActionShelf::consistencyCheck() {
  for (auto& [box, entries] : table_) {
    const auto parent = entries.front()->root();
    for (size_t i = entries.size(); i-- > 1;)
      if (entries[i]->root() != parent) entries.erase(entries.begin() + static_cast<long>(i));
  }
  reloadIcons();
}

void ActionShelf::reloadIcons() {
  icons_.clear();
  if (!owner_) return;
  for (const auto& [box, entries] : table_) icons_[box] = owner_->imageForEntries(entries);
}

bool ActionShelf::containsEntry(const ObjMgrEntry* entry) const {
  for (const auto& [box, entries] : table_)
    for (const auto& held : entries)
      if (held.get() == entry) return true;
  return false;
}

// Compares addresses only and never follows the pointer. A box that loses its last entry is erased
// with it, as other methods call front() on stored lists unchecked.
void ActionShelf::removeEntry(const ObjMgrEntry* entry) {
  for (auto it = table_.begin(); it != table_.end();) {
    auto& entries = it->second;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.get() == entry; }),
                  entries.end());
    it = entries.empty() ? table_.erase(it) : std::next(it);
  }
  reloadIcons();
}

void ActionShelf::enginesRemoved(const ObjMgrEntryList& removed, const ActionManager* manager) {
  // The notification reaches the shelves of all windows; only the one whose tree loses the entries
  // acts on it.
  if (manager != owner_) return;
  // What lies inside a removed folder goes with it: a box never holds an
  // entry that left the tree.
  std::vector<const ObjMgrEntry*> gone;
  for (const auto& [box, entries] : table_)
    for (const auto& held : entries)
      for (const auto& entry : removed)
        if (entry && held->isDescendantOf(entry.get())) gone.push_back(held.get());
  // Removal waits until the search is over, because removeEntry changes the table being walked. An
  // entry held in two boxes is listed twice; the first call clears both and the second finds
  // nothing.
  for (const ObjMgrEntry* entry : gone) removeEntry(entry);
  consistencyCheck();
  update();
}

// An empty list clears the box; anything else replaces what it held.
void ActionShelf::setBox(int box, const ObjMgrEntryList& entries) {
  if (box < 0) return;
  if (entries.empty()) {
    table_.erase(box);
    icons_.erase(box);
  } else {
    table_[box] = entries;
    if (owner_) icons_[box] = owner_->imageForEntries(entries);
  }
  update();
}

// --- drawing ---

void ActionShelf::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().button());
  const Grid grid = gridFor(size());
  for (int box = 0; box < grid.rows * grid.columns; ++box) drawBox(painter, box);
}

void ActionShelf::drawBox(QPainter& painter, int box) {
  const QRectF frame = boxRect(box);
  const auto found = table_.find(box);
  const ObjMgrEntryList none;
  const ObjMgrEntryList& entries = found == table_.end() ? none : found->second;
  // A pressed box is lit, and so is an empty one that would take the drag. A filled box under a
  // drag stays unlit; a folder shows itself open instead.
  if (box == selBox_ && (entries.empty() || !dragging_)) painter.fillRect(frame, palette().light());
  QImage icon;
  if (auto it = icons_.find(box); it != icons_.end()) icon = it->second;
  if (box == dragBox_) {
    if (entries.size() == 1 && entries.front()->isDirectory()) {
      static const QImage open = ObjMgrEntry::resourceImage("Action_Folder_Opened");
      if (!open.isNull()) icon = open;
    } else if (entries.empty() && dragging_) {
      // An empty box previews the icon the drop would leave there.
      icon = dragImage_;
    }
  }
  const QFontMetricsF metrics(titleFont());
  const double titleHeight = metrics.height();
  if (!icon.isNull()) {
    const QSizeF room(frame.width() - 4, frame.height() - titleHeight - 4);
    // Shrinks a large icon to the room but never enlarges a small one: 32 x 32 in a room of 60 x
    // 40 scales to 40 x 40 and is then bounded back to 32 x 32.
    const QSize size = icon.size().scaled(room.toSize(), Qt::KeepAspectRatio).boundedTo(icon.size());
    const QPointF at(frame.x() + (frame.width() - size.width()) / 2, frame.y() + 2);
    painter.drawImage(QRectF(at, size), icon);
  }
  QString title;
  QColor colour = palette().color(QPalette::ButtonText);
  if (entries.size() == 1) {
    title = QString::fromStdString(entries.front()->name());
  } else if (entries.size() > 1) {
    title = countText(entries.size());
  } else if (box == dragBox_ && dragRef_ && !dragRef_->empty()) {
    // The title the drop would give, in a darker colour. A path without a slash is shown whole,
    // since rfind's npos plus 1 wraps to 0.
    colour = palette().color(QPalette::Dark);
    const std::string& path = dragRef_->front();
    title = dragRef_->size() == 1 ? QString::fromStdString(path.substr(path.rfind('/') + 1)) : countText(dragRef_->size());
  }
  if (title.isEmpty()) return;
  painter.save();
  painter.setFont(titleFont());
  painter.setPen(colour);
  const QRectF inset = frame.adjusted(2, 2, -2, -2);
  // Cuts off the start of a title that is too long: one 100 wide in an inset of 80 begins 20 to
  // the left of it.
  painter.setClipRect(inset);
  const double width = metrics.horizontalAdvance(title);
  // Centred when it fits, else right-aligned so its end stays visible.
  const double offset = width <= inset.width() ? (inset.width() - width) / 2 : inset.width() - width;
  painter.drawText(QPointF(std::trunc(inset.x() + offset), std::trunc(inset.bottom() - 3.0)), title);
  painter.restore();
}

// --- clicking and dragging out ---

QMimeData* ActionShelf::takeBoxForDrag(int box) {
  const auto found = table_.find(box);
  if (found == table_.end() || !owner_) return nullptr;
  // Copied before the erase, which destroys the list in the table. The box is emptied as the drag
  // starts, wherever it ends; the entries stay in the tree, and a drop on an empty box files them
  // again.
  const ObjMgrEntryList entries = found->second;
  table_.erase(found);
  icons_.erase(box);
  update();
  return new EntryMimeData(this, owner_, entries, types());
}

void ActionShelf::mousePressEvent(QMouseEvent* event) {
  const int box = boxAt(event->position());
  const auto found = table_.find(box);
  if (found == table_.end() || event->button() != Qt::LeftButton) return;
  selBox_ = box;
  update();
  // A copy, because selecting or dragging can change the table while the entries are still in use.
  const ObjMgrEntryList entries = found->second;
  if (!waitForMouseDrag(this, *event)) {
    if (owner_) {
      try {
        owner_->selectEntries(entries);
      } catch (...) {
        // When the selection fails, the window falls back to its top folder.
        if (auto root = owner_->entryNamed("/")) owner_->selectEntries({root});
      }
    }
    selBox_ = -1;
    update();
    return;
  }
  selBox_ = -1;
  update();
  const QImage image = owner_ ? owner_->imageForEntries(entries) : QImage();
  QMimeData* data = takeBoxForDrag(box);
  if (!data) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  if (!image.isNull()) drag->setPixmap(QPixmap::fromImage(image.scaled(32, 32, Qt::KeepAspectRatio)));
  // A link is the preferred action because empty shelf boxes accept nothing else.
  drag->exec(Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, Qt::LinkAction);
}

void ActionShelf::mouseDoubleClickEvent(QMouseEvent* event) {
  const int box = boxAt(event->position());
  const auto found = table_.find(box);
  if (found == table_.end()) return;
  if (found->second.size() == 1) {
    const auto entry = found->second.front();
    // The action cast comes first, since an action entry passes the engine cast as well and would
    // open the wrong inspector. Folders and boxes with several entries open none.
    if (auto action = std::dynamic_pointer_cast<ActionEntry>(entry))
      ActionInspector::inspectEngine(action);
    else if (auto engine = std::dynamic_pointer_cast<EngineEntry>(entry))
      EngineInspector::inspectEngine(engine);
  }
  selBox_ = -1;
  update();
}

// --- drops ---

std::vector<std::string> ActionShelf::draggedPaths(const QMimeData* data) const {
  // During a drag the paths decoded on its first move are reused; unreadable data counts as no
  // paths.
  if (dragRef_) return *dragRef_;
  if (!data->hasFormat(kOMXReferenceType)) return {};
  return EntryMimeData::decodeArray(data->data(kOMXReferenceType)).value_or(std::vector<std::string>{});
}

// An empty box takes references as a link. A filled one takes a drop only when it holds a single
// folder: plain files are copied, references moved within the window and copied from another one.
// With copy, link and move all allowed, a drag from the same window gives a move.
Qt::DropAction ActionShelf::draggingMask(const QMimeData* data, Qt::DropActions allowed, int box) const {
  if (!data || !owner_ || box < 0) return Qt::IgnoreAction;
  const auto found = table_.find(box);
  const bool reference = data->hasFormat(kOMXReferenceType);
  if (found == table_.end()) return reference && (allowed & Qt::LinkAction) ? Qt::LinkAction : Qt::IgnoreAction;
  const ObjMgrEntryList& entries = found->second;
  if (entries.size() != 1 || !entries.front()->isDirectory()) return Qt::IgnoreAction;
  if (!reference || !(allowed & Qt::MoveAction)) return Qt::CopyAction;
  const auto* mime = qobject_cast<const EntryMimeData*>(data);
  ActionManager* source = mime ? mime->owner() : nullptr;
  // Refuses to move a folder into itself or below itself.
  if (!owner_->canMoveEntries(draggedPaths(data), entries.front().get())) return Qt::IgnoreAction;
  return (allowed & Qt::CopyAction) && source != owner_ ? Qt::CopyAction : Qt::MoveAction;
}

bool ActionShelf::performDrop(const QMimeData* data, Qt::DropActions allowed, int box) {
  const Qt::DropAction mask = draggingMask(data, allowed, box);
  bool done = false;
  if (mask == Qt::LinkAction) {
    ObjMgrEntryList found;
    for (const auto& path : draggedPaths(data))
      if (auto entry = owner_->entryNamed(path)) found.push_back(entry);
    if (!found.empty()) setBox(box, found);
    done = true;
  } else if (mask == Qt::CopyAction || mask == Qt::MoveAction) {
    // Copy and move are answered only for a box with exactly one folder, so the box exists and
    // front() is valid.
    auto folder = std::dynamic_pointer_cast<ObjMgrDirectory>(table_[box].front());
    if (mask == Qt::CopyAction) {
      // A copy works from the file URLs, which also serves drags from outside the program; a move
      // needs the references and the window they came from.
      std::vector<std::string> files;
      for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
      done = owner_->copyFiles(files, folder);
    } else {
      const auto* mime = qobject_cast<const EntryMimeData*>(data);
      ActionManager* source = mime ? mime->owner() : nullptr;
      done = source && owner_->moveEntries(draggedPaths(data), folder, source);
    }
  }
  dragging_ = false;
  // Cleared only now, since draggedPaths above still reads the cached paths.
  invalidateDragging();
  return done;
}

// Leaves dragging_ alone; callers set it themselves.
void ActionShelf::invalidateDragging() {
  dragBox_ = selBox_ = -1;
  dragImage_ = QImage();
  dragRef_.reset();
  oldReturn_ = Qt::IgnoreAction;
  update();
}

void ActionShelf::dragEnterEvent(QDragEnterEvent* event) {
  invalidateDragging();
  dragging_ = true;
  // An enter event is also a move event, so the answer is set on it directly.
  dragMoveEvent(event);
}

void ActionShelf::dragMoveEvent(QDragMoveEvent* event) {
  if (!dragRef_ && event->mimeData()->hasFormat(kOMXReferenceType)) dragRef_ = draggedPaths(event->mimeData());
  // The image is built once per drag, as soon as some path is found in this window's tree.
  if (dragImage_.isNull() && owner_ && dragRef_) {
    ObjMgrEntryList entries;
    for (const auto& path : *dragRef_)
      if (auto entry = owner_->entryNamed(path)) entries.push_back(entry);
    if (!entries.empty()) dragImage_ = owner_->imageForEntries(entries);
  }
  const int box = boxAt(event->position());
  const Qt::DropAction mask = draggingMask(event->mimeData(), event->possibleActions(), box);
  // Moves within one box with the same answer cause no repaint.
  if (mask != oldReturn_ || box != dragBox_) {
    dragBox_ = box;
    selBox_ = mask != Qt::IgnoreAction ? box : -1;
    oldReturn_ = mask;
    update();
  }
  if (mask == Qt::IgnoreAction) return event->ignore();
  // The action is set explicitly, as the proposed one may differ from what this box takes.
  event->setDropAction(mask);
  event->accept();
}

void ActionShelf::dragLeaveEvent(QDragLeaveEvent*) {
  dragging_ = false;
  invalidateDragging();
}

void ActionShelf::dropEvent(QDropEvent* event) {
  const int box = boxAt(event->position());
  // Taken before the drop, which changes the answer: a link fills the empty box, and a filled box
  // no longer answers with a link.
  const Qt::DropAction mask = draggingMask(event->mimeData(), event->possibleActions(), box);
  if (!performDrop(event->mimeData(), event->possibleActions(), box)) return event->ignore();
  event->setDropAction(mask);
  event->accept();
}
