#pragma once
// Beside the browser: the icon of the current selection, with the name
// field under it that shows (and, for one entry with a file, lets the user
// edit) the selected entry's name. The selection is dragged from here: as
// engine data, as references to the entries and as their files.
#include <QWidget>

#include <QImage>

#include "actionmanager/ActionReferenceSource.h"
#include "actionmanager/ObjMgrEntry.h"

class QLineEdit;

class FileView : public QWidget, public ActionReferenceSource {
  Q_OBJECT

 public:
  static constexpr int kSide = 64;

  explicit FileView(QWidget* parent = nullptr);

  void setEditField(QLineEdit* field) { editField_ = field; }  // not owned
  void setOwner(ActionManager* owner) { owner_ = owner; }     // not owned
  // Shows the image for the entries; editable when `edit` holds and there
  // is an image; the field shows one entry's name, nothing for several.
  void setIconForEntries(const QImage& image, const ObjMgrEntryList& entries, bool edit);

  const QImage& image() const { return image_; }
  const ObjMgrEntryList& entries() const { return entries_; }
  bool isEditable() const { return edit_; }
  // The icon centred in the view.
  QPoint imageOrigin() const;

  // --- ActionReferenceSource ---
  ActionManager* owner() const override { return owner_; }
  std::vector<std::string> types() const override { return typesForEntries(entries_); }
  std::shared_ptr<ObjMgrEntry> absoluteRoot() const override;
  // The data a drag of the selection carries.
  QMimeData* dragData() const;

  QSize sizeHint() const override { return {kSide + 16, kSide + 8}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  ActionManager* owner_ = nullptr;
  QLineEdit* editField_ = nullptr;
  QImage image_;
  ObjMgrEntryList entries_;
  bool edit_ = false;
};
