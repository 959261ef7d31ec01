#pragma once
// A format chooser to place in any panel: a pop-up of every registered
// format and the chosen format's options, from provider instances of its
// own, so its options are independent of the save panels'. The batch save
// panel and the document-format modifier's panel embed it.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/PropertyList.h"

class EngineData;
class OptionsHost;
class OutputProvider;
class QComboBox;

class OutputController : public QWidget {
 public:
  explicit OutputController(QWidget* parent = nullptr);
  ~OutputController() override;

  // New provider instances of the registry's classes, the pop-up filled,
  // the first format chosen.
  void setup();
  OutputProvider* providerForDescription(const std::string& description) const;
  // The pop-up's action: the chosen format's options are shown.
  void modeChanged();
  // "IOFormatName" and the chosen format's current parameters.
  PlistValue outputInfo() const;
  // "EngineName" = "DocFormatEngine", "Parameters" = outputInfo.
  void modifyDataToReflectSettings(EngineData& data) const;
  // The format and options of the data's "Parameters"; the first format
  // when it names none that is offered.
  void updateToReflectEngineData(const EngineData* data);

  QComboBox* saveType() const { return saveType_; }
  OptionsHost* inspector() const { return inspector_; }

 private:
  QComboBox* saveType_;
  OptionsHost* inspector_;
  std::vector<std::shared_ptr<OutputProvider>> providers_;
  std::vector<std::string> local_;
  std::vector<std::string> desc_;
};
