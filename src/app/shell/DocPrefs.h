#pragma once
// The document preferences: settings for document windows, editing, undo
// and pixel access. Applying the pages pushes most of them into class-wide
// flags of the windows, views and selections; the rest are answered from
// the user defaults at the moment another part asks, so a change takes
// effect with the next use. Two pages always, three more in expert mode.
#include <QPointer>
#include <QWidget>

#include <cstdint>

#include "kit/PreferencesClient.h"

class HVColorWell;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

class DocPrefs : public PreferencesClient {
 public:
  static DocPrefs& sharedInstance();

  // Undo levels always kept, and at most kept ("minUndo", "maxUndo").
  int minUndoLevels() const;
  int maxUndoLevels() const;
  // Undo memory budget in bytes ("maxUndoMem" is stored in megabytes).
  int64_t maxUndoMemory() const;
  // Edge behaviour of row caches ("bWrap"): 0 zeros, 1 clamp, 2 tile.
  int bitmapAccess() const;
  // Filter of resampling kernels ("resampling"): 0 box ... 6 Lanczos 3.
  int resampling() const;
  // Unit of the document windows' rulers ("rulerUnit"): 0 inches,
  // 1 centimetres, 2 points, 3 picas.
  int defaultMeasurementUnit() const;
  // Whether a right-button drag acts as the arrow tool ("rightMouse");
  // otherwise a right click offers the menu of layers under the mouse.
  bool rightMouseDrags() const;
  QButtonGroup* sharedUnitMatrix() const { return unitMatrix_; }

  void registerWithInspector(PreferencesPanel& panel) override;
  void revertSettingsInInspector(PreferencesPanel& panel) override;
  void setSettingsFromInspector(PreferencesPanel& panel) override;

  // The pages, in order: "DocPrefs", "UndoPrefs", "LayerPrefs",
  // "DragPrefs", "BitPrefs"; null without a widget application.
  QWidget* page(int index) const;
  QCheckBox* switchNamed(const char* key) const;
  QButtonGroup* matrixNamed(const char* key) const;
  QLineEdit* fieldNamed(const char* key) const;
  QComboBox* popupNamed(const char* key) const;
  HVColorWell* canvasColor(int which) const { return which == 1 ? color1_ : color2_; }
  QLabel* memory() const { return memory_; }

 private:
  DocPrefs();
  DocPrefs(const DocPrefs&) = delete;
  DocPrefs& operator=(const DocPrefs&) = delete;
  void loadInterface();

  QPointer<QWidget> imageBox_, undoBox_, layer_, draggingBox_, bitmapBox_;
  HVColorWell *color1_ = nullptr, *color2_ = nullptr;
  QCheckBox *hide_ = nullptr, *rulers_ = nullptr, *dynamic_ = nullptr, *toolSync_ = nullptr,
            *interpolateDisplay_ = nullptr, *bitmapAnts_ = nullptr, *obviousMode_ = nullptr,
            *dragReplaces_ = nullptr, *dragTransparent_ = nullptr;
  QButtonGroup *unitMatrix_ = nullptr, *displayOrigin_ = nullptr, *rightMouse_ = nullptr, *outlineMode_ = nullptr;
  QLineEdit *minUndo_ = nullptr, *maxUndo_ = nullptr, *maxUndoMem_ = nullptr;
  QLabel* memory_ = nullptr;
  QComboBox *bWrap_ = nullptr, *resampling_ = nullptr;
};
