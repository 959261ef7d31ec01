#pragma once
// Documents with real (hidden) windows, an application environment whose
// active context the test sets, and a document manager observing them.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/documents/DocMgr.h"
#include "app/documents/DocMgrPanel.h"
#include "app/io/IOManager.h"
#include "document/DocumentTestSupport.h"
#include "document/documents/Document.h"
#include "document/documents/DocumentEnvironment.h"
#include "engine/JobTestSupport.h"
#include "kit/MemoryManagement.h"
#include "platform/NotificationCenter.h"

namespace docmgrtest {

// While it lives, the file manager's alerts (a failed save, say) are
// recorded instead of shown; the presenter before it comes back after.
struct AlertRecorder {
  AlertRecorder()
      : previous(IOManager::setAlertPresenter(
            [this](const std::string& title, const std::string& message) { alerts.push_back(title + ": " + message); })) {}
  ~AlertRecorder() { IOManager::setAlertPresenter(std::move(previous)); }
  AlertRecorder(const AlertRecorder&) = delete;
  AlertRecorder& operator=(const AlertRecorder&) = delete;
  std::vector<std::string> alerts;
  IOManager::AlertPresenter previous;
};

// Turns of the event loop, each one blocking briefly so that notifications
// queued for when the loop is idle are delivered, until done() holds.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// The application's answers: the active context is what the test says;
// strings come from the test's table first.
class ContextEnvironment : public DocumentEnvironment {
 public:
  DocumentQuery* activeContext() override { return context; }
  std::string localizedString(const std::string& key) override {
    auto it = strings.find(key);
    return it != strings.end() ? it->second : DocumentEnvironment::localizedString(key);
  }
  DocumentQuery* context = nullptr;
  std::map<std::string, std::string> strings;
};

// A document view with a real top-level window.
class WindowView : public docsupport::FakeView {
 public:
  WindowView(Document* document, std::vector<std::string>* log)
      : FakeView(document, log, document->documentName()), window_(std::make_unique<QWidget>()) {
    window_->resize(120, 90);
  }
  QWidget* window() const override { return window_.get(); }

 private:
  std::unique_ptr<QWidget> window_;
};

class DocMgrFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file manager's answers are the test's to give.
    savedFiles = DocMgr::files();
    DocMgr::files() = {};
    previousEnvironment = LayerEnvironment::install(&environment);  // the application's, put back after
    Document::setViewMaker([this](Document& document) { return std::make_shared<WindowView>(&document, &log); });
    manager = std::make_unique<DocMgr>();
    manager->awakeFromNib();
  }
  void TearDown() override {
    environment.context = nullptr;
    const auto open = manager->allDocuments();
    for (const auto& document : open) {
      document->stopAllJobs();
      document->clearEdited();
      document->close();
    }
    manager.reset();
    DocMgr::files() = savedFiles;
    DocMgr::setActionHistory(nullptr);
    Document::setViewMaker(nullptr);
    LayerEnvironment::install(previousEnvironment);
  }

  // A document of one small layer under the name, with its window.
  std::shared_ptr<Document> open(const std::string& name) {
    auto document = allocWithDedicatedZone<Document>();
    document->setupWithBitmap(jobtest::filledBitmap(90, 8, 6));
    document->setDocumentName(name);
    document->spawnView();
    return document;
  }

  // The document's first window becomes main.
  void activate(const std::shared_ptr<Document>& document) {
    auto* view = document->documentViews().front().get();
    environment.context = view;
    NotificationCenter::defaultCenter().postNotificationName("ContextSwitch", view->window());
  }
  void noContext() {
    environment.context = nullptr;
    NotificationCenter::defaultCenter().postNotificationName("ContextSwitch", nullptr);
  }

  // The panel is the main window.
  void makePanelMain() {
    manager->openWindow();
    QApplication::setActiveWindow(manager->window());
    ASSERT_TRUE(manager->isPanelMain());
  }

  // Runs the loop until the panel has reloaded its rows.
  void reloadNow(int rows) {
    ASSERT_TRUE(spinUntil([&] { return manager->panel()->rowCount() == rows; }));
  }

  std::vector<std::string> names(const DocMgr::DocumentList& documents) const {
    std::vector<std::string> out;
    for (const auto& d : documents) out.push_back(d->documentName());
    return out;
  }

  ContextEnvironment environment;
  DocMgr::Files savedFiles;
  std::vector<std::string> log;
  std::unique_ptr<DocMgr> manager;
  LayerEnvironment* previousEnvironment = nullptr;
};

// Shows a modal dialog as a plain window while it lives, for looking at its
// layout (a modal window would hold every other); then hides it and gives
// it its modality back.
class ShownAsPlainWindow {
 public:
  explicit ShownAsPlainWindow(QWidget* window) : window_(window), modality_(window->windowModality()) {
    window_->setWindowModality(Qt::NonModal);
    window_->show();
  }
  ~ShownAsPlainWindow() {
    window_->hide();
    window_->setWindowModality(modality_);
  }
  ShownAsPlainWindow(const ShownAsPlainWindow&) = delete;
  ShownAsPlainWindow& operator=(const ShownAsPlainWindow&) = delete;

 private:
  QWidget* window_;
  Qt::WindowModality modality_;
};

// Every visible control of the shown window lies inside it, gets at least
// the width and height its text needs, and overlaps no other control.
inline void expectTidyLayout(QWidget* window) {
  window->show();
  QCoreApplication::processEvents();
  std::vector<std::pair<QWidget*, QRect>> controls;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (!child->isVisible()) continue;
    // A spin box's own field is sized by the spin box, which is checked itself.
    if (qobject_cast<QAbstractSpinBox*>(child->parentWidget())) continue;
    const bool control = qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child) ||
                         qobject_cast<QLabel*>(child) || qobject_cast<QAbstractItemView*>(child);
    if (!control) continue;
    const QRect inWindow(child->mapTo(window, QPoint(0, 0)), child->size());
    EXPECT_TRUE(window->rect().contains(inWindow)) << child->metaObject()->className() << " outside the window";
    const QSize needed = child->minimumSizeHint();
    if (!qobject_cast<QAbstractItemView*>(child) && !(qobject_cast<QLabel*>(child) && qobject_cast<QLabel*>(child)->wordWrap())) {
      EXPECT_GE(child->width(), needed.width()) << child->metaObject()->className() << " clipped";
      EXPECT_GE(child->height(), needed.height()) << child->metaObject()->className() << " clipped";
    }
    controls.emplace_back(child, inWindow);
  }
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      if (controls[i].first->isAncestorOf(controls[j].first) || controls[j].first->isAncestorOf(controls[i].first))
        continue;
      EXPECT_FALSE(controls[i].second.intersects(controls[j].second))
          << controls[i].first->metaObject()->className() << " overlaps "
          << controls[j].first->metaObject()->className();
    }
}

}  // namespace docmgrtest
