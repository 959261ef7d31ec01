#pragma once
// The cell column of the action manager's browsers: a BrowserColumn, which
// never takes the keyboard focus.
#include "kit/BrowserColumn.h"

class AMBrowserMatrix : public BrowserColumn {
 public:
  explicit AMBrowserMatrix(QWidget* parent = nullptr);
};
