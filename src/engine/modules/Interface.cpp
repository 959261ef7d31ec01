/*
 * Answers what an operation's panel class can tell without widgets (names, texts, icons) and keeps
 * the class-wide state behind live panels. Most lookups start from className(), cut down to a root
 * name that picks the string table, the icon file or the inspector's data. initWithEngineData()
 * builds a panel through its nib and puts a weak reference in a shared list.
 * privateCustomMessage() walks a snapshot of that list to hand out mouse events, and the
 * destructor sweeps it. The icon cache, the panel list and the data provider each have their own
 * mutex.
 */
#include "engine/modules/Interface.h"

#include "document/layers/LayerComposer.h"
#include "engine/core/ActionData.h"
#include "engine/core/EngineData.h"
#include "engine/modules/BundleMain.h"
#include "engine/modules/BundleManager.h"
#include "engine/modules/ParameterInspector.h"
#include "platform/ClassRegistry.h"
#include "raster/OBitmap.h"

#include <QApplication>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>

OV_REGISTER_CLASS(Interface)

namespace {

constexpr size_t kInterfaceSuffixLength = 9;  // "Interface"

void beep() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

struct SharedImages {
  QImage defaultPreview, module, engineType, unknownModule;
};

// The class-wide images of the application's own resources, read once.
const SharedImages& sharedImages() {
  // The initializer runs once even with several threads; an image whose file is missing stays null
  // for the life of the process.
  static const SharedImages images = [] {
    auto image = [](const char* name) {
      auto path = Bundle::mainBundle().pathForResource(name, "tiff");
      return path ? Interface::imageWithContentsOfFile(*path) : QImage();
    };
    return SharedImages{image("DefaultPreview"), image("Module"), image("EngineType"), image("UnknownModule")};
  }();
  return images;
}

std::mutex iconsLock;
std::map<std::string, QImage>& iconCache() {
  static std::map<std::string, QImage> icons;
  return icons;
}

std::atomic<bool> terminationObserved{false};

// Quitting reaches the class through the application's last notice.
void observeTermination() {
  // The once flag is spent on the first call, so the application object must exist by then;
  // without it nothing is connected and observesTermination() stays false.
  static std::once_flag once;
  std::call_once(once, [] {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { Interface::applicationWillTerminate(); });
    terminationObserved = true;
  });
}

std::mutex panelsLock;
// The class-wide list of live panels; its first use sets up the rest of the
// class-wide state's observations.
std::vector<std::weak_ptr<Interface>>& panelList() {
  static std::vector<std::weak_ptr<Interface>> panels;
  observeTermination();
  return panels;
}

std::mutex providerLock;
Interface::SelectedDataProvider& selectedDataProvider() {
  static Interface::SelectedDataProvider provider;
  return provider;
}

}  // namespace

QImage Interface::imageWithContentsOfFile(const std::string& path) {
  auto bitmap = OBitmap::imageRepWithContentsOfFile(path);
  return bitmap ? LayerComposer::imageOfBitmap(*bitmap) : QImage();
}

bool Interface::isReadableFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), R_OK) == 0;
}

// A panel's strong count is already zero here, so its own entry counts as expired and goes with
// any other dead ones. The lock ends before the widgets are deleted, since code run by their
// destruction could call livePanels(), which takes the same non-recursive mutex.
Interface::~Interface() {
  {
    std::lock_guard<std::mutex> guard(panelsLock);
    auto& panels = panelList();
    std::erase_if(panels, [](const std::weak_ptr<Interface>& p) { return p.expired(); });
  }
  // A detail view the host never placed is still a window of its own.
  if (detailView_ && !detailView_->parent() && detailView_ != inspectorPanel_) delete detailView_.data();
  // Also frees a detail view that is itself the panel, which the test above passes over. If the
  // host has already deleted the window, the QPointer is null and nothing happens.
  delete inspectorPanel_.data();
}

// --- class side ---

void Interface::modifyDataToReflectDefaults(EngineData& data) const {
  if (data.comment().empty()) data.setComment(defaultEngineComment());
}

std::string Interface::defaultEngineComment() const {
  return localizedStringForKey(iconRootName() + "Comment").value_or(std::string());
}

std::optional<Interface::StringTable> Interface::mainStringTable() const {
  return BundleMain::mainStringTableForClass(iconRootName());
}

// A missing table and a missing key both give nullopt, which defaultEngineComment() turns into an
// empty text.
std::optional<std::string> Interface::localizedStringForKey(const std::string& key) const {
  auto table = mainStringTable();
  if (!table) return std::nullopt;
  auto it = table->find(key);
  if (it == table->end()) return std::nullopt;
  return it->second;
}

std::string Interface::className() const { return ClassRegistry::shared().nameOf(*this); }

// Cuts nine characters without checking that they spell the suffix: "ConvolutionInterface" has 20,
// so the first 11, "Convolution", remain.
std::string Interface::iconRootName() const {
  const std::string name = className();
  return name.size() > kInterfaceSuffixLength ? name.substr(0, name.size() - kInterfaceSuffixLength)
                                              : std::string();
}

QImage Interface::icon() const {
  if (typeid(*this) == typeid(Interface)) return sharedImages().unknownModule;
  const std::string name = className();
  {
    std::lock_guard<std::mutex> guard(iconsLock);
    auto it = iconCache().find(name);
    if (it != iconCache().end()) return it->second;
  }
  // The file is read without the lock. If two threads load the same icon, try_emplace keeps the
  // first one stored and both return that.
  if (auto path = Bundle::bundleForClass(*this).pathForResource(iconRootName(), "tiff")) {
    QImage image = imageWithContentsOfFile(*path);
    if (!image.isNull()) {
      std::lock_guard<std::mutex> guard(iconsLock);
      return iconCache().try_emplace(name, std::move(image)).first->second;
    }
  }
  return unknownIcon();
}

QImage Interface::unknownIcon() const {
  // Any nonzero type gets the engine image here, while runImmediateDialog() accepts only 1 as an
  // engine.
  return interfaceType() != 0 ? sharedImages().engineType : sharedImages().module;
}

QImage Interface::previewIconForEngineData(const EngineData* data) const {
  if (auto path = previewIconPathForEngineData(data)) {
    QImage image = imageWithContentsOfFile(*path);
    if (!image.isNull()) return image;
  }
  return sharedImages().defaultPreview;
}

// The type picks both the kind of data and the inspector class, so the two match; any type but 0
// and 1 beeps before data is made.
void Interface::runImmediateDialog() const {
  const std::string root = iconRootName();
  std::shared_ptr<EngineData> data;
  std::string inspectorName;
  switch (interfaceType()) {
    case 0:
      data = ActionData::engineDataForRootName(root);
      inspectorName = "ActionInspector";
      break;
    case 1:
      data = EngineData::engineDataForRootName(root);
      inspectorName = "EngineInspector";
      break;
    default:
      beep();
      return;
  }
  data->setTitle(BundleManager::sharedInstance().displayNameForRootName(root));
  auto inspector = ClassRegistry::shared().create<ParameterInspector>(inspectorName);
  if (!inspector) {
    beep();
    return;
  }
  inspector->inspectEngine(data, 2);
}

void Interface::sendClassHook(CustomHook hook, NSPoint point, Layer* layer, Document* document) const {
  switch (hook) {
    case CustomHook::MouseDown: return classCustomMouseDown(point, layer, document);
    case CustomHook::MouseDragged: return classCustomMouseDragged(point, layer, document);
    case CustomHook::MouseUp: return classCustomMouseUp(point, layer, document);
  }
}

// The provider is copied under its lock and called outside it, so it may itself replace the
// provider without a deadlock. The selected action's class hook runs on an instance made for this
// event; if that class also has live panels, the hook runs again for each of them.
void Interface::privateCustomMessage(CustomHook hook, NSPoint point, Layer* layer, Document* document) {
  SelectedDataProvider provider;
  {
    std::lock_guard<std::mutex> guard(providerLock);
    provider = selectedDataProvider();
  }
  if (provider)
    if (std::shared_ptr<EngineData> data = provider())
      if (auto name = data->interfaceClass())
        if (auto panelClass = ClassRegistry::shared().create<Interface>(*name))
          panelClass->sendClassHook(hook, point, layer, document);
  // A snapshot: a hook may free a panel or open another.
  for (const std::shared_ptr<Interface>& panel : livePanels()) {
    switch (hook) {
      case CustomHook::MouseDown: panel->customMouseDown(point, layer, document); break;
      case CustomHook::MouseDragged: panel->customMouseDragged(point, layer, document); break;
      case CustomHook::MouseUp: panel->customMouseUp(point, layer, document); break;
    }
    panel->sendClassHook(hook, point, layer, document);
  }
}

void Interface::setSelectedActionDataProvider(SelectedDataProvider provider) {
  std::lock_guard<std::mutex> guard(providerLock);
  selectedDataProvider() = std::move(provider);
}

void Interface::applicationWillTerminate() {}

bool Interface::observesTermination() { return terminationObserved; }

// Turns weak entries into strong ones, so the panels returned stay alive while the caller keeps
// the list; entries whose panel is already being freed are skipped.
std::vector<std::shared_ptr<Interface>> Interface::livePanels() {
  std::lock_guard<std::mutex> guard(panelsLock);
  std::vector<std::shared_ptr<Interface>> panels;
  for (const auto& weak : panelList())
    if (auto panel = weak.lock()) panels.push_back(std::move(panel));
  return panels;
}

// --- a live panel ---

void Interface::initWithEngineData(const EngineData& data) {
  // Widgets need the widget application; without it the panel has no views.
  if (InterfaceNib nib = interfaceNibNamed(nibName() + ".nib");
      nib && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QWidget* window = nib(*this);
    // A nib connects the outlets while it runs, so when it returns no window, the one around the
    // detail view, if any, becomes the panel.
    inspectorPanel_ = window ? window : (detailView_ ? detailView_->window() : nullptr);
  }
  updateToReflectEngineData(data);
  // An instance that no shared_ptr owns has an expired weak_from_this() and stays off the list.
  if (std::weak_ptr<Interface> self = weak_from_this(); !self.expired()) {
    std::lock_guard<std::mutex> guard(panelsLock);
    panelList().push_back(std::move(self));
  }
}
