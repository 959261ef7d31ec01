#pragma once
// The registry of output providers, in registration order: the order of
// the format pop-ups, index 0 (the native format) being the fallback
// wherever no format is known. The shared registry holds the four
// providers of the application (native, TIFF, EPS, JFIF) from its first use.
#include <memory>
#include <string>
#include <vector>

#include "platform/PropertyList.h"

class DocumentWriter;
class OutputProvider;
class QWidget;

class OutputManager {
 public:
  static OutputManager& sharedInstance();
  OutputManager() = default;  // an empty registry (tests)

  void registerOutputProvider(std::shared_ptr<OutputProvider> provider);
  const std::vector<std::shared_ptr<OutputProvider>>& outputProviders() const { return providers_; }

  // Element i of both lists names the same format.
  std::vector<std::string> outputFormatDescriptions() const;
  std::vector<std::string> localizedOutputFormatDescriptions() const;

  // The first provider offering the description; null when none does.
  OutputProvider* providerForDescription(const std::string& description) const;
  // Out of range: the provider at index 0 (null for an empty registry).
  OutputProvider* providerAtIndex(int index) const;
  int indexOfProvider(const OutputProvider* provider) const;  // -1: not registered
  // The first provider claiming the path's extension (exact comparison);
  // -1 for no extension or none claiming it.
  int indexOfBestProviderForFileNamed(const std::string& path) const;

  std::string extensionForFormatDescription(const std::string& description) const;
  QWidget* customViewForFormatDescription(const std::string& description) const;
  std::shared_ptr<DocumentWriter> writerForFormatDescription(const std::string& description) const;
  // Empty dictionaries for a description no provider offers.
  PlistValue currentParametersForFormatDescription(const std::string& description) const;
  PlistValue defaultParametersForFormatDescription(const std::string& description) const;

 private:
  std::vector<std::shared_ptr<OutputProvider>> providers_;
};
