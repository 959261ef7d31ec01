#pragma once
// The base of the output providers: an object that names its formats (from
// the property-list resource named after its class), knows their file
// extensions, owns a small options view for the save panels, turns that
// view's settings into parameters and back, and makes the writer of its
// formats. The class side remembers, per format description, the
// parameters last used, kept across runs in the user default
// "ExportFormatDefaults".
//
// The options view is built on first use, so a provider used only for its
// writer or its defaults needs no widgets. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/PropertyList.h"

class DocumentWriter;
class QWidget;

class OutputProvider {
 public:
  OutputProvider();
  virtual ~OutputProvider();
  OutputProvider(const OutputProvider&) = delete;
  OutputProvider& operator=(const OutputProvider&) = delete;

  // The registered class name: the name of its description resource.
  std::string className() const;

  virtual std::string outputFormatExtension() const { return std::string(); }
  virtual std::vector<std::string> outputFormatExtensions() const { return {outputFormatExtension()}; }
  // Read from the resource on every request; empty when it is missing or damaged.
  std::vector<std::string> outputFormatDescriptions() const;
  std::vector<std::string> localizedOutputFormatDescriptions() const;

  virtual std::shared_ptr<DocumentWriter> writerForFormatDescription(const std::string& description);
  // The options view, owned by the provider; null for the base.
  virtual QWidget* customViewForFormatDescription(const std::string& description);
  // "OutputFileExtension", then one entry per option read from the view.
  virtual PlistValue currentParametersForFormatDescription(const std::string& description);
  // The remembered parameters of the description, else the built-in ones.
  virtual PlistValue defaultParametersForFormatDescription(const std::string& description);
  // Each option's control from the dictionary (a missing entry reads 0).
  virtual void setupCustomViewFromParameters(const PlistValue& parameters);

  // --- class side ---
  // The remembered dictionary of the description, or nil.
  static PlistValue defaultParametersFor(const std::string& description);
  // Ignored for an empty description.
  static void setDefaultParameters(const PlistValue& parameters, const std::string& description);
  // Merges the stored "ExportFormatDefaults" into the remembered ones (a
  // value that is no dictionary text is ignored); done once on first use.
  static void launched();
  // Stores the remembered parameters under "ExportFormatDefaults" and
  // synchronizes the user defaults; also when the application quits.
  static void terminate();
  // Forgets everything remembered in this run (tests).
  static void resetDefaults();

 protected:
  // The built-in defaults of the options (without "OutputFileExtension").
  virtual PlistValue builtInDefaults() const;
  // The view, made on first use by makeView.
  QWidget* box();
  virtual QWidget* makeView() { return nullptr; }

 private:
  PlistValue descriptionResource() const;
  std::unique_ptr<QWidget> box_;
  bool madeBox_ = false;
};
