// The engine side's answers to what documents ask of jobs, installed when
// the library loads so every document meets the scheduler.
#include "document/documents/DocumentJobs.h"
#include "document/documents/VirtDocument.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineData.h"
#include "engine/jobs/MainThread.h"
#include "engine/jobs/Scheduler.h"

namespace {

// Holds no state of its own: each call is passed on to the shared scheduler, to the engine or data
// given, or to the main thread's alert panel. Documents reach all of these through the
// DocumentJobs interface alone.
class SchedulerDocumentJobs final : public DocumentJobs {
 public:
  void createJobListFor(Document* owner) override { Scheduler::sharedInstance().createJobListFor(owner); }
  void destroyJobListFor(Document* owner) override { Scheduler::sharedInstance().destroyJobListFor(owner); }
  bool isOwnerBusy(const Document* owner) const override { return Scheduler::sharedInstance().isOwnerBusy(owner); }
  void addJob(const std::shared_ptr<Engine>& engine, Document* owner) override {
    Scheduler::sharedInstance().addJob(engine, owner);
  }
  void stopAllJobsForOwner(Document* owner) override { Scheduler::sharedInstance().stopAllJobsForOwner(owner); }
  void addBatchJob(const std::shared_ptr<VirtDocument>& document) override {
    Scheduler::sharedInstance().addBatchJob(document);
  }

  Document* engineDocument(const Engine& engine) const override { return engine.document(); }
  void setEngineDocument(Engine& engine, Document* document) override { engine.setDocument(document); }
  bool engineWasReverted(const Engine& engine) const override { return engine.wasReverted(); }
  bool engineIsClean(const Engine& engine) const override { return engine.isClean(); }
  std::optional<std::string> engineDataTitle(const EngineData& data) const override { return data.title(); }

  int runAlertPanel(const std::string& title, const std::string& message, const std::string& defaultButton,
                    const std::string& alternateButton, const std::string& otherButton) override {
    return MainThread::sharedInstance().runAlertPanel(title, message, defaultButton, alternateButton, otherButton);
  }
};

// The constant exists for its initializer, which runs during static initialization; nothing reads
// its value. The order against initializers in other source files is not fixed, so code that runs
// that early cannot count on the answers being installed. The jobs object is a function static, so
// the pointer handed over stays valid after the lambda returns, until the statics are destroyed at
// exit.
[[maybe_unused]] const bool installed = [] {
  static SchedulerDocumentJobs jobs;
  DocumentJobs::install(&jobs);
  return true;
}();

}  // namespace
