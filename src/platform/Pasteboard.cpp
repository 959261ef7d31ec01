/*
 * Keeps typed data on the system clipboard or in a private container, supplied up front or on
 * demand. declareTypes installs contents that list types without bytes, and setData fills them in.
 * Reading a declared type that has no bytes yet runs from retrieveData through the provide
 * callback to the owner, who answers with setData before the read returns. The shared State
 * records whether those contents are still the ones shown; a foreign clipboard change ends that
 * and notifies the owner. Strings, property lists and file lists are conversions on top of the
 * byte calls.
 */
#include "platform/Pasteboard.h"
#include "platform/ObjectReferences.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>


void PasteboardOwner::pasteboardChangedOwner(Pasteboard&) {}

namespace {

// Our contents: the declared types, the data provided so far, and the way to
// ask the owner for the rest when Qt (for us or another application) reads a
// type.
class PasteboardMimeData : public QMimeData {
 public:
  QStringList declared;
  std::function<void(const QString&)> provide;

  bool has(const QString& type) const { return provided_.count(type) != 0; }
  void put(const QString& type, QByteArray bytes) { provided_[type] = std::move(bytes); }

  QStringList formats() const override { return declared; }
  bool hasFormat(const QString& type) const override { return declared.contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    auto it = provided_.find(type);
    // The type is marked as asked before the callback runs, so an owner that reads the same type
    // while providing it does not recurse. An owner that writes nothing is not asked again until
    // the next declaration.
    if (it == provided_.end() && declared.contains(type) && asked_.insert(type).second && provide) {
      provide(type);  // the owner answers through Pasteboard::setData
      it = provided_.find(type);
    }
    if (it == provided_.end()) return QVariant();
    return QVariant(it->second);
  }

 private:
  std::map<QString, QByteArray> provided_;
  mutable std::set<QString> asked_;  // each promise is asked for once
};

QClipboard* systemClipboard() {
  // Qt's clipboard needs a GUI application; without one the general pasteboard falls back to
  // private contents.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::clipboard();
}

}  // namespace

struct Pasteboard::State {
  bool onClipboard = false;
  // The contents we declared. On the clipboard, Qt owns them and deletes
  // them when anything replaces them; a private pasteboard keeps its own.
  QPointer<PasteboardMimeData> mine;
  std::unique_ptr<PasteboardMimeData> privateContents;
  bool holding = false;  // whether `mine` is still what the pasteboard shows
  PasteboardOwner* owner = nullptr;  // not owned
  int changeCount = 0;
  QPointer<QClipboard> watched;
  // Destroying this object drops the connection, so the lambda that captures the pasteboard cannot
  // run after the State is gone.
  std::unique_ptr<QObject> watcher;  // context of the clipboard connection
};

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard* general = new Pasteboard(true);  // outlives every owner
  return *general;
}

Pasteboard::Pasteboard() : Pasteboard(false) {}

Pasteboard::Pasteboard(bool onClipboard) : d_(std::make_unique<State>()) { d_->onClipboard = onClipboard; }

Pasteboard::~Pasteboard() {
  if (PasteboardOwner* owner = d_->owner) {
    // Cleared before the call, so nothing the owner does from its callback can reach it again
    // through this pasteboard. The State is still alive at this point.
    d_->owner = nullptr;
    owner->pasteboardChangedOwner(*this);
  }
}

int Pasteboard::changeCount() const { return d_->changeCount; }

void Pasteboard::clipboardChanged() {
  QClipboard* clipboard = d_->watched;
  if (!clipboard) return;
  // The signal also fires for contents declareTypes has just installed, and those were counted
  // there.
  if (d_->holding && d_->mine && clipboard->mimeData(QClipboard::Clipboard) == d_->mine.data()) return;  // our own
  ++d_->changeCount;
  if (!d_->holding) return;
  // Both holding and owner are cleared before the owner is told, because it may declare new types
  // from the callback; clearing them afterwards would wipe out that new declaration.
  d_->holding = false;
  if (PasteboardOwner* owner = d_->owner) {
    d_->owner = nullptr;
    owner->pasteboardChangedOwner(*this);
  }
}

int Pasteboard::declareTypes(const std::vector<std::string>& types, PasteboardOwner* owner) {
  auto* contents = new PasteboardMimeData;
  for (const auto& t : types) {
    const QString type = QString::fromStdString(t);
    if (!contents->declared.contains(type)) contents->declared << type;
  }
  // The captured pasteboard outlives the contents: the general one is never freed, and private
  // contents are destroyed together with the State.
  contents->provide = [this](const QString& type) {
    if (d_->owner && d_->holding) d_->owner->pasteboardProvideDataForType(*this, type.toStdString());
  };

  // An owner that declares again is told too, since its earlier contents are replaced all the
  // same.
  PasteboardOwner* previous = d_->holding ? d_->owner : nullptr;
  d_->owner = owner;
  // The new state must be in place before setMimeData, which can signal a change at once;
  // clipboardChanged recognises the contents as ours by comparing them with this pointer.
  d_->mine = contents;
  d_->holding = true;
  ++d_->changeCount;

  QClipboard* clipboard = d_->onClipboard ? systemClipboard() : nullptr;
  if (clipboard) {
    if (d_->watched != clipboard) {
      // A fresh context object replaces the old one, which also ends any connection made with it.
      // Later declarations on the same clipboard reuse the connection.
      d_->watcher = std::make_unique<QObject>();
      d_->watched = clipboard;
      QObject::connect(clipboard, &QClipboard::changed, d_->watcher.get(), [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) clipboardChanged();
      });
    }
    // Contents may remain here from a declaration made before a GUI application existed.
    d_->privateContents.reset();
    clipboard->setMimeData(contents, QClipboard::Clipboard);  // Qt takes it over
  } else {
    d_->privateContents.reset(contents);
  }
  // Told last, when the new contents are fully installed and the pasteboard can be used from the
  // callback.
  if (previous) previous->pasteboardChangedOwner(*this);
  return d_->changeCount;
}

namespace {

// The clipboard shows whatever was written last, by any application; private contents are readable
// only while held.
const QMimeData* readableContents(bool onClipboard, const QPointer<PasteboardMimeData>& mine, bool holding) {
  if (onClipboard) {
    if (QClipboard* clipboard = systemClipboard()) return clipboard->mimeData(QClipboard::Clipboard);
  }
  return holding ? mine.data() : nullptr;
}

}  // namespace

std::vector<std::string> Pasteboard::types() const {
  std::vector<std::string> out;
  if (const QMimeData* contents = readableContents(d_->onClipboard, d_->mine, d_->holding))
    for (const QString& f : contents->formats()) out.push_back(f.toStdString());
  return out;
}

bool Pasteboard::hasType(const std::string& type) const {
  const QMimeData* contents = readableContents(d_->onClipboard, d_->mine, d_->holding);
  return contents && contents->hasFormat(QString::fromStdString(type));
}

bool Pasteboard::setData(const std::vector<uint8_t>& data, const std::string& type) {
  PasteboardMimeData* contents = d_->holding ? d_->mine.data() : nullptr;
  const QString t = QString::fromStdString(type);
  if (!contents || !contents->declared.contains(t)) return false;
  // The bytes are copied. Empty data still counts as provided, because has() looks for the key and
  // not for a size.
  contents->put(t, QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
  return true;
}

bool Pasteboard::setString(const std::string& text, const std::string& type) {
  return setData(std::vector<uint8_t>(text.begin(), text.end()), type);
}

std::optional<std::vector<uint8_t>> Pasteboard::dataForType(const std::string& type) {
  const QMimeData* contents = readableContents(d_->onClipboard, d_->mine, d_->holding);
  const QString t = QString::fromStdString(type);
  if (!contents || !contents->hasFormat(t)) return std::nullopt;
  const QByteArray bytes = contents->data(t);  // may ask our owner
  // Our own promise that nobody kept gives no data (another application's
  // empty data is still data).
  if (d_->holding && contents == d_->mine.data() && !d_->mine->has(t)) return std::nullopt;
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

QImage Pasteboard::imageData() const {
  const QMimeData* contents = readableContents(d_->onClipboard, d_->mine, d_->holding);
  if (!contents || !contents->hasFormat(QString::fromStdString(QtImagePboardType))) return QImage();
  // A variant that holds no image converts to a null QImage.
  return qvariant_cast<QImage>(contents->imageData());
}

std::optional<std::string> Pasteboard::stringForType(const std::string& type) {
  auto data = dataForType(type);
  if (!data) return std::nullopt;
  return std::string(data->begin(), data->end());
}

bool Pasteboard::setPropertyList(const PlistValue& list, const std::string& type) {
  if (type != NSFilenamesPboardType) return setString(PropertyList::toText(list), type);
  if (!list.isArray()) return false;
  QByteArray uris;
  for (const PlistValue& path : list.asArray()) {
    // One bad entry refuses the whole list before setData is reached, so existing data stays as it
    // was.
    if (!path.isString() || path.asString().empty()) return false;
    uris += QUrl::fromLocalFile(QString::fromStdString(path.asString())).toEncoded() + "\r\n";
  }
  return setData(std::vector<uint8_t>(uris.begin(), uris.end()), type);
}

std::optional<PlistValue> Pasteboard::propertyListForType(const std::string& type) {
  auto text = stringForType(type);
  if (!text) return std::nullopt;
  if (type != NSFilenamesPboardType) return PropertyList::fromText(*text);
  PlistValue::Array paths;
  for (const QByteArray& line : QByteArray::fromStdString(*text).split('\n')) {
    // Splitting at LF leaves a CR on each line, which trimming removes. Lines starting with '#'
    // are comments in a URI list.
    const QByteArray entry = line.trimmed();
    if (entry.isEmpty() || entry.startsWith('#')) continue;
    const QUrl url = QUrl::fromEncoded(entry);
    // Other URLs are dropped, so a list of web links gives an empty array, not nil.
    if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdString());
  }
  return PlistValue(std::move(paths));
}

// Object references

std::string Pasteboard::referenceForObject(const std::shared_ptr<Archivable>& object) {
  return ObjectReferences::referenceFor(object);
}

std::shared_ptr<Archivable> Pasteboard::objectForReference(const std::string& reference) {
  return ObjectReferences::objectFor<Archivable>(reference);
}
