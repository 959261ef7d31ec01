/*
 * Asks what to do with edited documents before they are closed, and tells the caller whether it
 * may go on. newList filters the documents, parks them with the save callback in the single panel
 * object and runs it. runModal takes both out again and acts on the button pressed: it closes
 * everything, hands the selected ones to the callback, or does nothing.
 */
#include "app/documents/Quitter.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <typeinfo>

#include "app/documents/DocMgrPanel.h"
#include "document/documents/Document.h"
#include "kit/ModalDialogs.h"
#include "kit/StringPaths.h"

namespace {

Quitter* instance = nullptr;

}  // namespace

Quitter::Quitter() {
  panel_ = new QDialog(nullptr);
  panel_->setObjectName("Quitter");
  panel_->setWindowTitle(QObject::tr("Unsaved Documents"));
  panel_->setModal(true);
  title_ = new QLabel(panel_);
  title_->setWordWrap(true);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  auto* hint = new QLabel(QObject::tr("The selected documents are saved; the others close without saving."), panel_);
  hint->setWordWrap(true);
  browser_ = new QListWidget(panel_);
  browser_->setSelectionMode(QAbstractItemView::MultiSelection);
  browser_->setMinimumHeight(120);
  cancelButton_ = new QPushButton(QObject::tr("Cancel"), panel_);
  noSaveButton_ = new QPushButton(QObject::tr("Close Without Saving"), panel_);
  saveButton_ = new QPushButton(QObject::tr("Save"), panel_);
  saveButton_->setDefault(true);
  // The Ending values serve as dialog result codes. noQuit is 0, the same as a rejected QDialog,
  // so Escape counts as Cancel.
  QObject::connect(cancelButton_, &QPushButton::clicked, panel_, [this] { panel_->done(noQuit); });
  QObject::connect(noSaveButton_, &QPushButton::clicked, panel_, [this] { panel_->done(noSave); });
  QObject::connect(saveButton_, &QPushButton::clicked, panel_, [this] { panel_->done(save); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(noSaveButton_);
  buttons->addStretch(1);
  buttons->addWidget(cancelButton_);
  buttons->addWidget(saveButton_);
  auto* layout = new QVBoxLayout(panel_);
  layout->addWidget(title_);
  layout->addWidget(hint);
  layout->addWidget(browser_, 1);
  layout->addLayout(buttons);
  panel_->resize(420, 300);
}

Quitter& Quitter::sharedInstance() {
  if (!instance) instance = new Quitter;  // lives for the process
  return *instance;
}

// Null until the first review needed a panel; asking does not create one.
Quitter* Quitter::existing() { return instance; }

Quitter::DocumentList Quitter::reviewedDocuments(const DocumentList& documents) {
  DocumentList reviewed;
  for (const auto& document : documents) {
    if (!document) continue;
    const Document& kind = *document;
    // typeid on the reference compares the dynamic type, so subclasses of Document are left out,
    // which a dynamic_cast would let through.
    if (kind.isEdited() && typeid(kind) == typeid(Document)) reviewed.push_back(document);
  }
  return reviewed;
}

bool Quitter::newList(const DocumentList& documents, SaveCallback callback, const std::string& title) {
  DocumentList reviewed = reviewedDocuments(documents);
  // Returns before sharedInstance, so with nothing to review no panel is made and the callback is
  // not called.
  if (reviewed.empty()) return true;
  Quitter& quitter = sharedInstance();
  quitter.documents_ = std::move(reviewed);
  quitter.callback_ = std::move(callback);
  quitter.title_->setText(QString::fromStdString(title));
  return quitter.runModal();
}

// Adds one row per document in list order; runModal relies on row n being document n.
void Quitter::loadColumn() {
  browser_->clear();
  for (const auto& document : documents_)
    browser_->addItem(QString::fromStdString(stringByAbbreviatingWithTildeInPath(document->documentName())));
}

bool Quitter::runModal() {
  loadColumn();
  // Has to follow loadColumn, which replaces the rows.
  browser_->selectAll();
  centerPanelOnScreen(panel_);
  browser_->setFocus();
  const int ending = ModalDialogs::run(*panel_);
  panel_->hide();

  // The members are emptied before anything is saved or closed, so the long-lived panel object
  // does not keep the documents or the callback alive.
  DocumentList documents;
  documents.swap(documents_);
  SaveCallback callback;
  callback.swap(callback_);
  if (ending == noSave) {
    // This ending closes the documents here; after a save the closing is left to the caller.
    for (const auto& document : documents) {
      document->clearEdited();
      document->close();
    }
    return true;
  }
  if (ending != save) return false;

  // With three rows and the middle one deselected, documents 0 and 2 go to the callback and
  // document 1 to the other list.
  DocumentList selected, unselected;
  for (int row = 0; row < int(documents.size()); ++row)
    (browser_->item(row)->isSelected() ? selected : unselected).push_back(documents[size_t(row)]);
  // A document is clean only once its save has succeeded; when one does not,
  // nothing closes unsaved.
  const bool saved = callback && callback(selected);
  // A missing callback counts as a failed save. The unselected documents still have their edited
  // marks at this point, so they can be reviewed again.
  if (!saved) return false;
  for (const auto& document : unselected) document->clearEdited();
  return true;
}
