/*
 * Keeps one ordered list of providers and answers questions about formats by searching it. A call
 * with a format description finds the first provider that lists it and forwards to that provider;
 * a file path is matched by extension instead and yields an index, which providerAtIndex turns
 * into a provider. The shared list is filled on first use, and what a failed search returns
 * depends on the call: null, -1, an empty string or an empty dictionary.
 */
#include "app/io/OutputManager.h"

#include <algorithm>

#include "app/io/DocumentWriter.h"
#include "app/io/OutputProvider.h"
#include "kit/StringPaths.h"
#include "platform/ClassRegistry.h"

OutputManager& OutputManager::sharedInstance() {
  static OutputManager* shared = [] {
    auto* manager = new OutputManager;  // lives until the process ends
    // The order here is the order of indices. A name the registry cannot create is skipped, which
    // moves the later ones down by one.
    for (const char* name : {"OVOutput", "SimpleTiffOutput", "EPSOutput", "JPGOutput"})
      if (auto provider = ClassRegistry::shared().create<OutputProvider>(name))
        manager->registerOutputProvider(std::move(provider));
    return manager;
  }();
  return *shared;
}

void OutputManager::registerOutputProvider(std::shared_ptr<OutputProvider> provider) {
  if (provider) providers_.push_back(std::move(provider));
}

std::vector<std::string> OutputManager::outputFormatDescriptions() const {
  std::vector<std::string> all;
  for (const auto& provider : providers_)
    for (auto& d : provider->outputFormatDescriptions()) all.push_back(std::move(d));
  return all;
}

std::vector<std::string> OutputManager::localizedOutputFormatDescriptions() const {
  std::vector<std::string> all;
  for (const auto& provider : providers_)
    for (auto& d : provider->localizedOutputFormatDescriptions()) all.push_back(std::move(d));
  return all;
}

OutputProvider* OutputManager::providerForDescription(const std::string& description) const {
  for (const auto& provider : providers_) {
    const auto descriptions = provider->outputFormatDescriptions();
    if (std::find(descriptions.begin(), descriptions.end(), description) != descriptions.end()) return provider.get();
  }
  return nullptr;
}

OutputProvider* OutputManager::providerAtIndex(int index) const {
  if (providers_.empty()) return nullptr;
  // Lets the -1 of a failed extension search be passed straight in: with four providers, -1 and 4
  // both give the first.
  if (index < 0 || size_t(index) >= providers_.size()) return providers_.front().get();
  return providers_[size_t(index)].get();
}

// Compares addresses, so another instance of the same class, such as one made by OutputController,
// gives -1.
int OutputManager::indexOfProvider(const OutputProvider* provider) const {
  for (size_t i = 0; i < providers_.size(); ++i)
    if (providers_[i].get() == provider) return int(i);
  return -1;
}

int OutputManager::indexOfBestProviderForFileNamed(const std::string& path) const {
  const std::string extension = pathExtension(path);
  if (extension.empty()) return -1;
  for (size_t i = 0; i < providers_.size(); ++i) {
    const auto claimed = providers_[i]->outputFormatExtensions();
    // Case counts: JPGOutput lists "jpg" and "JPG", so both are found, but "Jpg" matches neither.
    if (std::find(claimed.begin(), claimed.end(), extension) != claimed.end()) return int(i);
  }
  return -1;
}

std::string OutputManager::extensionForFormatDescription(const std::string& description) const {
  OutputProvider* provider = providerForDescription(description);
  return provider ? provider->outputFormatExtension() : std::string();
}

QWidget* OutputManager::customViewForFormatDescription(const std::string& description) const {
  OutputProvider* provider = providerForDescription(description);
  return provider ? provider->customViewForFormatDescription(description) : nullptr;
}

std::shared_ptr<DocumentWriter> OutputManager::writerForFormatDescription(const std::string& description) const {
  OutputProvider* provider = providerForDescription(description);
  return provider ? provider->writerForFormatDescription(description) : nullptr;
}

PlistValue OutputManager::currentParametersForFormatDescription(const std::string& description) const {
  OutputProvider* provider = providerForDescription(description);
  PlistValue p = provider ? provider->currentParametersForFormatDescription(description) : PlistValue();
  // A missing provider or a result that is no dictionary becomes an empty one, so callers can add
  // keys without a check.
  return p.isDictionary() ? p : PlistValue(PlistValue::Dictionary{});
}

PlistValue OutputManager::defaultParametersForFormatDescription(const std::string& description) const {
  OutputProvider* provider = providerForDescription(description);
  PlistValue p = provider ? provider->defaultParametersForFormatDescription(description) : PlistValue();
  return p.isDictionary() ? p : PlistValue(PlistValue::Dictionary{});
}
