#pragma once
// The parameter panel of one operation. Every operation of a module has a
// panel class named root + "Interface", a subclass registered with
// OV_REGISTER_CLASS(ConvolutionInterface, Interface).
//
// The class side describes the operation without any panel on screen:
// action or engine, default parameters, icon and preview icon, localized
// texts and the class-level hooks of the custom mouse tool. Those members
// are const and are called on a bare instance made from ClassRegistry,
// which has built no widgets; they must not rely on panel state.
//
// initWithEngineData makes the instance a live panel: it builds the widgets
// from the panel's nib (InterfaceNibs.h), shows the data and joins the
// class-wide list of live panels, which it leaves when it is freed.
#include "engine/modules/InterfaceNibs.h"
#include "kit/NSGeometry.h"
#include "platform/Bundle.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Document;
class EngineData;
class Layer;

class Interface : public std::enable_shared_from_this<Interface> {
 public:
  using StringTable = Bundle::StringTable;
  enum class CustomHook { MouseDown, MouseDragged, MouseUp };

  Interface() = default;
  virtual ~Interface();
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // --- class side ---
  // 0 for an action (the default), 1 for an engine (modifiers).
  virtual int interfaceType() const { return 0; }
  // Applied to new data for the root name and when the inspector resets
  // it. The base gives an empty comment defaultEngineComment().
  virtual void modifyDataToReflectDefaults(EngineData& data) const;
  std::string defaultEngineComment() const;  // the module's root + "Comment" text, or ""
  std::optional<StringTable> mainStringTable() const;
  std::optional<std::string> localizedStringForKey(const std::string& key) const;

  // The registered name of this class and its root (the name without the
  // trailing "Interface"; "" for names of nine characters or fewer).
  std::string className() const;
  std::string iconRootName() const;

  // The "<root>.tiff" image of the class's bundle, cached by class name;
  // unknownIcon() without one (looked for again next time); "UnknownModule"
  // for the base class itself.
  QImage icon() const;
  QImage unknownIcon() const;  // "EngineType" for engines, "Module" for actions

  // The readable preview icon of the data (its "PreviewFileName"), else the
  // override the user set for the class, else the class's own
  // "<root>Preview.tiff"; nil when none is readable. Data may be nil.
  virtual std::optional<std::string> previewIconPathForEngineData(const EngineData* data) const;
  // The image at that path, else the default preview image.
  QImage previewIconForEngineData(const EngineData* data) const;

  // Opens an inspector on new data for the operation, titled with its
  // display name (from the operation's menu item); beeps when it cannot.
  void runImmediateDialog() const;
  virtual void interfaceSelected() const {}
  virtual void interfaceDeselected() const {}
  // Class forms of the custom tool's hooks; a point in view coordinates.
  virtual void classCustomMouseDown(NSPoint, Layer*, Document*) const {}
  virtual void classCustomMouseDragged(NSPoint, Layer*, Document*) const {}
  virtual void classCustomMouseUp(NSPoint, Layer*, Document*) const {}

  // Preview icons the user sets, kept in the user's "Previews" folder as
  // LZW TIFF, written atomically. NO when the image cannot be written.
  bool setDefaultPreviewIcon(const QImage& image) const;  // the class's override
  // Into a free file of its own, whose path goes under "PreviewFileName".
  bool setDefaultPreviewIcon(const QImage& image, EngineData& data) const;
  // "<module><title>.tiff", else "<module><title>N.tiff" for the first free
  // N = 1, 2, ...; the name made safe as a file name in that folder.
  std::string uniquePreviewIconNameForEngineData(const EngineData& data) const;
  std::string overrideClassPreviewIconPath() const;  // ".<root>Preview.tiff"
  std::optional<std::string> existingOverrideClassPreviewIconPath() const;

  // The custom tool's event: first the class form to the panel class of
  // the action selected in the active action manager, then, for each live
  // panel in list order, the instance form and the class form.
  static void privateCustomMessage(CustomHook hook, NSPoint point, Layer* layer, Document* document);
  // The active action manager's selected action data (nil when none).
  using SelectedDataProvider = std::function<std::shared_ptr<EngineData>()>;
  static void setSelectedActionDataProvider(SelectedDataProvider provider);

  // The live panels, oldest first.
  static std::vector<std::shared_ptr<Interface>> livePanels();

  // Delivered when the application is about to quit, once the class-wide
  // state exists; panels keep nothing that must be saved then, so it does
  // nothing. observesTermination answers whether the delivery is set up.
  static void applicationWillTerminate();
  static bool observesTermination();

  // An image file as an image (nil when it cannot be read), and whether a
  // path is a regular file we may read.
  static QImage imageWithContentsOfFile(const std::string& path);
  static bool isReadableFile(const std::string& path);

  // --- a live panel ---
  // Builds the widgets from the nib nibName() + ".nib" (no views when there
  // is none), shows the data and joins the live panels. Call on an
  // instance owned by a shared_ptr.
  void initWithEngineData(const EngineData& data);
  virtual std::string nibName() const { return iconRootName(); }
  virtual void updateToReflectEngineData(const EngineData&) {}
  // Writes the controls into the data; modifiers also set "EngineName".
  virtual void modifyDataToReflectSettings(EngineData&) {}

  QWidget* inspectorView() const { return inspectorView_; }
  QWidget* detailView() const { return detailView_; }
  QWidget* initialFirstResponder() const { return initialFirstResponder_; }
  QWidget* inspectorPanel() const { return inspectorPanel_; }
  // The outlets, connected by the nib.
  void setInspectorView(QWidget* view) { inspectorView_ = view; }
  void setDetailView(QWidget* view) { detailView_ = view; }
  void setInitialFirstResponder(QWidget* view) { initialFirstResponder_ = view; }

  virtual bool wantsResizableInspector() const { return false; }
  virtual void willShowInspector() {}
  virtual void willCloseInspector() {}
  virtual void contextSwitch() {}
  virtual void customMouseDown(NSPoint, Layer*, Document*) {}
  virtual void customMouseDragged(NSPoint, Layer*, Document*) {}
  virtual void customMouseUp(NSPoint, Layer*, Document*) {}

 private:
  void sendClassHook(CustomHook hook, NSPoint point, Layer* layer, Document* document) const;

  // Views the host has moved into its own windows are the host's; the
  // window with whatever it still holds goes with the panel.
  QPointer<QWidget> inspectorView_;
  QPointer<QWidget> detailView_;
  QPointer<QWidget> initialFirstResponder_;
  QPointer<QWidget> inspectorPanel_;
};
