#pragma once
// The shelf above the browser: boxes of placed entries, shown in whole rows
// of 42 points. This holds what the window and the set's shelf file need of
// it (its rows and the "ShelfInfo" representation, kept as read, so saving
// a set never loses its shelf); placing, showing and dragging entries in
// its boxes come with the shelf view itself.
#include <QFrame>

#include "platform/PropertyList.h"

class ActionShelf : public QFrame {
  Q_OBJECT

 public:
  explicit ActionShelf(QWidget* parent = nullptr);

  // Whole rows in the current height.
  int visibleRows() const;
  // The boxes as the shelf file keeps them: box number → array of full paths.
  PlistValue representation() const { return representation_; }
  // Keeps the dictionary; anything else is an empty shelf.
  void loadRepresentation(const PlistValue& info);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PlistValue representation_;
};
