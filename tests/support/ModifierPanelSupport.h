#pragma once
// The modifier panels' surroundings: an active document window whose main
// layer the panels read, and a check that a panel's controls are laid out
// side by side at their sizes.
#include "document/layers/LayerEnvironment.h"
#include "engine/modules/Interface.h"
#include "support/ModifierTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace paneltest {

// Installs itself as the environment; its active context shows the layer.
class ActiveLayer : public LayerEnvironment {
 public:
  explicit ActiveLayer(modifiertest::ModifierDocument& d) : view_(&d.doc(), nullptr) {
    view_.mainLayer = d.layerPointer();
    LayerEnvironment::install(this);
  }
  ~ActiveLayer() override { LayerEnvironment::install(nullptr); }
  DocumentQuery* activeContext() override { return &view_; }

 private:
  docsupport::FakeView view_;
};

// Every visible control of the panel has at least its hinted size and
// overlaps no other.
inline void expectTidyLayout(Interface& panel) {
  QWidget* inspector = panel.inspectorView();
  ASSERT_TRUE(inspector);
  QWidget* window = inspector->window();
  window->show();
  window->adjustSize();
  QApplication::processEvents();
  std::vector<QWidget*> controls;
  for (QWidget* w : inspector->findChildren<QWidget*>())
    if (w->isVisible() && w->findChildren<QWidget*>().empty()) controls.push_back(w);
  ASSERT_FALSE(controls.empty());
  for (QWidget* w : controls) {
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
    EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
    EXPECT_TRUE(window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
        << w->objectName().toStdString() << " is clipped";
  }
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const QRect a(controls[i]->mapTo(window, QPoint(0, 0)), controls[i]->size());
      const QRect b(controls[j]->mapTo(window, QPoint(0, 0)), controls[j]->size());
      EXPECT_FALSE(a.intersects(b)) << controls[i]->objectName().toStdString() << " overlaps "
                                    << controls[j]->objectName().toStdString();
    }
  window->hide();
}

template <class T>
T* child(Interface& panel, const char* name) {
  return panel.inspectorView()->findChild<T*>(QString::fromUtf8(name));
}

}  // namespace paneltest
