#pragma once
// The review of edited documents before the application quits or Close All
// closes everything: one modal panel listing them, all selected at first,
// with three endings: save the selected ones, close without saving, or
// cancel. Only edited documents of the plain document class are reviewed;
// batch, queue and service documents never are.
//
// Saving goes through the caller's callback, which queues the save jobs and
// waits for them. A document whose save was cancelled or failed keeps its
// edited mark and stops the quit: nothing unsaved is closed unasked.
//
// One panel for the process, made on first use. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Document;
class QDialog;
class QLabel;
class QListWidget;
class QPushButton;

class Quitter {
 public:
  using DocumentList = std::vector<std::shared_ptr<Document>>;
  // Saves the documents; yes when every one was saved.
  using SaveCallback = std::function<bool(const DocumentList&)>;
  enum Ending { noQuit = 0, noSave = 1, save = 2 };

  // Yes when the caller may go on (quit or close all), no when the user
  // cancelled or a save did not succeed. No panel without an edited document.
  static bool newList(const DocumentList& documents, SaveCallback callback, const std::string& title);
  // The edited documents of exactly the plain document class, in order.
  static DocumentList reviewedDocuments(const DocumentList& documents);

  static Quitter& sharedInstance();
  // Made once the panel exists.
  static Quitter* existing();

  bool runModal();

  QDialog* panel() const { return panel_; }
  QListWidget* browser() const { return browser_; }
  QLabel* titleField() const { return title_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* noSaveButton() const { return noSaveButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

 private:
  Quitter();
  void loadColumn();

  SaveCallback callback_;
  DocumentList documents_;
  QDialog* panel_ = nullptr;  // lives for the process
  QListWidget* browser_ = nullptr;
  QLabel* title_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* noSaveButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};
