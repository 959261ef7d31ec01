#pragma once
// The document-format modifier's job: when it ends, not stopped, the
// document's default export settings become the ones copied from the data
// at creation (none when the data has none), as one undo step. All of it
// happens on the main thread.
#include "engine/core/Engine.h"
#include "platform/PropertyList.h"

class DocFormatEngine : public Engine {
 public:
  // Keeps a copy of the data's "Parameters"; the job keeps the default
  // title, not the data's.
  bool initWithEngineData(const EngineData& data) override;
  void postEndMainThread() override;

  const PlistValue& parameters() const { return parameters_; }

 private:
  PlistValue parameters_;
};
