#pragma once
// Classes looked up by their exact name: principal classes of modules,
// engine names in parameter dictionaries, classes named in archives.
//
// A class registers once under its name together with the kinds (base
// classes) it may be made as. Lookups ask for a kind, so a name from outside
// can only ever produce a registered class of the expected kind.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

class ClassRegistry {
 public:
  using AnyFactory = std::function<std::shared_ptr<void>()>;

  static ClassRegistry& shared();

  // Registers T under `name`, makeable as T itself and as each of Bases.
  // T must be default constructible; see registerFactory otherwise.
  template <class T, class... Bases>
  void registerClass(const std::string& name) {
    registerFactory<T, T, Bases...>(name, [] { return std::make_shared<T>(); });
  }

  // Registers T with its own factory (for classes without a default constructor).
  template <class T, class... Bases>
  void registerFactory(const std::string& name, std::function<std::shared_ptr<T>()> make) {
    std::vector<std::pair<std::type_index, AnyFactory>> kinds{
        {typeid(T), [make] { return std::static_pointer_cast<void>(make()); }},
        {typeid(Bases), [make] { return std::static_pointer_cast<void>(std::shared_ptr<Bases>(make())); }}...};
    add(name, typeid(T), std::move(kinds));
  }

  // A new instance of the class named `name` as a Base, or empty when no such
  // class is registered or it is not of kind Base.
  template <class Base>
  std::shared_ptr<Base> create(const std::string& name) const {
    AnyFactory f = factory(name, typeid(Base));
    if (!f) return nullptr;
    return std::static_pointer_cast<Base>(f());
  }

  bool isRegistered(const std::string& name) const;
  template <class Base>
  bool isKindOf(const std::string& name) const {
    return static_cast<bool>(factory(name, typeid(Base)));
  }

  // The registered name of the dynamic type of `object`, or "" when unregistered.
  template <class T>
  std::string nameOf(const T& object) const {
    return nameForType(typeid(object));
  }
  std::string nameForType(const std::type_info& type) const;

  // Every registered name that can be made as Base.
  template <class Base>
  std::vector<std::string> namesOfKind() const {
    return namesForKind(typeid(Base));
  }

 private:
  struct Entry {
    std::type_index type;
    std::vector<std::pair<std::type_index, AnyFactory>> kinds;
  };
  void add(const std::string& name, std::type_index type,
           std::vector<std::pair<std::type_index, AnyFactory>> kinds);
  AnyFactory factory(const std::string& name, std::type_index kind) const;
  std::vector<std::string> namesForKind(std::type_index kind) const;

  mutable std::mutex lock_;
  std::unordered_map<std::string, Entry> byName_;
  std::unordered_map<std::type_index, std::string> byType_;
};

// Registers a class at load time (of the application or of a module):
// OV_REGISTER_CLASS(Document, HVFileWrapper) registers "Document".
#define OV_REGISTER_CLASS_CAT2(a, b) a##b
#define OV_REGISTER_CLASS_CAT(a, b) OV_REGISTER_CLASS_CAT2(a, b)
#define OV_REGISTER_CLASS(Class, ...)                                                    \
  namespace {                                                                            \
  const bool OV_REGISTER_CLASS_CAT(ovRegistered_, __LINE__) = [] {                       \
    ClassRegistry::shared().registerClass<Class __VA_OPT__(, ) __VA_ARGS__>(#Class);     \
    return true;                                                                         \
  }();                                                                                   \
  }
