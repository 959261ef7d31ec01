// IOManager's save side: the Save As and Save To panels with their format
// pop-up and options, and the silent parameters of Save.
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "app/io/IOManager.h"
#include "app/io/FilePanelColumns.h"
#include "app/io/OptionsHost.h"
#include "app/io/OutputManager.h"
#include "app/io/OutputProvider.h"
#include "app/io/SaveParameters.h"
#include "document/documents/Document.h"
#include "document/layers/LayerEnvironment.h"
#include "kit/ModalDialogs.h"
#include "kit/StringPaths.h"

using namespace SaveParameters;

namespace {

// The folder of the last confirmed Save To and a copy of its parameters.
std::string gSaveToDirectory;
// Not a dictionary until a Save To is confirmed; the documents share it, so the next Save To
// starts from it whichever document is saved.
PlistValue gSaveToInfo;

// An empty runner means the panel runs as a modal dialog. The function-local static exists from
// its first use, so a runner can be set at any time.
IOManager::SavePanelRunner& panelRunner() {
  static IOManager::SavePanelRunner runner;
  return runner;
}

QString text(const std::string& key) { return QString::fromStdString(LayerEnvironment::current().localizedString(key)); }

// Anything but a dictionary becomes an empty one, so that keys can be set on the result.
PlistValue mutableCopy(const PlistValue& value) {
  return value.isDictionary() ? value : PlistValue(PlistValue::Dictionary{});
}

// Entries already in the target are replaced on equal keys, so the order of calls decides which
// value wins.
void addEntries(PlistValue& to, const PlistValue& from) {
  if (!from.isDictionary()) return;
  for (const auto& [key, value] : from.asDictionary()) to.setObjectForKey(key, value);
}

}  // namespace

const std::string& IOManager::saveToDirectory() { return gSaveToDirectory; }
const PlistValue& IOManager::lastSaveToInfo() { return gSaveToInfo; }
void IOManager::setSavePanelRunner(SavePanelRunner runner) { panelRunner() = std::move(runner); }

void IOManager::makeSavePanel() {
  savePanel_ = new QFileDialog(nullptr);
  savePanel_->setObjectName("SavePanel");
  // The search for fileTypeCombo and the added layout row need Qt's own dialog; a native one
  // offers neither.
  savePanel_->setOption(QFileDialog::DontUseNativeDialog);
  savePanel_->setAcceptMode(QFileDialog::AcceptSave);
  savePanel_->setFileMode(QFileDialog::AnyFile);

  // One control chooses the format: the panel's own file-type pop-up, one
  // item per format with its extension, is the format pop-up; the accessory
  // below holds only the chosen format's options.
  QStringList formats;
  const auto titles = omgr_->localizedOutputFormatDescriptions();
  // An item's position is its index in outputDescriptions_, which outputFormatChanged relies on;
  // the shorter list ends the loop.
  for (size_t i = 0; i < titles.size() && i < outputDescriptions_.size(); ++i)
    formats << QString::fromStdString(titles[i]) + " (*." +
                   QString::fromStdString(omgr_->extensionForFormatDescription(outputDescriptions_[i])) + ")";
  savePanel_->setNameFilters(formats);
  savePanel_->setLabelText(QFileDialog::FileType, text("SaveFormat"));
  outFormat_ = savePanel_->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));

  outFormatBox_ = new QWidget(savePanel_);
  outFormatBox_->setObjectName("OutFormatBox");
  auto* box = new QVBoxLayout(outFormatBox_);
  box->setContentsMargins(0, 6, 0, 0);
  if (!outFormat_) {  // a panel without its own pop-up: ours, in the accessory
    outFormat_ = new QComboBox(outFormatBox_);
    outFormat_->addItems(formats);
    box->addWidget(outFormat_);
    QObject::connect(outFormat_, &QComboBox::activated, outFormatBox_, [this](int index) { outputFormatChanged(index); });
  } else {
    // The signal carries the filter's text, so the index comes from the pop-up. The connection
    // ends with outFormatBox_, its context object.
    QObject::connect(savePanel_, &QFileDialog::filterSelected, outFormatBox_,
                     [this] { outputFormatChanged(outFormat_->currentIndex()); });
  }
  inspector_ = new OptionsHost(outFormatBox_);
  box->addWidget(inspector_);
  // The accessory goes below the dialog's own controls, across its width.
  if (auto* grid = qobject_cast<QGridLayout*>(savePanel_->layout()))
    grid->addWidget(outFormatBox_, grid->rowCount(), 0, 1, grid->columnCount());
  else if (savePanel_->layout())
    savePanel_->layout()->addWidget(outFormatBox_);
  showFilePanelColumnsWhole(*savePanel_);
  // The home folder serves until a Save To is confirmed. The panel is made once, so this does not
  // undo a later folder.
  gSaveToDirectory = QDir::homePath().toStdString();
}

// Reads the controls of the current format and stores them as its defaults. With no format chosen
// yet there is nothing to read.
void IOManager::saveOldDefaultSettings() {
  if (currentDescription_.empty()) return;
  OutputProvider::setDefaultParameters(omgr_->currentParametersForFormatDescription(currentDescription_),
                                       currentDescription_);
}

// Runs for the user's choice and, from outputInfoForDocument, for the starting format. The old
// format's controls are saved first, while currentDescription_ still names it; then the new view
// goes in and is filled from that format's defaults.
void IOManager::outputFormatChanged(int index) {
  saveOldDefaultSettings();
  // An index out of range falls back to 0; with no formats even that is invalid, hence the return
  // before the list is read.
  if (index < 0 || size_t(index) >= outputDescriptions_.size()) index = 0;
  if (outputDescriptions_.empty()) return;
  const std::string description = outputDescriptions_[size_t(index)];
  inspector_->setInspector(omgr_->customViewForFormatDescription(description));
  currentDescription_ = description;
  if (OutputProvider* provider = omgr_->providerForDescription(description))
    provider->setupCustomViewFromParameters(provider->defaultParametersForFormatDescription(description));
  // The dialog adds this suffix to a typed name that has none.
  savePanel_->setDefaultSuffix(QString::fromStdString(omgr_->extensionForFormatDescription(description)));
  // The panel lists the files of the chosen format.
  if (index < savePanel_->nameFilters().size()) savePanel_->selectNameFilter(savePanel_->nameFilters().at(index));
  outFormatBox_->adjustSize();
}

// Builds the parameters of a Save without a panel. Settings stored with the document win;
// otherwise the document's name picks the provider, and its first format is used with that
// format's defaults. The result is nil when no provider or format is found.
PlistValue IOManager::silentOutputInfoForDocument(Document& document) {
  PlistValue parameters;
  OutputProvider* provider = nullptr;
  const PlistValue& stored = document.defaultExportSettings();
  if (stored.isDictionary()) {
    parameters = stored;
    provider = omgr_->providerForDescription(stored.objectForKey(formatNameKey).asString());
    if (!provider) provider = omgr_->providerAtIndex(0);
  } else {
    const int index = omgr_->indexOfBestProviderForFileNamed(document.documentName());
    if (index < 0) return PlistValue();
    provider = omgr_->providerAtIndex(index);
    const auto descriptions = provider ? provider->outputFormatDescriptions() : std::vector<std::string>();
    if (descriptions.empty()) return PlistValue();
    parameters = PlistValue::Dictionary{};
    parameters.setObjectForKey(formatNameKey, descriptions.front());
    addEntries(parameters, omgr_->defaultParametersForFormatDescription(descriptions.front()));
  }
  if (!provider) return PlistValue();
  // Set last, so these values replace any under the same keys in the stored settings or defaults.
  // A document scan.jpg with the extension tif gives scan.tif.
  parameters.setObjectForKey(outputFileNameKey,
                             stringByReplacingPathExtension(document.documentName(), provider->outputFormatExtension()));
  parameters.setObjectForKey(takeNameKey, number(1));
  parameters.setObjectForKey(doBackupKey, number(backupFileRequested() ? 1 : 0));
  return parameters;
}

// Returns the confirmed parameters, or nil on cancel, which leaves the Save To folder and
// parameters as they were.
PlistValue IOManager::outputInfoForDocument(Document& document, bool takeName) {
  if (!savePanel_) makeSavePanel();
  savePanel_->setWindowTitle(text(takeName ? "SaveAs" : "SaveTo"));

  PlistValue start;
  std::string folder = gSaveToDirectory;
  if (!takeName) {
    // The last Save To's parameters come before the document's own; a nil result becomes an empty
    // dictionary.
    start = mutableCopy(gSaveToInfo.isDictionary() ? gSaveToInfo : silentOutputInfoForDocument(document));
  } else {
    const PlistValue silent = silentOutputInfoForDocument(document);
    if (silent.isDictionary()) {
      start = silent;
      const std::string parent = stringByDeletingLastPathComponent(silent.objectForKey(outputFileNameKey).asString());
      // A document named without a folder (untitled) starts where Save To was last.
      if (!parent.empty() && parent.front() == '/') folder = parent;
    } else {
      const auto descriptions = omgr_->providerAtIndex(0) ? omgr_->providerAtIndex(0)->outputFormatDescriptions()
                                                          : std::vector<std::string>();
      start = mutableCopy(descriptions.empty() ? PlistValue()
                                               : omgr_->defaultParametersForFormatDescription(descriptions.front()));
      if (!descriptions.empty()) start.setObjectForKey(formatNameKey, descriptions.front());
    }
  }

  OutputProvider* provider = omgr_->providerForDescription(start.objectForKey(formatNameKey).asString());
  if (!provider) provider = omgr_->providerAtIndex(0);
  const int index = std::max(0, omgr_->indexOfProvider(provider));
  outFormat_->setCurrentIndex(index);
  // Setting the index from code does not emit activated, so the format change is made by a direct
  // call.
  outputFormatChanged(index);
  // The format change has just filled the controls with defaults, so the starting values have to
  // go in after it to be shown.
  if (provider) provider->setupCustomViewFromParameters(start);

  savePanel_->setDirectory(QString::fromStdString(folder));
  savePanel_->selectFile(
      QString::fromStdString(stringByDeletingPathExtension(lastPathComponent(document.documentName()))));
  const bool confirmed = panelRunner() ? panelRunner()(*savePanel_) : ModalDialogs::run(*savePanel_) == QDialog::Accepted;
  if (!confirmed || savePanel_->selectedFiles().isEmpty()) return PlistValue();

  // The confirmed options become the format's defaults, for later panels and for silent saves that
  // use defaults.
  saveOldDefaultSettings();
  std::string file = savePanel_->selectedFiles().front().toStdString();
  // A typed extension of the chosen format stays ("saved.tif" for TIFF);
  // any other name gets the format's own.
  const OutputProvider* chosen = omgr_->providerForDescription(currentDescription_);
  const std::vector<std::string> claimed = chosen ? chosen->outputFormatExtensions() : std::vector<std::string>();
  const std::string extension = omgr_->extensionForFormatDescription(currentDescription_);
  // The extension is added, not exchanged: with tif, scan.v2 becomes scan.v2.tif.
  if (!extension.empty() && std::find(claimed.begin(), claimed.end(), pathExtension(file)) == claimed.end())
    file += "." + extension;
  PlistValue result = PlistValue::Dictionary{};
  result.setObjectForKey(outputFileNameKey, file);
  result.setObjectForKey(takeNameKey, number(takeName ? 1 : 0));
  result.setObjectForKey(formatNameKey, currentDescription_);
  result.setObjectForKey(doBackupKey, number(backupFileRequested() ? 1 : 0));
  // Added last: an option under one of the keys above would replace it.
  addEntries(result, omgr_->currentParametersForFormatDescription(currentDescription_));
  // Save As leaves the folder and parameters of Save To alone.
  if (!takeName) {
    gSaveToDirectory = savePanel_->directory().absolutePath().toStdString();
    gSaveToInfo = result;
  }
  return result;
}
