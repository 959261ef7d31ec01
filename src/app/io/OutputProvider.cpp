/*
 * Gives save formats their shared behaviour: names read from a property list called after the
 * class, an options view built on demand, and parameters remembered per format description. The
 * remembered ones sit in one static store, common to all provider instances; its first use loads
 * them from the user defaults, and quitting the application writes them back. Subclasses supply
 * the view, the built-in values and the writer.
 */
#include "app/io/OutputProvider.h"

#include <QCoreApplication>
#include <QWidget>

#include "app/io/DocumentWriter.h"
#include "app/io/SaveParameters.h"
#include "platform/Bundle.h"
#include "platform/ClassRegistry.h"
#include "platform/UserDefaults.h"

namespace {

const std::string defaultsKey = "ExportFormatDefaults";

struct Remembered {
  PlistValue formats = PlistValue::Dictionary{};
  bool launched = false;
  bool watchingQuit = false;
};

Remembered& remembered() {
  static Remembered r;
  if (!r.launched) {
    // Set before the call because launched() comes back into this function; the other way round it
    // would recurse without end.
    r.launched = true;
    OutputProvider::launched();
  }
  // An early first use may find no application object; later calls try again until one exists, and
  // the hook is then set once.
  if (!r.watchingQuit && QCoreApplication::instance()) {
    r.watchingQuit = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { OutputProvider::terminate(); });
  }
  return r;
}

std::vector<std::string> strings(const PlistValue& array) {
  std::vector<std::string> out;
  if (!array.isArray()) return out;
  for (const PlistValue& item : array.asArray())
    if (item.isString()) out.push_back(item.asString());
  return out;
}

}  // namespace

OutputProvider::OutputProvider() = default;
OutputProvider::~OutputProvider() = default;

std::string OutputProvider::className() const { return ClassRegistry::shared().nameOf(*this); }

PlistValue OutputProvider::descriptionResource() const {
  const std::string name = className();
  if (name.empty()) return PlistValue();
  const auto path = Bundle::bundleForClass(*this).pathForResource(name, "plist");
  if (!path) return PlistValue();
  const auto value = PropertyList::readFile(*path);
  return value && value->isDictionary() ? *value : PlistValue();
}

std::vector<std::string> OutputProvider::outputFormatDescriptions() const {
  return strings(descriptionResource().objectForKey("OutputFormatDescriptions"));
}

std::vector<std::string> OutputProvider::localizedOutputFormatDescriptions() const {
  return strings(descriptionResource().objectForKey("LocalOutputFormatDescriptions"));
}

std::shared_ptr<DocumentWriter> OutputProvider::writerForFormatDescription(const std::string&) { return nullptr; }

QWidget* OutputProvider::customViewForFormatDescription(const std::string&) { return box(); }

PlistValue OutputProvider::currentParametersForFormatDescription(const std::string&) {
  PlistValue parameters = PlistValue::Dictionary{};
  parameters.setObjectForKey(SaveParameters::outputFileExtensionKey, outputFormatExtension());
  return parameters;
}

PlistValue OutputProvider::defaultParametersForFormatDescription(const std::string& description) {
  // A remembered dictionary is taken whole, with no built-in values filled in for keys it lacks.
  const PlistValue stored = defaultParametersFor(description);
  if (stored.isDictionary()) return stored;
  return builtInDefaults();
}

PlistValue OutputProvider::builtInDefaults() const { return PlistValue::Dictionary{}; }

void OutputProvider::setupCustomViewFromParameters(const PlistValue&) {}

QWidget* OutputProvider::box() {
  if (!madeBox_) {
    // Set first, so makeView runs once even if it returns null.
    madeBox_ = true;
    box_.reset(makeView());
  }
  return box_.get();
}

PlistValue OutputProvider::defaultParametersFor(const std::string& description) {
  return remembered().formats.objectForKey(description);
}

void OutputProvider::setDefaultParameters(const PlistValue& parameters, const std::string& description) {
  if (description.empty() || !parameters.isDictionary()) return;
  // Replaces the format's whole entry, in memory only; terminate() stores it.
  remembered().formats.setObjectForKey(description, parameters);
}

void OutputProvider::launched() {
  const auto text = UserDefaults::standardUserDefaults().stringForKey(defaultsKey);
  if (!text) return;
  const auto stored = PropertyList::fromText(*text);
  if (!stored || !stored->isDictionary()) return;
  Remembered& r = remembered();
  for (const auto& [description, parameters] : stored->asDictionary())
    if (parameters.isDictionary()) r.formats.setObjectForKey(description, parameters);
}

void OutputProvider::terminate() {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // remembered() loads the stored values first if nothing has yet, so they are written back rather
  // than lost.
  defaults.setString(PropertyList::toText(remembered().formats), defaultsKey);
  defaults.synchronize();
}

// Loading comes before the clearing, so a later first use does not bring the old values back; the
// stored copy stays until terminate() runs.
void OutputProvider::resetDefaults() { remembered().formats = PlistValue::Dictionary{}; }
