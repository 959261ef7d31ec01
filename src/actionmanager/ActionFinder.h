#pragma once
// The find panel of the action manager: looks for a text in the entry names
// of the active window and selects the next entry whose name holds it,
// going on from the selection and wrapping round once. One shared panel.
// Main thread only.
#include <QObject>
#include <QPointer>

#include <string>
#include <vector>

class ObjMgrDirectory;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

class ActionFinder : public QObject {
  Q_OBJECT

 public:
  static ActionFinder* sharedInstance();

  void openPanel();
  // One search step; a beep when the text is empty, there is no window or
  // nothing matches.
  void next();

  QWidget* panel() const { return panel_; }
  QLineEdit* string() const { return string_; }
  QCheckBox* sensitive() const { return sensitive_; }
  QPushButton* button() const { return button_; }

  // The full paths of every entry below the folder, each folder's children
  // before the children's own children.
  static void appendEntriesIn(const ObjMgrDirectory& folder, std::vector<std::string>& names);
  // The index of the first path from `start` whose last component holds the
  // text, wrapping once to 0 when `start` was not 0; -1 when none.
  static int findInNames(const std::vector<std::string>& names, size_t start, const std::string& text,
                         bool caseSensitive);

 private:
  ActionFinder();
  QPointer<QWidget> panel_;
  QLineEdit* string_ = nullptr;
  QCheckBox* sensitive_ = nullptr;
  QPushButton* button_ = nullptr;
};
