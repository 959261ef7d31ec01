// The scheduler's settings pane "SchedPrefs": the refresh interval, the
// thread limit, the sorting of the job list and the progressive display,
// as real controls bound to the settings the scheduler applies.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

#include "document/layers/LayerEnvironment.h"
#include "engine/jobs/Scheduler.h"
#include "platform/NumberText.h"

// Links each setting to the widget that shows it and builds the pane holding those widgets. A
// change made in code goes through setDoubleValue, which stores the number and has show() push it
// to the widget; a user's edit goes the other way, through the signal handlers of the bind
// functions, which write value_ directly. Edits reach only the control here;
// setSettingsFromInspector later stores and applies them. settingsBox() binds the finished widgets
// last, so they take over the values and enabled states the controls already hold.
void Scheduler::SettingControl::setDoubleValue(double value) {
  value_ = value;
  show();
}

// The flag is kept even with no widget bound, because progressiveChanged() can run before the pane
// exists; the bind functions apply it later.
void Scheduler::SettingControl::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (QWidget* shown = widget()) shown->setEnabled(enabled);
}

QWidget* Scheduler::SettingControl::widget() const {
  if (field_) return field_;
  if (switch_) return switch_;
  return nullptr;  // a matrix is enabled cell by cell; the pane never disables it
}

void Scheduler::SettingControl::show() {
  if (field_) {
    const std::string text = integer_ ? std::to_string(intValue()) : NumberText::shortest(value_);
    if (field_->text().toStdString() != text) field_->setText(QString::fromStdString(text));
  }
  if (switch_ && switch_->isChecked() != (intValue() != 0)) switch_->setChecked(intValue() != 0);
  // A tag without a cell, such as 5 in a group with ids 0 and 1, leaves the checked cell as it was
  // while value_ stays 5.
  if (matrix_ && matrix_->checkedId() != intValue())
    if (QAbstractButton* cell = matrix_->button(intValue())) cell->setChecked(true);
}

void Scheduler::SettingControl::bindField(QLineEdit* field, bool integer) {
  field_ = field;
  integer_ = integer;
  // textEdited reports typing but not setText, so show() cannot feed back into value_. The handler
  // holds this, so the control must stay at its address while the field lives.
  QObject::connect(field, &QLineEdit::textEdited, field, [this](const QString& text) {
    const std::string typed = text.toStdString();
    value_ = integer_ ? NumberText::intValue(typed) : NumberText::doubleValue(typed);
  });
  // A field that loses the keyboard shows the value it stands for.
  QObject::connect(field, &QLineEdit::editingFinished, field, [this] { show(); });
  show();
  field->setEnabled(enabled_);
}

void Scheduler::SettingControl::bindSwitch(QAbstractButton* button, std::function<void()> changed) {
  switch_ = button;
  // value_ is set before changed() runs, since the callback reads it: progressiveChanged() asks
  // for progressive.intValue().
  QObject::connect(button, &QAbstractButton::toggled, button, [this, changed = std::move(changed)](bool on) {
    value_ = on ? 1 : 0;
    if (changed) changed();
  });
  show();
  button->setEnabled(enabled_);
}

void Scheduler::SettingControl::bindMatrix(QButtonGroup* matrix) {
  matrix_ = matrix;
  // Moving from cell 0 to cell 1 sends (0, off) and (1, on); taking only the "on" signal stores 1
  // whichever comes first.
  QObject::connect(matrix, &QButtonGroup::idToggled, matrix, [this](int id, bool on) {
    if (on) value_ = id;
  });
  show();
}

void Scheduler::registerWithInspector(PreferencesPanel& panel) {
  registerWithInspector();
  if (!panel.isExpertMode()) return;
  if (QWidget* box = settingsBox()) panel.addInspector(box, "SchedPrefs", this);
}

QWidget* Scheduler::settingsBox() {
  if (box_) return box_;
  // The cast fails for an application without widget support. box_ stays null on this exit, so a
  // later call can still build the pane.
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!application || QThread::currentThread() != application->thread()) return nullptr;
  LayerEnvironment& texts = LayerEnvironment::current();
  auto text = [&texts](const char* key) { return QString::fromStdString(texts.localizedString(key)); };

  box_ = new QWidget;
  box_->setObjectName(QStringLiteral("SchedPrefs"));
  auto* refresh = new QLineEdit(box_);
  refresh->setObjectName(QStringLiteral("refreshRate"));
  // The range admits 0.2, which setSettingsFromInspector raises to 0.5.
  refresh->setValidator(new QDoubleValidator(0.0, 3600.0, 2, refresh));
  auto* threads = new QLineEdit(box_);
  threads->setObjectName(QStringLiteral("numThreads"));
  threads->setValidator(new QIntValidator(0, 64, threads));
  for (QLineEdit* field : {refresh, threads}) field->setMaximumWidth(80);

  auto* order = new QGroupBox(text("SchedSorting"), box_);
  auto* matrix = new QButtonGroup(order);
  auto* byPool = new QRadioButton(text("SchedSortPool"), order);
  byPool->setObjectName(QStringLiteral("sortingPool"));
  auto* byName = new QRadioButton(text("SchedSortName"), order);
  byName->setObjectName(QStringLiteral("sortingName"));
  // The button ids are the stored "sorting" tags, so renumbering them would change what saved
  // settings select.
  matrix->addButton(byPool, 0);
  matrix->addButton(byName, 1);
  auto* orderLayout = new QVBoxLayout(order);
  orderLayout->addWidget(byPool);
  orderLayout->addWidget(byName);

  auto* redraw = new QCheckBox(text("SchedProgressive"), box_);
  redraw->setObjectName(QStringLiteral("progressive"));
  auto* rows = new QLineEdit(box_);
  rows->setObjectName(QStringLiteral("numScanLines"));
  rows->setValidator(new QIntValidator(1, 100000, rows));
  rows->setMaximumWidth(80);

  auto* form = new QFormLayout;
  form->addRow(text("SchedRefreshRate"), refresh);
  form->addRow(text("SchedNumThreads"), threads);
  form->addRow(order);
  form->addRow(redraw);
  form->addRow(text("SchedNumScanLines"), rows);
  auto* layout = new QVBoxLayout(box_);
  layout->addLayout(form);
  layout->addStretch(1);

  refreshRate.bindField(refresh, false);
  numThreads.bindField(threads, true);
  sorting.bindMatrix(matrix);
  numScanLines.bindField(rows, true);
  // With a nonzero value, binding checks the new box and so fires progressiveChanged() at once;
  // numScanLines already has its field by then.
  progressive.bindSwitch(redraw, [this] { progressiveChanged(); });
  return box_;
}
