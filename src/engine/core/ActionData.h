#pragma once
// The parameter dictionary of an action: an operation that computes pixel
// rows and is blended into the layer through the selection. On top of the
// module's parameters it carries the settings every action shares:
// intensity, compositing mode, channel filter, bounds type and the mask
// flags. Names are stored; tags are indices in the name tables, and a
// missing or unknown name reads as the default.
#include "engine/core/EngineData.h"
#include "kit/NSGeometry.h"

#include <array>

inline const std::string intensityKey = "Intensity";
inline const std::string compositingKey = "Compositing";
inline const std::string filteringKey = "Filtering";
inline const std::string boundsTypeKey = "Bounds";

// "Document", "Layer", "Marquee": the reference areas an action can work in.
extern const std::array<std::string, 3> boundsNames;

class QMouseEvent;

class ActionData : public EngineData {
 public:
  static constexpr int defaultCompositingTag = 6;  // "Copy"
  static constexpr int defaultFilteringTag = 11;   // "All"
  static constexpr int defaultBoundsTypeTag = 2;   // "Marquee"

  static int tagForCompositingNamed(std::string_view name);
  static int tagForFilteringNamed(std::string_view name);
  static int tagForBoundsTypeNamed(std::string_view name);
  static const std::string& compositingNameForTag(int tag);
  static const std::string& filteringNameForTag(int tag);
  static const std::string& boundsTypeNameForTag(int tag);

  std::shared_ptr<EngineData> copy() const override;

  // 1.0 when missing or not a finite number.
  double intensity() const;
  void setIntensity(double intensity);

  std::string compositing() const;
  void setCompositing(const std::string& name);  // stored as given
  int compositingTag() const;
  std::string filtering() const;
  void setFiltering(const std::string& name);
  int filteringTag() const;
  std::string boundsType() const;
  void setBoundsType(const std::string& name);  // also touches the data
  int boundsTypeTag() const;

  // Mask mode: the result becomes a selection instead of changing pixels.
  bool isMaskAction() const override;
  void setIsMaskAction(bool value);
  bool canDefineMask() const;
  void setCanDefineMask(bool value);

  std::string dragType() const override { return "ActionType"; }
  // Called while the data is dragged, with the pointer, its offset from
  // where the drag began and the event; the base does nothing.
  virtual void dragAt(NSPoint at, NSPoint offset, const QMouseEvent* event);

  // --- ActionData(ClassLookup) ---
  std::optional<std::string> actionClass() const override;  // "ModuleName" + "Action"
  // The painting and mask-mode forms of the engine class; nil without an
  // engine class or when it cannot work with the data.
  std::shared_ptr<ActionEngine> brushEngine() const;
  std::shared_ptr<ActionEngine> maskAction() const;

  static std::shared_ptr<ActionData> engineDataForRootName(const std::string& rootName);
  static std::shared_ptr<ActionData> engineDataFromDescription(std::string_view text);
  static std::shared_ptr<ActionData> engineDataFromFile(const std::string& path);

 protected:
  void initEngineDataForRootName(const std::string& rootName) override;
  std::string defaultEngineClassName() const override { return "ActionEngine"; }
};
