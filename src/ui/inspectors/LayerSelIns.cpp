/*
 * Fits the generic nested list to layers: the small overrides hand the base the view's layer root,
 * selection and groups, and the rest keeps the main layer and the list in step. Clearing and
 * converting both enter through beginLayerEdit, which refuses a busy document or announces the
 * change, and both close with notifyDidChange. Copying takes the main layer alone, while cutting
 * prepares the pasteboard and leaves the writing to the removal that follows.
 */
#include "ui/inspectors/LayerSelIns.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include "document/documents/Document.h"
#include "document/layers/Layer.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GOUndoEntry.h"
#include "document/selections/BitmapMarquee.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedColorPanel.h"
#include "raster/OBitmap.h"
#include "raster/PixelRow.h"
#include "document/layers/LayerGroupPasteboard.h"
#include "raster/UndoHistory.h"
#include "ui/inspectors/ClearUndoEntry.h"
#include "ui/inspectors/LayerSelInsCell.h"
#include "ui/inspectors/LayerSelInsMatrix.h"
#include "ui/window/DocView.h"

LayerSelIns::LayerSelIns() {
  buildInterface(QStringLiteral("LayerList"), new LayerSelInsMatrix);
  connect(convertButton(), &QPushButton::clicked, this, [this] { convertToMarquee(); });
}

void LayerSelIns::activate() {
  NestInspector::activate();
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(this, "LayerPlus", nullptr, [this](const Notification&) { updateMainWindow(); });
  center.addObserver(this, "LayerMinus", nullptr, [this](const Notification&) { updateMainWindow(); });
}

// A new main layer rebuilds the rows, so that the red name moves.
void LayerSelIns::autoselectNotified() {
  DocView* view = activeView();
  const Layer* main = view ? view->toProcessLayer().get() : nullptr;
  if (main == oldMain_) NestInspector::autoselectNotified();
  else updateMainWindow();
  oldMain_ = main;
}

void LayerSelIns::selectAtOffset(int row) {
  DocView* view = activeView();
  if (view)
    if (auto object = objectAtRow(row)) view->setToProcessLayer(object);  // a group keeps the main layer
  NestInspector::selectAtOffset(row);
}

// The row argument is ignored: the first selected object becomes the main layer, wherever the
// click landed.
void LayerSelIns::commandClickAtRow(int) {
  DocView* view = activeView();
  const GroupObjectList selected = selectedObjects();
  if (view && !selected.empty()) view->setToProcessLayer(selected.front());
}

// The flag is written in both directions, so a cell that showed the main layer before loses its
// red name; without a view no row is marked.
void LayerSelIns::setSpecialAttributesToCell(NestCell& cell, GroupObject& object, DocView* context) {
  if (auto* layerCell = dynamic_cast<LayerSelInsCell*>(&cell))
    layerCell->setIsMainLayer(context && context->toProcessLayer().get() == &object);
}

std::shared_ptr<GroupRoot> LayerSelIns::rootOf(Document* document) const { return document->rootLayer(); }
const GroupObjectList& LayerSelIns::viewSelection(DocView* view) const { return view->selectedLayers(); }
const GroupObjectList& LayerSelIns::activeLayers(DocView* view) const { return view->activeLayers(); }
std::shared_ptr<GroupRoot> LayerSelIns::makeGroup(GroupRoot* supergroup) const {
  return std::make_shared<LayerGroup>(supergroup);
}
QString LayerSelIns::convertTitle() const { return QString::fromStdString(localizedUi("ToSelectionButton")); }

namespace {
// The colour of the shared colour panel over every pixel of the bitmap.
void clearWithColor(OBitmap& bitmap, const Color& color) {
  // Components are read only after conversion, since the panel's colour may be in another colour
  // space.
  const Color rgb = color.usingColorSpace(Color::Space::CalibratedRGB);
  // Clamping keeps the cast within a byte, and adding 0.5 rounds to the nearest step: 0.5 gives
  // 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  const RGBAPixel pixel{byte(rgb.redComponent()), byte(rgb.greenComponent()), byte(rgb.blueComponent()),
                        byte(rgb.alpha())};
  // One prepared row serves for each line; the max stops a negative width from turning into a huge
  // size_t.
  std::vector<RGBAPixel> row(static_cast<size_t>(std::max(0, bitmap.pixelsWide())), pixel);
  for (int y = 0; y < bitmap.pixelsHigh(); ++y) bitmap.putRGBAPixel(row.data(), 0, y, bitmap.pixelsWide());
}
}  // namespace

// A busy document beeps; no view or no selection does nothing. Otherwise
// the view is told the trees may change.
DocView* LayerSelIns::beginLayerEdit(GroupObjectList& selected) const {
  if (isDocumentBusy()) {
    QApplication::beep();
    return nullptr;
  }
  DocView* view = activeView();
  selected = selectedObjects();
  if (!view || selected.empty()) return nullptr;
  // Sent only after the checks, so a refused edit leaves no announcement open; a caller that gets
  // a view back owes the matching notifyDidChange.
  view->notifyMayChange();
  return view;
}

void LayerSelIns::clear() {
  GroupObjectList selected;
  DocView* view = beginLayerEdit(selected);
  if (!view) return;
  const Color color = SharedColorPanel::color();
  // The old bitmaps go into the undo step; each layer gets a cleared copy.
  auto entry = std::make_shared<ClearUndoEntry>(localizedUi("ClearUndo"));
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    if (auto layer = std::dynamic_pointer_cast<Layer>(*it); layer && layer->bitmap()) {
      auto cleared = std::dynamic_pointer_cast<OBitmap>(layer->bitmap()->copy());
      if (!cleared) continue;
      clearWithColor(*cleared, color);
      // The entry must take the layer before the new bitmap goes in, or the old pixels would be
      // lost to undo.
      entry->addLayer(layer);
      layer->assignNewBitmap(std::move(cleared));  // drops the icons, recalcs the group
    }
  // With only groups or layers without bitmaps selected nothing was cleared, so no empty undo step
  // is added and the document is not touched.
  if (!entry->isEmpty()) {
    entry->setDocument(view->document());
    view->document()->undoHistory().addUndoEntry(entry);
    view->document()->touch();
  }
  updateMainWindow();
  view->notifyDidChange();
}

void LayerSelIns::convertToMarquee() {
  GroupObjectList selected;
  DocView* view = beginLayerEdit(selected);
  if (!view) return;
  GroupObjectList marquees;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    if (auto layer = std::dynamic_pointer_cast<Layer>(*it); layer && layer->bitmap())
      if (auto marquee = BitmapMarquee::initWithBitmap(*layer->bitmap(), layer->transform())) marquees.push_back(marquee);
  // The snapshot spans the layers about to go and the marquees about to come, and it must be taken
  // before the document changes.
  GroupObjectList touched = selected;
  touched.insert(touched.end(), marquees.begin(), marquees.end());
  auto entry = std::make_shared<GOUndoEntry>(view->document());
  entry->preActionSnapshotWithObjects(touched);
  entry->setTitle(localizedUi("LayerToMarqueeUndo"));
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) view->document()->removeLayer(*it);
  for (const auto& marquee : marquees) view->document()->addMarquee(marquee);
  for (size_t i = 0; i < marquees.size(); ++i) {
    // The first marquee replaces the selection and the later ones join it; with three, number 0 is
    // selected and 1 and 2 are toggled on.
    if (i == 0) view->selectLayer(marquees[i]);
    else view->toggleLayer(marquees[i], true);
  }
  entry->postActionSnapshot();
  view->notifyDidChange();
  NotificationCenter::defaultCenter().postNotificationName("LayerSelect", this);
}

void LayerSelIns::copyTo(Pasteboard& pasteboard) {
  DocView* view = activeView();
  if (!view) return;
  if (auto layer = view->toProcessLayer()) layer->copyTo(pasteboard);
}

// The copies are written as the removal begins ("MayChange"), so the
// pasteboard holds the objects as they were.
void LayerSelIns::cutTo(Pasteboard& pasteboard) {
  DocView* view = activeView();
  std::shared_ptr<GroupRoot> root = selectedRoot();
  // Checked before the pasteboard is declared, so a refused cut leaves its contents alone.
  if (!view || !root || isDocumentBusy()) return;
  pasteboard.declareTypes({LayerGroupType, NSTIFFPboardType}, &LayerGroupPasteboard::shared());
  root->setPBContext(sharedContext(view), &pasteboard);
  removeSelectedLayers();
}
