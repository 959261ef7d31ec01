#pragma once
// Fixtures shared by the object-tree tests: a view context that records
// what the tree asks of it, and small builders of placed objects.
#include <memory>
#include <string>
#include <vector>

#include "document/documents/DocumentQuery.h"
#include "document/layers/LayerGroup.h"
#include "document/objects/GroupRoot.h"
#include "document/objects/TransformObject.h"

namespace treetest {

// Documents are only compared by address here; these stand in for two.
inline Document* documentA() {
  static char tag;
  return reinterpret_cast<Document*>(&tag);
}
inline Document* documentB() {
  static char tag;
  return reinterpret_cast<Document*>(&tag);
}

class FakeContext : public DocumentQuery {
 public:
  explicit FakeContext(Document* document = documentA()) : document_(document) {}
  Document* document() const override { return document_; }
  DocumentQuery* viewController() override { return this; }
  const GroupObjectList& selectedLayers() const override { return selected; }
  void notifyMayChange() override { ++mayChange; }
  void makeActive(const GroupObjectList& objects) override { madeActive.push_back(objects); }

  GroupObjectList selected;
  int mayChange = 0;
  std::vector<GroupObjectList> madeActive;

 private:
  Document* document_;
};

// A transform object whose box is (x, y, w, h) in document points.
inline std::shared_ptr<TransformObject> placed(const std::string& name, double x, double y, double w, double h) {
  auto o = std::make_shared<TransformObject>();
  HVAffineTransform t = HVAffineTransform::translationTransform(x, y);
  t.appendScaleBy(w, h);
  o->setTransform(t);
  o->setName(name);
  return o;
}

inline std::shared_ptr<TransformObject> leaf(const std::string& name) { return placed(name, 0, 0, 1, 1); }

template <class Group = LayerGroup>
std::shared_ptr<Group> group(const std::string& name, const GroupObjectList& children) {
  auto g = std::make_shared<Group>();
  g->setName(name);
  for (const auto& c : children) g->addLayer(c);
  return g;
}

inline std::vector<std::string> names(const GroupObjectList& objects) {
  std::vector<std::string> out;
  for (const auto& o : objects) out.push_back(o ? o->name() : "<null>");
  return out;
}

}  // namespace treetest
