#pragma once
// A row of the document manager's browser. The colour says where the row
// comes from: queue documents (not in the document list proper) in blue,
// everything else in the control text colour. The tag is the document's
// unique stamp in the first column and the queued action's index in the
// second. A branch row (an unlaunched queue document while the queue is
// shown) opens its queued actions in the next column.
#include <QColor>
#include <QListWidgetItem>

#include <string>

class DBBrowserCell : public QListWidgetItem {
 public:
  static constexpr int tagRole = Qt::UserRole + 1;
  static constexpr int leafRole = Qt::UserRole + 2;

  DBBrowserCell() = default;

  bool inDb() const { return inDb_; }
  void setInDb(bool inDb) { inDb_ = inDb; }
  int tag() const { return data(tagRole).toInt(); }
  void setTag(int tag) { setData(tagRole, tag); }
  bool isLeaf() const { return data(leafRole).toBool(); }
  void setLeaf(bool leaf) { setData(leafRole, leaf); }

  // Blue for rows that are not in the document list proper.
  QColor colorForSelf() const;
  // The text in the colour the row's origin gives, so inDb comes first.
  void setStringValue(const std::string& text);

 private:
  bool inDb_ = true;
};
