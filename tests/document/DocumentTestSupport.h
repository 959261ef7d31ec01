#pragma once
// A document view that writes down every message its document sends it, and
// an observer that writes down a document's notifications.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/documents/Document.h"
#include "document/documents/DocumentWindowController.h"
#include "document/layers/Layer.h"
#include "document/objects/GroupObject.h"
#include "platform/NotificationCenter.h"

namespace docsupport {

class FakeView : public DocumentWindowController {
 public:
  // Shared by every view of a test, in the order the messages came.
  explicit FakeView(Document* document, std::vector<std::string>* log, std::string name = "view")
      : document_(document), log_(log), name_(std::move(name)) {}

  Document* document() const override { return document_; }
  DocumentQuery* viewController() override { return this; }
  const GroupObjectList& selectedLayers() const override { return selected_; }
  void notifyMayChange() override { document_->notifyMayChange(); }
  void makeActive(const GroupObjectList&) override {}
  std::shared_ptr<Layer> toProcessLayer() override { return mainLayer; }

  QWidget* window() const override { return reinterpret_cast<QWidget*>(const_cast<FakeView*>(this)); }
  QPointF cascadeTopLeftFromPoint(QPointF point) override { return point + QPointF(20, 20); }
  void activate() override { write("activate"); }
  void activateAt(QPointF p) override { write("activateAt " + std::to_string(int(p.x())) + "," + std::to_string(int(p.y()))); }
  // Closing the window makes the view report to its document, as a window does.
  void close() override {
    write("close");
    document_->viewClosed(this);
  }
  void displayView() override { write(std::string("displayView edited=") + (document_->isEdited() ? "1" : "0")); }
  void displayRect(const QRectF& r) override {
    write("displayRect " + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " + std::to_string(r.width()) +
          " " + std::to_string(r.height()));
  }
  void flushWindow() override { write("flushWindow"); }
  void clearEdited() override { write(std::string("clearEdited edited=") + (document_->isEdited() ? "1" : "0")); }
  void autosizeCanvas() override { write("autosizeCanvas"); }
  void purgePersistentBrush() override { write("purgePersistentBrush"); }
  void layerPlus(GroupObject* o) override { write("layerPlus " + o->name()); }
  void layerMinus(GroupObject* o) override { write("layerMinus " + o->name()); }
  void marqueePlus(GroupObject* o) override { write("marqueePlus " + o->name()); }
  void marqueeMinus(GroupObject* o) override { write("marqueeMinus " + o->name()); }

  std::shared_ptr<Layer> mainLayer;

 private:
  void write(const std::string& message) {
    if (log_) log_->push_back(name_ + " " + message);
  }
  Document* document_;
  std::vector<std::string>* log_;
  std::string name_;
  GroupObjectList selected_;
};

// Installs a view maker for the test's lifetime; each view logs to `log`
// under its document's name at the time it was made.
class ViewMakerScope {
 public:
  explicit ViewMakerScope(std::vector<std::string>* log) {
    Document::setViewMaker([log](Document& document) {
      auto view = std::make_shared<FakeView>(&document, log, document.documentName());
      made.push_back(view);
      return view;
    });
  }
  ~ViewMakerScope() { Document::setViewMaker(nullptr); }
  // Every view made, in order (weak: the documents own their views).
  inline static std::vector<std::weak_ptr<FakeView>> made;
};

// Notifications whose object is one of the watched senders, written to the
// log as "<label> <name>".
class NotificationLog {
 public:
  explicit NotificationLog(std::vector<std::string>* log) : log_(log) {}
  ~NotificationLog() { NotificationCenter::defaultCenter().removeObserver(this); }
  NotificationLog(const NotificationLog&) = delete;
  NotificationLog& operator=(const NotificationLog&) = delete;

  void watch(const void* sender, const std::string& label) {
    NotificationCenter::defaultCenter().addObserver(this, "", sender, [this, label](const Notification& n) {
      log_->push_back(label + " " + n.name);
      if (onPost) onPost(label, n);
    });
  }
  std::function<void(const std::string&, const Notification&)> onPost;

 private:
  std::vector<std::string>* log_;
};

// Only the entries of one label, without it.
inline std::vector<std::string> entriesOf(const std::vector<std::string>& log, const std::string& label) {
  std::vector<std::string> out;
  for (const auto& e : log)
    if (e.rfind(label + " ", 0) == 0) out.push_back(e.substr(label.size() + 1));
  return out;
}

}  // namespace docsupport
