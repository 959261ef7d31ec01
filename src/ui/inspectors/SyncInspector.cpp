/*
 * Runs one floating inspector panel: a popup of panes, a Detach button and the view that hosts the
 * chosen pane. The panel asks its InspectorSynchronizer, if it has one, whether detaching is
 * possible, passes detach requests to it and reports its own closing. disableInspectors() takes
 * the list of open panels and greys the panes that the others show. delegate_ and closing_
 * together keep a closing from being reported twice for one showing.
 */
#include "ui/inspectors/SyncInspector.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "ui/inspectors/InspectorSynchronizer.h"
#include "ui/inspectors/InspectorView.h"
#include "ui/inspectors/NestInspector.h"
#include "ui/widgets/FloatSwitchPanel.h"
#include "platform/WindowFrameAutosave.h"
#include <QScreen>
#include "platform/UserDefaults.h"

namespace {
// The host view fits the largest pane of the main inspector.
constexpr int kPaneWidth = 260;
constexpr int kPaneHeight = 420;
}  // namespace

SyncInspector::SyncInspector(const std::string& nibName, const std::string& rootName,
                             InspectorSynchronizer* synchronizer)
    : syncer_(synchronizer) {
  loadInterface(nibName);
  panel_->setFrameAutosaveNameRoot(rootName);
  // Without a stored frame a panel starts at the right edge of the screen.
  if (QScreen* screen = QApplication::primaryScreen();
      screen && !UserDefaults::standardUserDefaults().hasKey(frameAutosaveKey(frameAutosaveName(panel_)))) {
    const QRect area = screen->availableGeometry();
    panel_->move(area.right() - panel_->width() - 20, area.top() + 40);
  }
  detach_->setEnabled(false);
}

SyncInspector::~SyncInspector() {
  if (inspectorView()) inspectorView()->invalidate();  // the boxes outlive the panel
  delete panel_;
}

void SyncInspector::loadInterface(const std::string& nibName) {
  panel_ = new FloatSwitchPanel;
  panel_->setObjectName(QString::fromStdString(nibName));
  panel_->setWindowTitle(QString::fromStdString(localizedUi("InspectorTitle")));
  panel_->setAttribute(Qt::WA_ShowWithoutActivating);  // key only when needed
  auto* popup = new QComboBox(panel_);
  popup->setObjectName(QStringLiteral("popup"));
  // The placeholder gives the popup some content while the panel's fixed size is taken from the
  // size hint; clear() below removes it again.
  popup->addItem(QStringLiteral("Pane"));
  detach_ = new QPushButton(QString::fromStdString(localizedUi("DetachButton")), panel_);
  detach_->setObjectName(QStringLiteral("detach"));
  auto* view = new InspectorView(panel_);
  view->setObjectName(QStringLiteral("inspector"));
  view->setFixedSize(kPaneWidth, kPaneHeight);
  auto* top = new QHBoxLayout;
  top->addWidget(popup, 1);
  top->addWidget(detach_);
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(top);
  layout->addWidget(view);
  panel_->setFixedSize(panel_->sizeHint());
  setInspectorView(view);
  setPopup(popup);
  popup->clear();
  QObject::connect(detach_, &QPushButton::clicked, this, [this] { detach(); });
  panel_->installEventFilter(this);
}

bool SyncInspector::eventFilter(QObject* watched, QEvent* event) {
  // Ignores a panel that was never ordered front or is already closing. The event itself goes on
  // to the base class.
  if (watched == panel_ && event->type() == QEvent::Close && delegate_ && !closing_) windowWillClose();
  return Inspector::eventFilter(watched, event);
}

void SyncInspector::orderFront() {
  delegate_ = true;
  panel_->show();
  panel_->raise();
}

void SyncInspector::makeKeyAndOrderFront() {
  orderFront();
  panel_->activateWindow();
}

bool SyncInspector::addInspector(QWidget* box, const QString& name, InspectorClient* owner) {
  // Taken before the base class adds the pane, so the count is the new pane's own index: 0 for the
  // first.
  const int index = numberOfPanes();
  if (!Inspector::addInspector(box, name, owner)) return false;
  if (usesShortcuts()) {
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+") + keyEquivalent(index)), panel_);
    // Keeps the box, not the index, and looks the index up when the key is pressed, as removals
    // may shift it. A pane greyed in the popup is refused here too.
    QObject::connect(shortcut, &QShortcut::activated, this, [this, box] {
      if (popup()->model()->index(indexOfBox(box), 0).flags() & Qt::ItemIsEnabled) setInspectorBox(box);
    });
  }
  enableDetaching();
  return true;
}

void SyncInspector::removeInspector(QWidget* box) {
  Inspector::removeInspector(box);
  enableDetaching();
}

void SyncInspector::enableDetaching() {
  const bool can = syncer_ && syncer_->canDetach();
  detach_->setEnabled(can);
  popup()->setEnabled(can);
}

void SyncInspector::detach() {
  // Takes the keyboard from a field of this panel first, so it sees its focus-out before the pane
  // is detached.
  if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == panel_) focus->clearFocus();
  if (syncer_) syncer_->detachInspector();
}

void SyncInspector::disableInspectors(const std::vector<SyncInspector*>& open) {
  auto* model = qobject_cast<QStandardItemModel*>(popup()->model());
  if (model) {
    // Enable all, grey the panes of the listed panels, then free this panel's own, in that order,
    // because the list may contain this panel. With panels on 1 and 2 and this one on 2, only 1
    // stays grey.
    for (int i = 0; i < model->rowCount(); ++i) model->item(i)->setEnabled(true);
    for (SyncInspector* other : open)
      if (QStandardItem* item = model->item(other->activeIndex())) item->setEnabled(false);
    if (QStandardItem* item = model->item(activeIndex())) item->setEnabled(true);
  }
  popup()->setCurrentIndex(activeIndex());
  enableDetaching();
}

void SyncInspector::windowWillClose() {
  // Stays set until the synchronizer has returned, so a Close event raised on the way does not
  // enter here again.
  closing_ = true;
  Inspector::windowWillClose();
  if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == panel_) focus->clearFocus();
  delegate_ = false;
  if (syncer_) syncer_->inspectorClosed(this);
  closing_ = false;
}
