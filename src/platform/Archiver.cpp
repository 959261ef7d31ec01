/*
 * Turns a graph of objects into one byte stream and, on request, saves it to a file. Values are
 * appended to a body buffer as they are encoded, while the class table grows beside it;
 * archivedData joins the two at the end, since the table goes first but is known only once
 * encoding is over. A process-wide registry, filled through registerClass, supplies the name,
 * version and bases of a class. Failure is sticky: later scalar calls may still append bytes, but
 * archivedData then answers nothing.
 */
#include "platform/Archiver.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cstring>
#include <mutex>

#include "platform/ArchiveFormat.h"

using namespace archiveformat;

namespace {

struct ClassInfo {
  int version;
  std::type_index type;
  std::vector<std::type_index> bases;
  bool concrete;
};

// The two maps are changed together under the lock; classIndex and encodeObject go from type to
// name to ClassInfo and rely on both entries being there.
struct ArchivableClasses {
  std::mutex lock;
  std::unordered_map<std::string, ClassInfo> byName;
  std::unordered_map<std::type_index, std::string> byType;
};

// Built on first call, so registrations run by static initializers in other source files find it
// ready whatever their order.
ArchivableClasses& archivableClasses() {
  static ArchivableClasses classes;
  return classes;
}

}  // namespace

namespace archiving {

void registerClass(const std::string& name, int version, std::type_index type,
                   std::vector<std::type_index> bases, bool concrete) {
  auto& c = archivableClasses();
  std::lock_guard<std::mutex> guard(c.lock);
  // Registering a name again replaces its earlier entry.
  c.byName.insert_or_assign(name, ClassInfo{version, type, std::move(bases), concrete});
  c.byType.insert_or_assign(type, name);
}

int versionOfClass(const std::string& name) {
  auto& c = archivableClasses();
  std::lock_guard<std::mutex> guard(c.lock);
  auto it = c.byName.find(name);
  return it == c.byName.end() ? -1 : it->second.version;
}

}  // namespace archiving

Archiver::Archiver() = default;
Archiver::~Archiver() = default;

void Archiver::put(uint8_t tag) { body_.push_back(tag); }

void Archiver::putRaw(const void* bytes, size_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  body_.insert(body_.end(), p, p + length);
}

// Seven bits a byte, lowest first, with the high bit set on all but the last: 300 becomes AC 02,
// and 0 is a single 00.
void Archiver::putVarint(uint64_t v) {
  while (v >= 0x80) {
    body_.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  body_.push_back(static_cast<uint8_t>(v));
}

namespace {
// Lowest byte first on any host. Callers pass unsigned values, so a negative int32 goes out as its
// two's complement: -2 becomes FE FF FF FF.
template <class U>
void appendLE(std::vector<uint8_t>& out, U v) {
  for (size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void appendVarint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v));
}
}  // namespace

void Archiver::encodeInt(int32_t v) {
  put(kInt32);
  appendLE(body_, static_cast<uint32_t>(v));
}

void Archiver::encodeInt64(int64_t v) {
  put(kInt64);
  appendLE(body_, static_cast<uint64_t>(v));
}

void Archiver::encodeBool(bool v) {
  put(kBool);
  put(v ? 1 : 0);
}

void Archiver::encodeFloat(float v) {
  uint32_t bits;
  // Copies the bit pattern, so negative zero and NaN payloads survive.
  std::memcpy(&bits, &v, sizeof bits);
  put(kFloat);
  appendLE(body_, bits);
}

void Archiver::encodeDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  put(kDouble);
  appendLE(body_, bits);
}

void Archiver::encodeString(const std::string& s) {
  put(kString);
  putVarint(s.size());
  putRaw(s.data(), s.size());
}

void Archiver::encodeData(const void* bytes, size_t length) {
  // Null bytes are fine with length 0, which writes an empty value.
  if (length && !bytes) return fail();
  put(kData);
  putVarint(length);
  if (length) putRaw(bytes, length);
}

void Archiver::encodeCount(size_t n) {
  put(kCount);
  putVarint(n);
}

// Index of a class in the table, adding it and its archivable bases (so a
// base class can ask for its own version when reading).
uint64_t Archiver::classIndex(const std::string& name) {
  auto it = classIndexes_.find(name);
  if (it != classIndexes_.end()) return it->second;
  // Collected under the lock, class first and bases after it; the table itself belongs to this
  // archiver and needs no lock.
  std::vector<std::pair<std::string, int32_t>> add;
  {
    auto& c = archivableClasses();
    std::lock_guard<std::mutex> guard(c.lock);
    const ClassInfo& info = c.byName.at(name);
    add.emplace_back(name, info.version);
    for (const auto& base : info.bases) {
      auto b = c.byType.find(base);
      if (b == c.byType.end()) continue;  // a kind that is not archivable itself
      add.emplace_back(b->second, c.byName.at(b->second).version);
    }
  }
  for (const auto& [n, v] : add) {
    if (classIndexes_.count(n)) continue;
    // The index is the position the next line fills. A new class with one new base, in an empty
    // table, gets 0 and its base 1.
    classIndexes_.emplace(n, classes_.size());
    classes_.emplace_back(n, v);
  }
  return classIndexes_.at(name);
}

void Archiver::encodeObject(const std::shared_ptr<const Archivable>& object) {
  if (failed_) return;
  if (!object) return put(kNil);
  auto w = written_.find(object.get());
  if (w != written_.end()) {
    if (!w->second.complete) return fail();  // an owning cycle
    put(kReference);
    putVarint(w->second.id);
    return;
  }
  std::string name;
  const Archivable& dynamic = *object;
  // The dynamic type must itself be registered; an unregistered subclass fails instead of being
  // written as its base.
  const std::type_index type(typeid(dynamic));
  {
    auto& c = archivableClasses();
    std::lock_guard<std::mutex> guard(c.lock);
    auto it = c.byType.find(type);
    if (it == c.byType.end() || !c.byName.at(it->second).concrete) return fail();
    name = it->second;
  }
  if (name.empty() || name.size() > kMaxClassNameLength) return fail();
  // The outermost object is checked at depth 0, so 512 nested objects pass and the next one fails.
  if (depth_ >= kMaxDepth) return fail();
  const uint64_t index = classIndex(name);
  const uint64_t id = nextId_++;
  // Entered before the object's own values are encoded, so its children can refer back to it and
  // an owning cycle meets complete == false. The id is taken here too, which numbers a parent
  // before its children.
  written_.emplace(object.get(), Written{object, id, false});
  put(kNewObject);
  putVarint(index);
  ++depth_;
  object->encodeWithCoder(*this);
  --depth_;
  put(kEndObject);
  written_.at(object.get()).complete = true;
}

void Archiver::encodeConditionalObject(const Archivable* object) {
  if (failed_) return;
  // Unlike encodeObject, this accepts an entry that is still incomplete, which is the usual state
  // of a parent.
  auto w = object ? written_.find(object) : written_.end();
  if (w == written_.end()) return put(kNil);
  put(kReference);
  putVarint(w->second.id);
}

void Archiver::encodeConditionalObject(const std::shared_ptr<const Archivable>& object) {
  encodeConditionalObject(object.get());
}

std::vector<uint8_t> Archiver::archivedData() const {
  if (failed_) return {};
  std::vector<uint8_t> out;
  size_t tableSize = 16;
  // An upper bound for each entry: at most 10 bytes of varint length plus 4 of version, besides
  // the name.
  for (const auto& c : classes_) tableSize += c.first.size() + 14;
  out.reserve(sizeof kMagic + 4 + tableSize + body_.size());
  out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
  appendLE(out, kFormatVersion);
  appendVarint(out, classes_.size());
  for (const auto& [name, version] : classes_) {
    appendVarint(out, name.size());
    out.insert(out.end(), name.begin(), name.end());
    appendLE(out, static_cast<uint32_t>(version));
  }
  out.insert(out.end(), body_.begin(), body_.end());
  return out;
}

std::vector<uint8_t> Archiver::archivedDataWithRootObject(const std::shared_ptr<const Archivable>& root) {
  Archiver coder;
  coder.encodeObject(root);
  return coder.archivedData();
}

bool Archiver::archiveRootObjectToFile(const std::shared_ptr<const Archivable>& root, const std::string& path) {
  const std::vector<uint8_t> data = archivedDataWithRootObject(root);
  // Empty only after a failure: a null root still gives 14 bytes, made of magic, format version, a
  // zero class count and the nil tag.
  if (data.empty()) return false;
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size())) !=
      static_cast<qint64>(data.size())) {
    file.cancelWriting();
    return false;
  }
  // The target keeps its old content until this succeeds.
  return file.commit();
}
