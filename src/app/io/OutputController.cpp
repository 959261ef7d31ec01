/*
 * Fills a pop-up with the formats of its own provider copies and converts between the chosen entry
 * and a parameter dictionary. The pop-up index is the common key: it selects the same format in
 * local_ and desc_, and the description found there leads to the provider, its view and its
 * values. Data comes in through updateToReflectEngineData and goes out through
 * modifyDataToReflectSettings.
 */
#include "app/io/OutputController.h"

#include <QComboBox>
#include <QFormLayout>

#include <algorithm>

#include "app/io/OptionsHost.h"
#include "app/io/OutputManager.h"
#include "app/io/OutputProvider.h"
#include "app/io/SaveParameters.h"
#include "engine/core/EngineData.h"
#include "platform/ClassRegistry.h"

OutputController::OutputController(QWidget* parent)
    : QWidget(parent), saveType_(new QComboBox(this)), inspector_(new OptionsHost(this)) {
  auto* form = new QFormLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(tr("Format:"), saveType_);
  form->addRow(inspector_);
  QObject::connect(saveType_, &QComboBox::activated, this, [this] { modeChanged(); });
  setup();
}

OutputController::~OutputController() {
  // The options views go back to their providers before either goes.
  inspector_->setInspector(nullptr);
}

void OutputController::setup() {
  // The shown view belongs to a provider in providers_, so it is released before clear() drops its
  // owner.
  inspector_->setInspector(nullptr);
  providers_.clear();
  local_.clear();
  desc_.clear();
  for (const auto& registered : OutputManager::sharedInstance().outputProviders()) {
    auto provider = ClassRegistry::shared().create<OutputProvider>(registered->className());
    if (!provider) continue;
    for (auto& d : provider->localizedOutputFormatDescriptions()) local_.push_back(std::move(d));
    // Both lists grow together and must be equally long for each provider: if the first gives one
    // name and the second two, index 2 is the second provider's second format in both.
    for (auto& d : provider->outputFormatDescriptions()) desc_.push_back(std::move(d));
    providers_.push_back(std::move(provider));
  }
  saveType_->clear();
  for (const std::string& title : local_) saveType_->addItem(QString::fromStdString(title));
  saveType_->setCurrentIndex(0);
  // activated fires only for a choice by the user, so setCurrentIndex needs this call to bring up
  // the options.
  modeChanged();
}

OutputProvider* OutputController::providerForDescription(const std::string& description) const {
  for (const auto& provider : providers_) {
    const auto offered = provider->outputFormatDescriptions();
    if (std::find(offered.begin(), offered.end(), description) != offered.end()) return provider.get();
  }
  return nullptr;
}

void OutputController::modeChanged() {
  const int index = saveType_->currentIndex();
  if (index < 0 || size_t(index) >= desc_.size()) return inspector_->setInspector(nullptr);
  OutputProvider* provider = providerForDescription(desc_[size_t(index)]);
  inspector_->setInspector(provider ? provider->customViewForFormatDescription(desc_[size_t(index)]) : nullptr);
}

PlistValue OutputController::outputInfo() const {
  PlistValue info = PlistValue::Dictionary{};
  const int index = saveType_->currentIndex();
  if (index < 0 || size_t(index) >= desc_.size()) return info;
  const std::string& description = desc_[size_t(index)];
  info.setObjectForKey(SaveParameters::formatNameKey, description);
  if (OutputProvider* provider = providerForDescription(description)) {
    const PlistValue current = provider->currentParametersForFormatDescription(description);
    // Merged last, so a provider's value replaces the format name set above if it uses the same
    // key.
    if (current.isDictionary())
      for (const auto& [key, value] : current.asDictionary()) info.setObjectForKey(key, value);
  }
  return info;
}

void OutputController::modifyDataToReflectSettings(EngineData& data) const {
  data.setObject("DocFormatEngine", engineKey);
  data.setObject(outputInfo(), "Parameters");
}

void OutputController::updateToReflectEngineData(const EngineData* data) {
  const PlistValue parameters = data ? data->objectForKey("Parameters") : PlistValue();
  const PlistValue name = parameters.objectForKey(SaveParameters::formatNameKey);
  // Stays 0 for null data or an unknown name; with no formats at all -1 is set instead, which
  // modeChanged answers with an empty host.
  int index = 0;
  if (name.isString()) {
    if (OutputProvider* provider = providerForDescription(name.asString()))
      provider->setupCustomViewFromParameters(parameters);
    const auto found = std::find(desc_.begin(), desc_.end(), name.asString());
    if (found != desc_.end()) index = int(found - desc_.begin());
  }
  saveType_->setCurrentIndex(desc_.empty() ? -1 : index);
  modeChanged();
}
