/*
 * Names windows from a process-wide list of Occupancy objects, looked up by root and added on a
 * root's first use. The window's name is the only record of its number, so releasing it means
 * parsing that name.
 */
#include "kit/FrameSaving.h"

#include <vector>

#include "kit/Occupancy.h"
#include "platform/WindowFrameAutosave.h"

namespace {

std::vector<Occupancy>& occupancies() {
  static std::vector<Occupancy> list;
  return list;
}

Occupancy* occupancyOf(const std::string& root) {
  for (Occupancy& o : occupancies())
    if (o.rootName() == root) return &o;
  return nullptr;
}

}  // namespace

bool setFrameAutosaveNameRoot(QWidget* window, const std::string& root) {
  Occupancy* o = occupancyOf(root);
  if (!o) {
    // Growing the list may move its elements, so the pointer is taken again from back().
    occupancies().push_back(Occupancy::occupancyWithRootNamed(root));
    o = &occupancies().back();
  }
  const int n = o->takeNextFree();
  return setFrameAutosaveName(window, root + "." + std::to_string(n));
}

void unsetFrameAutosave(QWidget* window) {
  const std::string name = frameAutosaveName(window);
  const size_t dot = name.rfind('.');
  // Only names this category made, "root.<digits>", give a number back.
  if (dot == std::string::npos || dot + 1 == name.size() || name.size() - dot > 10) return;
  // At most nine digits get here, so std::stoi stays within int.
  for (size_t i = dot + 1; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return;
  if (Occupancy* o = occupancyOf(name.substr(0, dot))) o->freeNumber(std::stoi(name.substr(dot + 1)));
}
