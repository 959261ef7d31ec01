#pragma once
// A single-selection cell column that never takes the keyboard focus, so
// the window's key view stays where the user left it; the click that
// activates an inactive window reaches its rows as any click does (Qt
// delivers it). The base of the action manager's browsers and of the
// scheduler panel's job browser.
#include <QListView>

class BrowserColumn : public QListView {
 public:
  explicit BrowserColumn(QWidget* parent = nullptr);
};
