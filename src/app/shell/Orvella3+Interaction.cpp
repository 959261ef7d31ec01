// Orvella3(Interaction): the application's own menu commands.
#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>

#include <map>

#include "app/io/FilePanelColumns.h"
#include "app/shell/HVAppInfo.h"
#include "app/shell/Orvella3.h"
#include "app/shell/Orvella3Hooks.h"
#include "app/documents/NewDocument.h"
#include "app/shell/Preferences.h"
#include "document/documents/Context.h"
#include "document/documents/DocumentWindowController.h"
#include "document/documents/Document.h"
#include "document/documents/DocumentQuery.h"
#include "document/layers/Layer.h"
#include "engine/jobs/Scheduler.h"
#include "kit/CoalescedNotifications.h"
#include "kit/ModalDialogs.h"
#include "kit/StringPaths.h"
#include "ui/inspectors/SelectionInspector.h"
#include "ui/window/DocView.h"

namespace {

// The build date as "Sun Dec 27 2026": weekday, month, day and year.
QString buildDate() {
  // __DATE__ pads a one-digit day with a second space ("Dec  7 2026"); simplified() reduces it to
  // one, as the format below expects.
  const QString compiled = QString::fromLatin1(__DATE__).simplified();  // "Dec 27 2026"
  // The compiler writes English month names, so the C locale parses them whatever language the
  // user runs. Text that does not parse is shown as it stands.
  const QDate date = QLocale::c().toDate(compiled, QStringLiteral("MMM d yyyy"));
  return date.isValid() ? QLocale::c().toString(date, QStringLiteral("ddd MMM d yyyy")) : compiled;
}

// Runs a hook, or beeps when it was not set, so a menu command with nothing behind it still
// answers the user.
void call(const std::function<void()>& command) {
  if (command)
    command();
  else
    QApplication::beep();
}

// The pane a Ctrl+digit key asks for (0 for Ctrl+1), or -1.
int paneOfKey(const QEvent* event) {
  // Both types arrive as QKeyEvent, which makes the cast below valid; other events must leave here
  // first.
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return -1;
  const auto* key = static_cast<const QKeyEvent*>(event);
  // Further modifiers are not ruled out, so Ctrl+Alt+1 counts as Ctrl+1.
  if (!(key->modifiers() & Qt::ControlModifier)) return -1;
  if (key->key() < Qt::Key_1 || key->key() > Qt::Key_9) return -1;
  // Qt's digit key codes are consecutive: Ctrl+3 gives 2. Ctrl+0 has already been turned away
  // above.
  return key->key() - Qt::Key_1;
}

bool isInputEvent(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

void Orvella3::newDocument() { call(Orvella3Hooks::shared().newDocument); }

void Orvella3::newFromPasteboard() { call(Orvella3Hooks::shared().newDocumentFromPasteboard); }

void Orvella3::open() { call(Orvella3Hooks::shared().runOpenPanel); }

void Orvella3::openInspector() { call(Orvella3Hooks::shared().openInspector); }

void Orvella3::openScheduler() { Scheduler::sharedInstance().showPanel(); }

void Orvella3::showPreferences() {
  if (!prefs_) prefs_ = &Preferences::sharedInstance();
  prefs_->openPanel();
}

void Orvella3::copyright() {
  HVAppInfo& info = HVAppInfo::sharedInstance();
  // The multi-argument arg() fills the three places in one pass, so a percent sign inside a
  // localized text is not taken for a place marker. With the texts "Version" and "1.2" the line
  // reads "Version 1.2 of Sun Dec 27 2026".
  info.setDateString(QStringLiteral("%1 %2 of %3")
                         .arg(QString::fromStdString(localizedString("Version")),
                              QString::fromStdString(localizedString("AppVersion")), buildDate()));
  info.showPanel();
}

void Orvella3::openOAM() {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  // Checked before the dialog opens, so the user is not asked for a choice that nothing could use.
  if (!hooks.openActionSet) return QApplication::beep();
  // Starts in the folder of the last accepted choice, or in the catalogue when there has been
  // none. newOAM remembers its folder separately.
  QFileDialog panel(nullptr, QString::fromStdString(localizedString("OpenOAM")),
                    QString::fromStdString(openFolder_.value_or(cataloguePath())));
  // Action sets are folders: chosen as folders, their extension checked.
  panel.setFileMode(QFileDialog::Directory);
  // Plain files stay listed beside the folders, though Directory mode accepts folders as the
  // choice.
  panel.setOption(QFileDialog::ShowDirsOnly, false);
  showFilePanelColumnsWhole(panel);
  if (ModalDialogs::run(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
  const std::string path = panel.selectedFiles().first().toStdString();
  if (!QString::fromStdString(path).endsWith(QStringLiteral(".omx3"))) return QApplication::beep();
  // Remembered after the extension check, so a cancelled or refused choice leaves the starting
  // folder as it was.
  openFolder_ = panel.directory().absolutePath().toStdString();
  hooks.openActionSet(path);
}

void Orvella3::newOAM() {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  if (!hooks.openActionSet) return QApplication::beep();
  QFileDialog panel(nullptr, QString::fromStdString(localizedString("NewOAM")),
                    QString::fromStdString(newFolder_.value_or(cataloguePath())));
  panel.setAcceptMode(QFileDialog::AcceptSave);
  panel.setDefaultSuffix(QStringLiteral("omx3"));
  showFilePanelColumnsWhole(panel);
  if (ModalDialogs::run(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
  newFolder_ = panel.directory().absolutePath().toStdString();
  // A new set goes through the same hook as an existing one; here the path comes from a save
  // dialog and may name nothing on disk yet.
  hooks.openActionSet(panel.selectedFiles().first().toStdString());
}

void Orvella3::saveOAMAs() {
  Orvella3Hooks& hooks = Orvella3Hooks::shared();
  // A missing hook and a hook that reports no active set both end as nullopt, so one test below
  // covers them.
  const std::optional<std::string> root = hooks.activeActionSetPath ? hooks.activeActionSetPath() : std::nullopt;
  if (!root || !hooks.saveActiveActionSet) return QApplication::beep();
  // QFileInfo does not expand a leading tilde, so this must happen before the folder and file name
  // are split off.
  const std::string path = stringByExpandingTildeInPath(*root);
  const QFileInfo set(QString::fromStdString(path));
  QFileDialog panel(nullptr, QString::fromStdString(localizedString("SaveOAM")), set.absolutePath());
  panel.setAcceptMode(QFileDialog::AcceptSave);
  panel.setDefaultSuffix(QStringLiteral("omx3"));
  panel.selectFile(set.fileName());
  showFilePanelColumnsWhole(panel);
  if (ModalDialogs::run(panel) != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
  QString chosen = panel.selectedFiles().first();
  // The dialog's default suffix is added to names that have none: "Set" becomes "Set.omx3" there,
  // but "Set.old" comes back unchanged and becomes "Set.old.omx3" here.
  if (!chosen.endsWith(QStringLiteral(".omx3"))) chosen += QStringLiteral(".omx3");
  hooks.saveActiveActionSet(chosen.toStdString());
}

void Orvella3::findOAM() { call(Orvella3Hooks::shared().openActionFinder); }

// Opens another view on the active document; with no active document it does nothing, without a
// beep.
void Orvella3::clone() {
  DocumentQuery* context = activeContext();
  Document* document = context ? context->document() : nullptr;
  if (!document) return;
  // Null when the view controller is of another class; the document is still asked, with a null
  // window.
  auto* window = dynamic_cast<DocumentWindowController*>(context->viewController());
  document->spawnViewAtWindow(window);
}

void Orvella3::minimizeCanvas() {
  DocumentQuery* context = activeContext();
  // A missing context and a view controller that is no DocView both give null and end in the beep.
  auto* view = context ? dynamic_cast<DocView*>(context->viewController()) : nullptr;
  if (!view) return QApplication::beep();
  view->minimizeCanvasAndDisplay(true);
}

// Looks the name up in a table built on the first call and runs its entry on the shared inspector.
// The lambdas capture nothing, which lets them convert to the plain function pointers the table
// holds. A new command needs just another entry.
bool Orvella3::objectsCommand(const std::string& name) {
  using Command = void (*)(SelectionInspector&);
  static const std::map<std::string, Command> commands = {
      {"layerMarquee", [](SelectionInspector& o) { o.convertLayersToMarquee(); }},
      {"layerClear", [](SelectionInspector& o) { o.clearLayer(); }},
      {"layerGroup", [](SelectionInspector& o) { o.groupLayers(); }},
      {"layerUngroup", [](SelectionInspector& o) { o.ungroupLayers(); }},
      {"layerRemove", [](SelectionInspector& o) { o.removeSelectedLayers(); }},
      {"layerDuplicate", [](SelectionInspector& o) { o.duplicateSelectedLayers(); }},
      {"marqueeGroup", [](SelectionInspector& o) { o.groupMarquees(); }},
      {"marqueeUngroup", [](SelectionInspector& o) { o.ungroupMarquees(); }},
      {"marqueeRemove", [](SelectionInspector& o) { o.removeSelectedMarquees(); }},
      {"marqueeDuplicate", [](SelectionInspector& o) { o.duplicateSelectedMarquees(); }},
  };
  const auto command = commands.find(name);
  // An unknown name is left to the caller: false means that nothing ran, not even the inspector's
  // creation.
  if (command == commands.end()) return false;
  command->second(SelectionInspector::sharedInstance());
  return true;
}

// Sees a key twice, first as ShortcutOverride and then as KeyPress, and must give the same answer
// both times for the pane to switch. False leaves the event to its normal handling.
bool Orvella3::takePaneShortcut(QEvent* event) {
  const int pane = paneOfKey(event);
  if (pane < 0) return false;
  const Orvella3Hooks& hooks = Orvella3Hooks::shared();
  if (!hooks.inspectorPaneCount || !hooks.activateInspectorWithIndex) return false;
  // With 4 panes Ctrl+4 asks for index 3 and passes, while Ctrl+5 asks for 4 and is left alone.
  if (pane >= hooks.inspectorPaneCount()) return false;
  // A missing hook counts as attached. While the inspector is detached the digit keys keep their
  // other meanings.
  if (hooks.inspectorIsDetached && hooks.inspectorIsDetached()) return false;
  // Claimed before the shortcuts see it, so no menu item takes the key;
  // the key press itself then switches the pane.
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting an override tells Qt to deliver the key as an ordinary press instead of matching
    // it against shortcuts.
    event->accept();
    return true;
  }
  hooks.activateInspectorWithIndex(pane);
  return true;
}

void Orvella3::notifyEventSent(QEvent* event) {
  if (!isInputEvent(event)) return;
  // The application is the sender: the event itself is gone by the time
  // the notice is posted, and one notice a turn is all followers need.
  coalesceNotificationName("EventSent", this);
}

// With no current layer the anchor is HVCenterPoint; otherwise the new layer starts centred on the
// current one.
QPointF Orvella3::newLayerAnchor(const Layer* current) { return current ? current->centerPoint() : HVCenterPoint; }

// Asks for a bitmap fitting the document's zone, wraps it in a layer, adds that to the document
// and makes it the active selection. A missing document or a failed layer beeps; a cancelled
// dialog ends silently.
void Orvella3::newLayer() {
  DocumentQuery* context = activeContext();
  Document* document = context ? context->document() : nullptr;
  if (!document) return QApplication::beep();
  auto* view = dynamic_cast<Context*>(context->viewController());
  // Held as a shared pointer so the layer lives through the dialog below, until its centre is
  // read. It is null when the view controller is no Context or has no layer to process.
  const std::shared_ptr<Layer> current = view ? view->toProcessLayer() : nullptr;
  std::shared_ptr<OBitmap> bitmap = NewDocument::newLayerInZone(document->zone());
  if (!bitmap) return;  // cancelled
  // The bitmap is moved into the layer, so the local pointer is empty from here on.
  auto layer = Layer::initWithBitmap(std::move(bitmap), document, newLayerAnchor(current.get()));
  if (!layer) return QApplication::beep();
  // Added before it is made active, so the selection does not name a layer the document lacks.
  document->addLayer(layer);
  context->makeActive({layer});
}
