#pragma once
// The job that applies an Action to one layer through the selections that
// were active when the job was made. Three modes:
// - apply: a scheduled job; the rows are written into the layer's bitmap
//   inside one undo operation, which becomes one undo entry;
// - mask: a scheduled job whose result becomes a new selection instead of
//   pixels; neither the pixels nor the undo history change;
// - brush: driven on the main thread by the brush tool, which stamps a
//   footprint into a BrushMask and recomputes only the touched rows; every
//   step until the end hooks falls under the same undo operation.
//
// Plug-in engines subclass it and read the fields below directly; their
// order is part of the plug-in contract.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPoint>

#include "engine/core/Engine.h"
#include "raster/HVAffineTransform.h"

class Action;
class ActionData;
class BitmapMarquee;
class BrushShape;
class MarqueeGroup;
class MutableIntensityMap;
class OBitmap;

class ActionEngine : public Engine {
 public:
  static constexpr int kApplyMode = 0;
  static constexpr int kBrushMode = 1;
  static constexpr int kMaskMode = 2;

  // Apply mode, no data: made by name, then given its data.
  ActionEngine();

  // Takes the title, the action class the data names and a copy of the
  // data; false when the data is no ActionData or names no registered action
  // class. Leaves the engine in apply mode.
  bool initWithEngineData(const EngineData& data) override;
  // The same, then brush mode or mask mode.
  bool initBrushWithActionData(const ActionData& data);
  bool initMaskWithActionData(const ActionData& data);

  // Stored as Engine does; once both are set the selections are copied.
  void setDocument(Document* document) override;
  void setContext(Context* context) override;
  // Copies the document's selection tree, keeping only the selections the
  // context shows now, so later changes of the selection do not reach this
  // job. No copy (the whole layer) when none of them is active.
  void performMarqueeSetup();

  // Hooks (Engine gives the threads).
  void preLaunchMainThread() override;
  void preLaunchExecThread() override;
  void runEngine() override;
  void postEndExecThread() override;
  void postEndMainThread() override;
  // A stopped mask job leaves no selection behind; an apply job's rows are
  // taken back as Engine does.

  // Engine's snapshot, as an action with its last computed row.
  std::shared_ptr<ThreadState> threadState() override;

  // Brush mode, main thread, between the launch hooks and the end hooks.
  // Points are in document coordinates.
  // Renders the shape's footprint into the brush mask at the layer's resolution.
  void setBrushShape(const BrushShape& shape);
  // The start of a stroke: tells the action where, in layer pixels.
  void brushDownAt(double x, double y);
  // One stamp at the point, then the touched rows recomputed.
  void applyBrushAt(double x, double y);
  // Stamps along the segment, both end points included, then the touched
  // rows recomputed.
  void applyBrushAt(double x0, double y0, double x1, double y1);
  // The stamps of a segment between two layer pixels: n = round(longer
  // side) + 1 evenly spread points, at least 2, both ends included.
  static std::vector<QPoint> brushStampsFrom(int x0, int y0, int x1, int y1);

  int actionMode() const { return actionMode_; }
  const std::optional<std::string>& actionClass() const { return actionClass_; }
  const std::shared_ptr<ActionData>& actionData() const { return actionData_; }
  // The selection copy of this job; null for the whole layer.
  const std::shared_ptr<MarqueeGroup>& marquee() const { return marquee_; }
  int scanLine() const { return scanLine_; }
  // The row up to which the scheduler panel has redrawn the layer (main thread).
  int lastScanLine() const { return lastScanLine_; }
  void setLastScanLine(int row) { lastScanLine_ = row; }
  // The bands the last run was cut into (1 when it was not cut).
  int bands() const { return bands_; }
  // Rows a band must have at least before a run is cut; smaller layers run
  // in one pass. Tests lower it to cut small layers.
  static void setMinimumBandRows(int rows);
  static int minimumBandRows();

 protected:
  // Floored layer pixel under a document point.
  void layerPixelAt(double x, double y, int* px, int* py) const;

  std::shared_ptr<MutableIntensityMap> maskMap_;  // mask mode, preLaunchMainThread to postEndMainThread
  std::shared_ptr<BitmapMarquee> maskMarquee_;    // mask mode: the new selection
  std::shared_ptr<Action> action_;                // preLaunchMainThread to postEndMainThread
  std::shared_ptr<ActionData> actionData_;        // the engine's own copy
  std::shared_ptr<MarqueeGroup> marquee_;         // the active selections at creation; null: none
  int actionMode_ = kApplyMode;
  std::optional<std::string> actionClass_;
  std::atomic<int> scanLine_{0};  // written by the worker, read by the panel
  int timeCount = 0;
  double timeS = 0, timeE = 0, timeP = 0;
  int lastScanLine_ = 0;

 private:
  bool openedOperation_ = false;  // this job opened the bitmap's undo operation
  // Cut into bands: the instances for the bands after the first (action_ is
  // the first); each keeps its own state. Main thread from launch to end.
  std::vector<std::shared_ptr<Action>> bandActions_;
  int bands_ = 1;
  void prepareBands(const std::shared_ptr<OBitmap>& bitmap);
  // `reach`: the action's sourceRowReach, or −1 when the bitmap's tiles stay.
  void runBands(int y0, int y1, int reach);
  // The layer's placement when the job started: the worker places the new
  // selection by it without reading the layer the main thread may move.
  HVAffineTransform layerTransform_;
};
