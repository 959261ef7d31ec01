#pragma once
// The cell column of the action manager's browsers, also used by the
// scheduler panel's job browser. It never takes the keyboard focus, so the
// window's key view stays where the user left it; the click that activates
// an inactive window reaches its rows as any click does (Qt delivers it).
#include <QListView>

class AMBrowserMatrix : public QListView {
 public:
  explicit AMBrowserMatrix(QWidget* parent = nullptr);
};
