#pragma once
// The document view context: what the object tree asks of the view (or of
// the window, which forwards to its view) that a copy, a drag, a drawing
// pass or a move of objects happens in. The windows implement it; the
// document model only talks to views through it.
#include <memory>
#include <vector>

class Document;
class GroupObject;
using GroupObjectList = std::vector<std::shared_ptr<GroupObject>>;

class DocumentQuery {
 public:
  virtual ~DocumentQuery() = default;

  // The view's document; not owned by the view's callers.
  virtual Document* document() const = 0;
  // A view answers itself, a window its view.
  virtual DocumentQuery* viewController() = 0;
  // The objects selected in the view's layer list.
  virtual const GroupObjectList& selectedLayers() const = 0;

  // Forwarded to the document before its trees change.
  virtual void notifyMayChange() = 0;
  // Marks the objects active in the view.
  virtual void makeActive(const GroupObjectList& objects) = 0;
  // Shows only these objects of their kind and makes them active; a view
  // that keeps no shown set of its own just marks them active.
  virtual void makeExclusive(const GroupObjectList& objects) { makeActive(objects); }
};
