#pragma once
// A document with its window as the active view, for the inspector panes.
#include <gtest/gtest.h>

#include <memory>

#include "document/documents/Document.h"
#include "document/layers/LayerEnvironment.h"
#include "WindowFixtures.h"

namespace inspectorfixtures {

// The active view is the view the test names.
class FixedContext : public LayerEnvironment {
 public:
  DocumentQuery* context = nullptr;
  DocumentQuery* activeContext() override { return context; }
};

class ActiveDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    document = uifixtures::openTwoLayerDocument(80, 60);
    ASSERT_TRUE(document);
    view = uifixtures::viewOf(*document);
    ASSERT_TRUE(view);
    env.context = view;
    LayerEnvironment::install(&env);
  }
  void TearDown() override {
    LayerEnvironment::install(nullptr);
    uifixtures::closeAll(document);
  }
  uifixtures::WindowScope windows;
  FixedContext env;
  std::shared_ptr<Document> document;
  DocView* view = nullptr;
};

}  // namespace inspectorfixtures
