/*
 * Turns the names kept in engine data into registered classes and makes objects of them. The
 * engine class comes from the data's engine key or the default name; action and panel classes come
 * from the module name plus a suffix. A name that is not registered as the expected kind gives an
 * empty result, which callers must check.
 */
#include "engine/core/Action.h"
#include "engine/core/ActionData.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineData.h"
#include "engine/modules/BundleManager.h"
#include "engine/modules/Interface.h"
#include "platform/ClassRegistry.h"

namespace {
// The module's class root + suffix, when registered as a Kind.
template <class Kind>
std::optional<std::string> moduleClass(const std::optional<std::string>& module, const char* suffix) {
  // With the module "Blur" and the suffix "Interface", the name looked up is "BlurInterface". A
  // missing or empty module stops here, so a bare suffix is never looked up.
  if (!module || module->empty()) return std::nullopt;
  std::string name = *module + suffix;
  if (!ClassRegistry::shared().isKindOf<Kind>(name)) return std::nullopt;
  return name;
}
}  // namespace

std::optional<std::string> EngineData::actionClass() const { return std::nullopt; }

std::optional<std::string> ActionData::actionClass() const { return moduleClass<Action>(module(), "Action"); }

std::optional<std::string> EngineData::engineClass() const {
  const PlistValue named = objectForKey(engineKey);
  // No fallback to the default class when the named one is missing.
  const std::string name = named.isNil() ? defaultEngineClassName() : named.asString();
  if (!ClassRegistry::shared().isKindOf<Engine>(name)) return std::nullopt;
  return name;
}

// The level plays no part in the choice. An engine that refuses the data is dropped, so the caller
// gets either an initialised engine or null.
std::shared_ptr<Engine> EngineData::engineForLevel(int) const {
  const auto name = engineClass();
  if (!name) return nullptr;
  auto engine = ClassRegistry::shared().create<Engine>(*name);
  if (!engine || !engine->initWithEngineData(*this)) return nullptr;
  return engine;
}

std::optional<std::string> EngineData::interfaceClass() const {
  return moduleClass<Interface>(module(), "Interface");
}

namespace {
// The panel class of the data as a bare class object, else the base class.
std::shared_ptr<Interface> panelClassOrBase(const EngineData& data) {
  // The result is never null, which lets the icon methods call it unchecked. Unlike interface(),
  // it does not initialise the panel with the data.
  if (auto name = data.interfaceClass())
    if (auto panelClass = ClassRegistry::shared().create<Interface>(*name)) return panelClass;
  return std::make_shared<Interface>();
}
}  // namespace

std::shared_ptr<Interface> EngineData::interface() const {
  const auto name = interfaceClass();
  if (!name) return nullptr;
  auto panel = ClassRegistry::shared().create<Interface>(*name);
  if (!panel) return nullptr;
  panel->initWithEngineData(*this);
  return panel;
}

QImage EngineData::icon() const { return panelClassOrBase(*this)->icon(); }

QImage EngineData::previewIcon() const { return panelClassOrBase(*this)->previewIconForEngineData(this); }

std::string EngineData::moduleDisplayName() const {
  return BundleManager::sharedInstance().displayNameForRootName(module().value_or(std::string()));
}

// The panel object is temporary: it writes its defaults into this data and is then released.
// Without a panel class the data stays as it is.
void EngineData::applyPanelDefaults() {
  if (auto name = interfaceClass())
    if (auto panelClass = ClassRegistry::shared().create<Interface>(*name))
      panelClass->modifyDataToReflectDefaults(*this);
}
