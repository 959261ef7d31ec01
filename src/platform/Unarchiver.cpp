/*
 * Turns a tagged byte stream back into values and a graph of shared objects. Construction parses
 * the header at once, filling the class table that later object records index. The decode calls
 * then share one read position and check each value's tag, so they must come in the order the
 * stream was laid out. Objects fill themselves by calling back into this decoder from
 * initWithCoder. After a failed read the decoders give zero, empty or null.
 */
#include <QFile>
#include <QString>

#include <cstring>
#include <limits>

#include "platform/ArchiveFormat.h"
#include "platform/Archiver.h"

using namespace archiveformat;

Unarchiver::Unarchiver(std::vector<uint8_t> data) : owned_(std::move(data)) {
  bytes_ = owned_.data();
  size_ = owned_.size();
  readHeader();
}

// The bytes are borrowed, so the caller keeps them alive while decoding. Null counts as length
// zero and fails in the header.
Unarchiver::Unarchiver(const uint8_t* bytes, size_t length) : bytes_(bytes), size_(bytes ? length : 0) {
  readHeader();
}

Unarchiver::~Unarchiver() = default;

// Comparing with what remains, not adding to pos_, keeps a huge length from wrapping. A refused
// read leaves out and pos_ untouched.
bool Unarchiver::takeRaw(void* out, size_t length) {
  if (failed_ || length > remaining()) {
    failed_ = true;
    return false;
  }
  if (length) std::memcpy(out, bytes_ + pos_, length);
  pos_ += length;
  return true;
}

// Seven bits per byte, lowest group first; a set high bit means another byte follows. AC 02 gives
// 44 + (2 << 7) = 300.
bool Unarchiver::takeVarint(uint64_t& out) {
  out = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    uint8_t b;
    if (!takeRaw(&b, 1)) return false;
    // The tenth byte may carry only the top bit of a 64-bit value.
    if (shift == 63 && b > 1) break;
    out |= static_cast<uint64_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) return true;
  }
  failed_ = true;
  return false;
}

bool Unarchiver::take(uint8_t tag) {
  uint8_t b;
  if (!takeRaw(&b, 1)) return false;
  if (b != tag) failed_ = true;
  return !failed_;
}

namespace {
template <class U>
U fromLE(const uint8_t* p) {
  U v = 0;
  // The cast comes before the shift because a plain int could not hold the upper bytes of a 64-bit
  // value.
  for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(p[i]) << (8 * i);
  return v;
}
}  // namespace

void Unarchiver::readHeader() {
  char magic[sizeof kMagic];
  uint8_t word[4];
  if (!takeRaw(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return fail();
  if (!takeRaw(word, 4) || fromLE<uint32_t>(word) != kFormatVersion) return fail();
  uint64_t count;
  // Each entry takes at least a length byte, one name byte and the version.
  if (!takeVarint(count) || count > remaining() / 6) return fail();
  classes_.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t length;
    if (!takeVarint(length) || length == 0 || length > kMaxClassNameLength || length > remaining()) return fail();
    std::string name(reinterpret_cast<const char*>(bytes_ + pos_), length);
    pos_ += length;
    if (!takeRaw(word, 4)) return fail();
    const auto version = static_cast<int32_t>(fromLE<uint32_t>(word));
    // Only names of archivable classes, each once.
    if (archiving::versionOfClass(name) < 0) return fail();
    for (const auto& c : classes_)
      if (c.first == name) return fail();
    classes_.emplace_back(std::move(name), version);
  }
}

bool Unarchiver::atEnd() const { return !failed_ && pos_ == size_; }

// The version stored in the data, not the one the running program reports; -1 when the header does
// not list the class.
int Unarchiver::versionForClassName(const std::string& name) const {
  for (const auto& [n, v] : classes_)
    if (n == name) return v;
  return -1;
}

// A stored zero and a failed read return the same value, so the result alone does not show
// failure.
int32_t Unarchiver::decodeInt() {
  uint8_t b[4];
  if (!take(kInt32) || !takeRaw(b, 4)) return 0;
  return static_cast<int32_t>(fromLE<uint32_t>(b));
}

int64_t Unarchiver::decodeInt64() {
  uint8_t b[8];
  if (!take(kInt64) || !takeRaw(b, 8)) return 0;
  return static_cast<int64_t>(fromLE<uint64_t>(b));
}

bool Unarchiver::decodeBool() {
  uint8_t b;
  if (!take(kBool) || !takeRaw(&b, 1)) return false;
  if (b > 1) {
    fail();
    return false;
  }
  return b == 1;
}

float Unarchiver::decodeFloat() {
  uint8_t b[4];
  if (!take(kFloat) || !takeRaw(b, 4)) return 0.0f;
  const uint32_t bits = fromLE<uint32_t>(b);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double Unarchiver::decodeDouble() {
  uint8_t b[8];
  if (!take(kDouble) || !takeRaw(b, 8)) return 0.0;
  const uint64_t bits = fromLE<uint64_t>(b);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string Unarchiver::decodeString() {
  uint64_t length;
  if (!take(kString) || !takeVarint(length)) return {};
  if (length > remaining()) {
    fail();
    return {};
  }
  std::string s(reinterpret_cast<const char*>(bytes_ + pos_), length);
  pos_ += length;
  return s;
}

std::vector<uint8_t> Unarchiver::decodeData() {
  uint64_t length;
  if (!take(kData) || !takeVarint(length)) return {};
  if (length > remaining()) {
    fail();
    return {};
  }
  std::vector<uint8_t> d(bytes_ + pos_, bytes_ + pos_ + length);
  pos_ += length;
  return d;
}

size_t Unarchiver::decodeCount(size_t minBytesPerElement) {
  uint64_t n;
  if (!take(kCount) || !takeVarint(n)) return 0;
  if (minBytesPerElement == 0) minBytesPerElement = 1;
  // Dividing avoids an overflowing product. With 100 bytes left and 8 per element, 12 passes and
  // 13 fails, so callers can size storage by the result.
  if (n > remaining() / minBytesPerElement) {
    fail();
    return 0;
  }
  return static_cast<size_t>(n);
}

std::shared_ptr<Archivable> Unarchiver::decodeObjectOfKind(KindCheck isKindOf, bool conditional) {
  uint8_t tag;
  if (!takeRaw(&tag, 1)) return nullptr;
  // A stored nil returns null without marking a failure.
  if (tag == kNil) return nullptr;
  if (tag == kReference) {
    uint64_t id;
    if (!takeVarint(id)) return nullptr;
    // Owning references only to objects read completely: no cycles.
    if (id >= objects_.size() || (!conditional && !objects_[id].complete) ||
        !isKindOf(classes_[objects_[id].classIndex].first)) {
      fail();
      return nullptr;
    }
    // A conditional reference may get an object still inside its initWithCoder, such as a child's
    // pointer to its parent.
    return objects_[id].object;
  }
  // A back pointer is never the object's own occurrence.
  if (tag != kNewObject || conditional) {
    fail();
    return nullptr;
  }
  uint64_t index;
  if (!takeVarint(index)) return nullptr;
  // The kind is checked before creation, so an object of an unwanted class is never built. The
  // depth limit bounds the recursion through initWithCoder.
  if (index >= classes_.size() || depth_ >= kMaxDepth || !isKindOf(classes_[index].first)) {
    fail();
    return nullptr;
  }
  std::shared_ptr<Archivable> object = ClassRegistry::shared().create<Archivable>(classes_[index].first);
  if (!object) {
    fail();
    return nullptr;
  }
  const size_t slot = objects_.size();
  // Entered before its contents are read, so ids follow the order in which objects start: the root
  // is 0, its first new child 1. Nested objects may reallocate the vector, hence the slot index
  // instead of a reference.
  objects_.push_back(Read{object, index, false});
  ++depth_;
  bool ok = false;
  try {
    ok = object->initWithCoder(*this);
  } catch (const std::exception&) {
    ok = false;
  }
  --depth_;
  // The end marker catches an initWithCoder that consumed too little or too much.
  if (!ok || failed_ || !take(kEndObject)) {
    fail();
    return nullptr;
  }
  objects_[slot].complete = true;
  return object;
}

bool Unarchiver::readFile(const std::string& path, std::vector<uint8_t>& out) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  if (size <= 0 || static_cast<uint64_t>(size) > std::numeric_limits<size_t>::max()) return false;
  out.resize(static_cast<size_t>(size));
  qint64 done = 0;
  while (done < size) {
    const qint64 n = file.read(reinterpret_cast<char*>(out.data()) + done, size - done);
    // A read may return less than asked, so the loop continues; no progress before the expected
    // size is a failure, with out already resized.
    if (n <= 0) return false;
    done += n;
  }
  return true;
}
