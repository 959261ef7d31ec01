/*
 * Lends a matrix of choices to a temporary panel for as long as the mouse button is held. The
 * press records the matrix's parent, position and visibility and moves it into the panel; moves
 * select the cell under the pointer; the release takes over the selected tag, puts the matrix back
 * and closes the panel. A non-null panel_ marks a press in progress, and without one the mouse
 * events go to QPushButton.
 */
#include "actionmanager/MatrixCallButton.h"

#include <QMouseEvent>
#include <QScreen>

#include "actionmanager/ChoiceMatrix.h"
#include "actionmanager/ObjMgrEntry.h"
#include "platform/PropertyList.h"

namespace {
const QImage& alphaDimple() {
  static const QImage image = ObjMgrEntry::resourceImage("alphaDimple");
  return image;
}
}  // namespace

MatrixCallButton::MatrixCallButton(QWidget* parent) : QPushButton(parent) { alphaDimple(); }

void MatrixCallButton::setMatrix(ChoiceMatrix* matrix) {
  matrix_ = matrix;
  updateToolTip();
}

// Without button cells the button's face stays as it is, while the tag is still stored and the
// matrix's selection still follows it.
void MatrixCallButton::selectItemWithIndex(int n) {
  tag_ = n;
  if (matrix_ && matrix_->buttonCells()) {
    if (imageOnly_) {
      setIcon(QIcon(QPixmap::fromImage(matrix_->imageOfCell(n))));
      setText(QString());
    } else {
      setText(matrix_->titleOfCell(n));
    }
  }
  if (matrix_) matrix_->selectCellWithTag(n);
  updateToolTip();
}

void MatrixCallButton::updateToolTip() {
  if (!matrix_) return;
  const auto list = PropertyList::fromText(matrix_->toolTip().toStdString());
  // The matrix's tool tip is read as a property list; with an array of 3 items, tags 0 to 2 pass
  // and other tags leave the button's tip unchanged.
  if (!list || !list->isArray() || static_cast<int>(list->count()) <= tag_ || tag_ < 0) return;
  const PlistValue entry = list->objectAtIndex(static_cast<size_t>(tag_));
  if (entry.isString()) setToolTip(QString::fromStdString(entry.asString()));
}

QPoint MatrixCallButton::panelOriginForPress(QPoint m) const {
  if (!matrix_) return {};
  const QRect c = matrix_->cellFrameWithTag(tag_);
  const QPoint buttonCentre = mapToGlobal(rect().center());
  // The matrix sits at (0, 0) in the panel, so cell coordinates are panel coordinates. With the
  // button's centre at (500, 300) and the cell's at (39, 49), the panel starts at (461, 251).
  QPoint origin = buttonCentre - c.center();
  const QRect placed = c.translated(origin);
  // Shifts the panel just far enough to bring the pointer onto the cell: for a cell covering x 461
  // to 540, a pointer at 545 moves it right by 5.
  if (m.x() < placed.left())
    origin.rx() += m.x() - placed.left() - 1;
  else if (m.x() > placed.right())
    origin.rx() += m.x() - placed.right();
  if (m.y() < placed.top())
    origin.ry() += m.y() - placed.top() - 1;
  else if (m.y() > placed.bottom())
    origin.ry() += m.y() - placed.bottom();
  if (const QScreen* s = screen()) {
    // Done last, so near a screen edge the pointer may end up over another cell. QRect::right() is
    // the last column inside, hence the + 1: on a screen of columns 0 to 1919, a matrix 200 wide
    // starts at 1720 at most.
    const QRect screenFrame = s->geometry();
    const QSize size = matrix_->size();
    origin.setX(std::max(origin.x(), screenFrame.left()));
    origin.setY(std::max(origin.y(), screenFrame.top()));
    if (origin.x() + size.width() > screenFrame.right() + 1) origin.setX(screenFrame.right() + 1 - size.width());
    if (origin.y() + size.height() > screenFrame.bottom() + 1) origin.setY(screenFrame.bottom() + 1 - size.height());
  }
  return origin;
}

void MatrixCallButton::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || !matrix_ || event->button() != Qt::LeftButton) {
    QPushButton::mousePressEvent(event);
    return;
  }
  setDown(true);
  home_ = matrix_->parentWidget();
  homePosition_ = matrix_->pos();
  homeVisible_ = matrix_->isVisible();
  pressTag_ = tag_;
  auto* panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                         Qt::WindowDoesNotAcceptFocus);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  panel->setObjectName("matrixCallPanel");
  // setParent hides a widget, so the show() below is needed for the matrix to appear with the
  // panel.
  matrix_->setParent(panel);
  matrix_->move(0, 0);
  matrix_->resize(matrix_->sizeHint());
  matrix_->show();
  panel->resize(matrix_->size());
  panel->move(panelOriginForPress(event->globalPosition().toPoint()));
  const bool imageMode = matrix_->buttonCells() && !icon().isNull();
  if (imageMode && !imageOnly_) matrix_->setImageOfCell(tag_, icon().pixmap(iconSize()).toImage());
  panel_ = panel;
  panel->show();
  panel->raise();
  track(event->globalPosition().toPoint());
}

void MatrixCallButton::track(QPoint globalPointer) {
  if (!panel_ || !matrix_) return;
  // A negative tag means no cell under the pointer; the last selected cell then stays chosen, also
  // for a release outside the matrix.
  const int tag = matrix_->tagAt(matrix_->mapFromGlobal(globalPointer));
  if (tag >= 0) matrix_->selectCellWithTag(tag);
}

void MatrixCallButton::mouseMoveEvent(QMouseEvent* event) {
  if (panel_) {
    track(event->globalPosition().toPoint());
    return;
  }
  QPushButton::mouseMoveEvent(event);
}

void MatrixCallButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!panel_) {
    QPushButton::mouseReleaseEvent(event);
    return;
  }
  track(event->globalPosition().toPoint());
  setDown(false);
  const bool imageMode = matrix_ && matrix_->buttonCells() && !icon().isNull();
  if (matrix_) {
    if (imageMode && !imageOnly_) matrix_->setImageOfCell(pressTag_, alphaDimple());
    selectItemWithIndex(matrix_->selectedTag());
    // The matrix must leave the panel before close(), because WA_DeleteOnClose deletes the panel
    // together with its children.
    matrix_->setParent(home_);
    matrix_->move(homePosition_);
    matrix_->setVisible(homeVisible_);
  }
  panel_->close();
  panel_ = nullptr;
  // Sent last, when the matrix is home and panel_ is null, so a receiver finds the button settled.
  emit activated(this);
}
