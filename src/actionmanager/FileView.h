#pragma once
// Beside the browser: the icon of the current selection, with the name
// field under it that shows (and, for one entry with a file, lets the user
// edit) the selected entry's name. Dragging the selection from here and the
// rename command that reads the field come with the editing commands.
#include <QWidget>

#include <QImage>

#include "actionmanager/ObjMgrEntry.h"

class QLineEdit;

class FileView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 64;

  explicit FileView(QWidget* parent = nullptr);

  void setEditField(QLineEdit* field) { editField_ = field; }  // not owned
  // Shows the image for the entries; editable when `edit` holds and there
  // is an image; the field shows one entry's name, nothing for several.
  void setIconForEntries(const QImage& image, const ObjMgrEntryList& entries, bool edit);

  const QImage& image() const { return image_; }
  const ObjMgrEntryList& entries() const { return entries_; }
  bool isEditable() const { return edit_; }
  // The icon centred in the view.
  QPoint imageOrigin() const;

  QSize sizeHint() const override { return {kSide + 16, kSide + 8}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* editField_ = nullptr;
  QImage image_;
  ObjMgrEntryList entries_;
  bool edit_ = false;
};
