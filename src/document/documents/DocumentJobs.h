#pragma once
// What documents ask of the job side (the scheduler, the engines, the main
// thread's alert panel) in one replaceable place: the document model sits
// below the engines, so the engine side installs its answers here when the
// library loads (src/engine/jobs/SchedulerDocumentJobs.cpp).
//
// The built-in answers, used only when nothing is installed: no job lists,
// never busy, jobs dropped, and no panel (-2).
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>

class Document;
class Engine;
class EngineData;
class VirtDocument;

class DocumentJobs {
 public:
  virtual ~DocumentJobs() = default;

  // The installed answers, else the built-in ones.
  static DocumentJobs& current();
  // Not owned; nullptr brings back the built-in ones.
  static void install(DocumentJobs* jobs);

  // The scheduler's job lists, one per document.
  virtual void createJobListFor(Document* owner);
  virtual void destroyJobListFor(Document* owner);
  virtual bool isOwnerBusy(const Document* owner) const;
  virtual void addJob(const std::shared_ptr<Engine>& engine, Document* owner);
  virtual void stopAllJobsForOwner(Document* owner);
  virtual void addBatchJob(const std::shared_ptr<VirtDocument>& document);

  // The engine: its document (null when none), and how its job ended.
  virtual Document* engineDocument(const Engine& engine) const;
  virtual void setEngineDocument(Engine& engine, Document* document);
  virtual bool engineWasReverted(const Engine& engine) const;
  virtual bool engineIsClean(const Engine& engine) const;
  // An operation's title, if it has one.
  virtual std::optional<std::string> engineDataTitle(const EngineData& data) const;

  // The main thread's alert panel (MotherThread::runAlertPanel's answers).
  virtual int runAlertPanel(const std::string& title, const std::string& message, const std::string& defaultButton,
                            const std::string& alternateButton, const std::string& otherButton);
};
