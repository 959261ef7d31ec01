/*
 * Shows one borrowed view at a time, parenting it while shown and unparenting it on release.
 */
#include "app/io/OptionsHost.h"

#include <QVBoxLayout>

OptionsHost::OptionsHost(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
}

// QWidget's destructor deletes its children, so a view still parented here would be destroyed
// under its provider.
OptionsHost::~OptionsHost() { setInspector(nullptr); }

void OptionsHost::setInspector(QWidget* view) {
  if (view == view_) return;
  if (view_) {
    layout_->removeWidget(view_);
    view_->hide();
    view_->setParent(nullptr);
  }
  view_ = view;
  if (view_) {
    layout_->addWidget(view_);
    view_->show();
  }
  updateGeometry();
}
