#pragma once
// Our own versioned binary stream of object graphs.
//
// A stream is: a magic, a format version, a class table (every class name
// that occurs, with the version it was written at, including the archivable
// base classes of each, so that a superclass can ask for its own version),
// then the values in the order they were encoded. Every value carries a type
// tag, so a reader asking for the wrong type fails instead of misreading.
// Each object is written once; later occurrences are references to it.
//
// Graphs and back pointers:
// - encodeObject owns: the reader hands the object out only once it has been
//   read completely, so an owning cycle can neither be written (the archiver
//   fails) nor read (the unarchiver fails). Decoded owning graphs are acyclic.
// - Back pointers (a child's parent) go through encodeConditionalObject: the
//   object is written by reference when it is already in the stream (written
//   or being written, as a parent is while its children are), otherwise as
//   nil. decodeConditionalObject may answer an object that is still being
//   read; keep it as a plain or weak pointer, never as an owning one, and
//   treat it as a hint from outside (a group sets its children's parent
//   itself after reading them).
//
// Reading checks every tag, length, count and reference against the input
// that remains; the first problem fails the unarchiver, later reads answer
// 0 / false / empty, and the top-level unarchive answers an empty pointer.
// Classes named in a stream are made only through ClassRegistry and only
// when registered with OV_REGISTER_ARCHIVABLE and of the kind asked for.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/ClassRegistry.h"

class Archiver;
class Unarchiver;

class Archivable {  // every archived class derives from it
 public:
  virtual ~Archivable() = default;
  virtual void encodeWithCoder(Archiver& coder) const = 0;  // superclass's values first, then own
  virtual bool initWithCoder(Unarchiver& coder) = 0;         // same order; false: damaged
};

// The archivable classes: name, version, the type and the kinds it may be
// decoded as. Abstract classes are recorded only for their version.
namespace archiving {
void registerClass(const std::string& name, int version, std::type_index type,
                   std::vector<std::type_index> bases, bool concrete);
// Version of a registered archivable class, -1 when there is none.
int versionOfClass(const std::string& name);

template <class T, class... Bases>
void registerArchivable(const char* name, int version) {
  static_assert(std::is_base_of_v<Archivable, T>, "archivable classes derive from Archivable");
  if constexpr (!std::is_abstract_v<T>) ClassRegistry::shared().registerClass<T, Archivable, Bases...>(name);
  registerClass(name, version, typeid(T), {std::type_index(typeid(Bases))...}, !std::is_abstract_v<T>);
}
}  // namespace archiving

// Registers an archivable class with its version and the kinds it may be
// decoded as: OV_REGISTER_ARCHIVABLE(BitmapUndoEntry, 1, UndoEntry).
// An abstract class registers only its version: OV_REGISTER_ARCHIVABLE(UndoEntry, 1).
#define OV_REGISTER_ARCHIVABLE(Class, version, ...)                                        \
  namespace {                                                                              \
  const bool OV_REGISTER_CLASS_CAT(ovArchivable_, __LINE__) = [] {                         \
    archiving::registerArchivable<Class __VA_OPT__(, ) __VA_ARGS__>(#Class, (version));     \
    return true;                                                                           \
  }();                                                                                     \
  }

class Archiver {
 public:
  Archiver();
  ~Archiver();
  Archiver(const Archiver&) = delete;
  Archiver& operator=(const Archiver&) = delete;

  void encodeInt(int32_t);
  void encodeInt64(int64_t);
  void encodeBool(bool);
  void encodeFloat(float);
  void encodeDouble(double);
  void encodeString(const std::string&);
  void encodeData(const void* bytes, size_t length);
  // A number of elements that follow (read back with decodeCount).
  void encodeCount(size_t);
  // May be null; the same object twice is written once, then by reference.
  void encodeObject(const std::shared_ptr<const Archivable>&);
  // A back pointer: by reference when the object is already in the stream, else nil.
  void encodeConditionalObject(const std::shared_ptr<const Archivable>&);
  void encodeConditionalObject(const Archivable* object);
  // An array of objects: a count, then each (an array never holds nil).
  template <class T>
  void encodeObjects(const std::vector<std::shared_ptr<T>>& objects) {
    encodeCount(objects.size());
    for (const auto& o : objects) {
      if (!o) return fail();
      encodeObject(o);
    }
  }

  // Writing an unregistered class, an owning cycle or a graph nested too deep fails.
  bool failed() const { return failed_; }
  void fail() { failed_ = true; }
  // The complete stream so far; empty once failed.
  std::vector<uint8_t> archivedData() const;

  static std::vector<uint8_t> archivedDataWithRootObject(const std::shared_ptr<const Archivable>&);
  // Atomic: a temporary file beside the target, renamed over it when complete.
  static bool archiveRootObjectToFile(const std::shared_ptr<const Archivable>&, const std::string& path);

 private:
  struct Written {
    std::shared_ptr<const Archivable> object;  // kept alive so no address is reused
    uint64_t id;
    bool complete;
  };
  void put(uint8_t tag);
  void putRaw(const void* bytes, size_t length);
  void putVarint(uint64_t);
  uint64_t classIndex(const std::string& name);

  std::vector<uint8_t> body_;
  std::vector<std::pair<std::string, int32_t>> classes_;
  std::unordered_map<std::string, uint64_t> classIndexes_;
  std::unordered_map<const Archivable*, Written> written_;
  uint64_t nextId_ = 0;
  int depth_ = 0;
  bool failed_ = false;
};

class Unarchiver {
 public:
  // Reads a copy of, or takes over, the data.
  explicit Unarchiver(std::vector<uint8_t> data);
  // Reads memory that must stay valid while the unarchiver lives.
  Unarchiver(const uint8_t* bytes, size_t length);
  ~Unarchiver();
  Unarchiver(const Unarchiver&) = delete;
  Unarchiver& operator=(const Unarchiver&) = delete;

  int32_t decodeInt();
  int64_t decodeInt64();
  bool decodeBool();
  float decodeFloat();
  double decodeDouble();
  std::string decodeString();
  std::vector<uint8_t> decodeData();
  // A count written with encodeCount; fails when more elements than the
  // remaining input could hold, each taking at least minBytesPerElement.
  size_t decodeCount(size_t minBytesPerElement = 1);

  // Only a registered archivable class of kind T; empty for nil or on failure.
  template <class T>
  std::shared_ptr<T> decodeObject() {
    return castTo<T>(decodeObjectOfKind(&isKind<T>, false));
  }
  // A back pointer written with encodeConditionalObject (see the top of this file).
  template <class T>
  std::shared_ptr<T> decodeConditionalObject() {
    return castTo<T>(decodeObjectOfKind(&isKind<T>, true));
  }
  // An array written with encodeObjects; every element of kind T, none nil.
  template <class T>
  std::vector<std::shared_ptr<T>> decodeObjects() {
    std::vector<std::shared_ptr<T>> out;
    const size_t n = decodeCount();
    for (size_t i = 0; i < n && !failed(); ++i) {
      auto o = decodeObject<T>();
      if (!o) {
        fail();
        break;
      }
      out.push_back(std::move(o));
    }
    if (failed()) out.clear();
    return out;
  }

  // The version the named class was written at; -1 when the stream names no such class.
  int versionForClassName(const std::string& name) const;
  bool failed() const { return failed_; }
  void fail() { failed_ = true; }  // any short read or bad reference fails
  // True when every byte of the stream has been read.
  bool atEnd() const;

  template <class T>
  static std::shared_ptr<T> unarchiveObjectWithData(const std::vector<uint8_t>& data) {
    Unarchiver coder(data.data(), data.size());
    return coder.decodeRoot<T>();
  }
  template <class T>
  static std::shared_ptr<T> unarchiveObjectWithFile(const std::string& path) {
    std::vector<uint8_t> data;
    if (!readFile(path, data)) return nullptr;
    return unarchiveObjectWithData<T>(data);
  }

 private:
  using KindCheck = bool (*)(const std::string&);
  template <class T>
  static bool isKind(const std::string& name) {
    return ClassRegistry::shared().isKindOf<T>(name);
  }
  template <class T>
  std::shared_ptr<T> castTo(std::shared_ptr<Archivable> object) {
    if (!object) return nullptr;
    if constexpr (std::is_same_v<T, Archivable>) {
      return object;
    } else {
      auto cast = std::dynamic_pointer_cast<T>(object);
      if (!cast) fail();
      return cast;
    }
  }
  // The root object and nothing after it.
  template <class T>
  std::shared_ptr<T> decodeRoot() {
    auto root = decodeObject<T>();
    if (failed() || !atEnd()) return nullptr;
    return root;
  }
  static bool readFile(const std::string& path, std::vector<uint8_t>& out);

  std::shared_ptr<Archivable> decodeObjectOfKind(KindCheck isKindOf, bool conditional);
  void readHeader();
  bool take(uint8_t tag);
  bool takeRaw(void* out, size_t length);
  bool takeVarint(uint64_t& out);
  size_t remaining() const { return size_ - pos_; }

  struct Read {
    std::shared_ptr<Archivable> object;
    uint64_t classIndex;
    bool complete;
  };
  std::vector<uint8_t> owned_;
  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  std::vector<std::pair<std::string, int32_t>> classes_;
  std::vector<Read> objects_;
  int depth_ = 0;
  bool failed_ = false;
};
