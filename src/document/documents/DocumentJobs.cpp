/*
 * Gives documents one replaceable way to reach the job side. Each call of current() looks at the
 * installed pointer again and falls back to a built-in object that behaves as if there were no
 * scheduler, so documents also work without one.
 */
#include "document/documents/DocumentJobs.h"

#include <QtGlobal>

namespace {

// Returned by reference, so that install() can write the pointer that current() reads.
DocumentJobs*& installed() {
  static DocumentJobs* jobs = nullptr;
  return jobs;
}

}  // namespace

DocumentJobs& DocumentJobs::current() {
  static DocumentJobs builtIn;
  DocumentJobs* jobs = installed();
  return jobs ? *jobs : builtIn;
}

void DocumentJobs::install(DocumentJobs* jobs) { installed() = jobs; }

void DocumentJobs::createJobListFor(Document*) {}

void DocumentJobs::destroyJobListFor(Document*) {}

bool DocumentJobs::isOwnerBusy(const Document*) const { return false; }

void DocumentJobs::addJob(const std::shared_ptr<Engine>&, Document*) {
  qWarning("DocumentJobs: no scheduler installed, job dropped");
}

void DocumentJobs::stopAllJobsForOwner(Document*) {}

void DocumentJobs::addBatchJob(const std::shared_ptr<VirtDocument>&) {
  qWarning("DocumentJobs: no scheduler installed, batch dropped");
}

Document* DocumentJobs::engineDocument(const Engine&) const { return nullptr; }

void DocumentJobs::setEngineDocument(Engine&, Document*) {}

bool DocumentJobs::engineWasReverted(const Engine&) const { return false; }

bool DocumentJobs::engineIsClean(const Engine&) const { return false; }

std::optional<std::string> DocumentJobs::engineDataTitle(const EngineData&) const { return std::nullopt; }

int DocumentJobs::runAlertPanel(const std::string&, const std::string&, const std::string&, const std::string&,
                                const std::string&) {
  // Differs from 1, the answer on which Document::closeForRevert goes ahead, so without a panel an
  // edited document stays open.
  return -2;
}
