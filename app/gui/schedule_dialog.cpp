#include "gui/schedule_dialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/prompts.h"
#include "model/time_text.h"

namespace airfoldex::gui {

namespace {

constexpr const char* kDays[] = {"None",   "Everyday", "Daily (M-F)", "Weekends (S-S)",
                                 "Monday", "Tuesday",  "Wednesday",   "Thursday",
                                 "Friday", "Saturday", "Sunday"};
constexpr int kRowsPerColumn = 10;

}  // namespace

ScheduleDialog::ScheduleDialog(ScheduleSettings& schedule, SettingsStore& store, Prompts& prompts,
                               QWidget* parent)
    : QDialog(parent), schedule_(schedule), store_(store), prompts_(prompts) {
  setObjectName(QStringLiteral("frmAuto"));
  setWindowTitle(QStringLiteral("Auto Schedule"));

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  // Two columns of ten rows; each column: number, Active, StartTime, Day-of-Week, Repeat, Interval.
  constexpr int kColumnsPerHalf = 7;  // six controls and a gap
  for (int half = 0; half < 2; ++half) {
    const int c0 = half * kColumnsPerHalf;
    auto* header = new QLabel(QStringLiteral("Active | StartTime | Day-of-Week"), this);
    grid->addWidget(header, 0, c0 + 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Repeat/Interval"), this), 0, c0 + 4, 1, 2);
  }
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    const int half = static_cast<int>(n) / kRowsPerColumn;
    const int r = 1 + static_cast<int>(n) % kRowsPerColumn;
    const int c0 = half * kColumnsPerHalf;
    Row& row = rows_[n];
    auto* lblNum = new QLabel(QString::number(n + 1), this);
    lblNum->setObjectName(QStringLiteral("lblNum%1").arg(n));
    lblNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.chkUse = new QCheckBox(this);
    row.chkUse->setObjectName(QStringLiteral("chkUse%1").arg(n));
    row.txtTime = new QLineEdit(QStringLiteral("00:00"), this);
    row.txtTime->setObjectName(QStringLiteral("txtTime%1").arg(n));
    row.txtTime->setMaxLength(5);
    row.txtTime->setFixedWidth(row.txtTime->fontMetrics().horizontalAdvance(QStringLiteral("000:000")) + 12);
    row.cboDays = new QComboBox(this);
    row.cboDays->setObjectName(QStringLiteral("cboDays%1").arg(n));
    for (const char* d : kDays) row.cboDays->addItem(QString::fromLatin1(d));
    row.chkRepeat = new QCheckBox(this);
    row.chkRepeat->setObjectName(QStringLiteral("chkRepeat%1").arg(n));
    row.txtInterval = new QLineEdit(QStringLiteral("0"), this);
    row.txtInterval->setObjectName(QStringLiteral("txtInterval%1").arg(n));
    row.txtInterval->setFixedWidth(row.txtTime->width());
    grid->addWidget(lblNum, r, c0);
    grid->addWidget(row.chkUse, r, c0 + 1);
    grid->addWidget(row.txtTime, r, c0 + 2);
    grid->addWidget(row.cboDays, r, c0 + 3);
    grid->addWidget(row.chkRepeat, r, c0 + 4);
    grid->addWidget(row.txtInterval, r, c0 + 5);
  }
  grid->setColumnMinimumWidth(kColumnsPerHalf - 1, 24);

  chkEnabled_ = new QCheckBox(QStringLiteral("&Schedule Enabled"), this);
  chkEnabled_->setObjectName(QStringLiteral("chkEnabled"));
  auto* lblDelay = new QLabel(QStringLiteral("&Delay before transfer"), this);
  txtDelay_ = new QLineEdit(this);
  txtDelay_->setObjectName(QStringLiteral("txtDelay"));
  txtDelay_->setMaxLength(3);
  txtDelay_->setFixedWidth(txtDelay_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
  lblDelay->setBuddy(txtDelay_);
  auto* cmdCheck = new QPushButton(QStringLiteral("Check/&Uncheck All"), this);
  cmdCheck->setObjectName(QStringLiteral("cmdCheck"));
  auto* cmdClear = new QPushButton(QStringLiteral("Clear &All"), this);
  cmdClear->setObjectName(QStringLiteral("cmdClear"));
  auto* cmdOk = new QPushButton(QStringLiteral("&Ok/Save"), this);
  cmdOk->setObjectName(QStringLiteral("cmdOk"));
  auto* cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  for (auto* b : {cmdCheck, cmdClear, cmdCancel}) b->setAutoDefault(false);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chkEnabled_);
  bottom->addSpacing(16);
  bottom->addWidget(lblDelay);
  bottom->addWidget(txtDelay_);
  bottom->addStretch(1);
  bottom->addWidget(cmdCheck);
  bottom->addWidget(cmdClear);
  bottom->addSpacing(16);
  bottom->addWidget(cmdOk);
  bottom->addWidget(cmdCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(bottom);

  connect(chkEnabled_, &QCheckBox::clicked, this, &ScheduleDialog::OnEnabled);
  connect(txtDelay_, &QLineEdit::editingFinished, this, &ScheduleDialog::OnDelayFinished);
  connect(cmdCheck, &QPushButton::clicked, this, &ScheduleDialog::OnCheckAll);
  connect(cmdClear, &QPushButton::clicked, this, &ScheduleDialog::OnClearAll);
  connect(cmdOk, &QPushButton::clicked, this, &ScheduleDialog::OnSave);
  connect(cmdCancel, &QPushButton::clicked, this, &ScheduleDialog::OnCancel);
  Fill();
}

void ScheduleDialog::showEvent(QShowEvent* event) {
  Fill();
  QDialog::showEvent(event);
}

void ScheduleDialog::Fill() {
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    const ScheduleRow& s = schedule_.Rows[n];
    Row& row = rows_[n];
    row.chkUse->setChecked(s.Use != 0);
    row.txtTime->setText(QString::fromStdString(s.Time));
    row.cboDays->setCurrentIndex(s.Days >= 0 && s.Days < row.cboDays->count() ? s.Days : 0);
    row.chkRepeat->setChecked(s.Repeat != 0);
    row.txtInterval->setText(QString::fromStdString(s.Interval));
  }
  chkEnabled_->setChecked(schedule_.Enabled != 0);
  txtDelay_->setText(QString::number(schedule_.XferDelay));
}

void ScheduleDialog::OnEnabled(bool on) {
  schedule_.Enabled = on ? 1 : 0;
  SaveScheduleEnabled(store_, schedule_.Enabled);
}

void ScheduleDialog::OnDelayFinished() {
  const int16_t delay = ClampXferDelay(txtDelay_->text().toStdString());
  txtDelay_->setText(QString::number(delay));
  schedule_.XferDelay = delay;
  SaveXferDelay(store_, delay);
}

void ScheduleDialog::OnCheckAll() {
  for (Row& row : rows_) row.chkUse->setChecked(checkAllNext_);
  checkAllNext_ = !checkAllNext_;
}

void ScheduleDialog::OnClearAll() {
  if (prompts_.Message(this, QStringLiteral("Clear All"), QStringLiteral("Are you sure you want clear all?"),
                       MessageIcon::Exclamation, MessageButtons::YesNo) != MessageAnswer::Yes) {
    return;
  }
  // Nothing is stored until Ok/Save.
  for (Row& row : rows_) {
    row.chkUse->setChecked(false);
    row.txtTime->setText(QStringLiteral("00:00"));
    row.cboDays->setCurrentIndex(0);
    row.txtInterval->setText(QStringLiteral("0"));
    row.chkRepeat->setChecked(false);
  }
  txtDelay_->setText(QStringLiteral("30"));
}

void ScheduleDialog::OnSave() {
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    ScheduleRow& s = schedule_.Rows[n];
    const Row& row = rows_[n];
    s.Use = row.chkUse->isChecked() ? 1 : 0;
    s.Time = row.txtTime->text().toStdString();
    s.Days = static_cast<int16_t>(row.cboDays->currentIndex());
    s.Repeat = row.chkRepeat->isChecked() ? 1 : 0;
    s.Interval = NumberText(ReadNumberPrefix(row.txtInterval->text().toStdString()));
    SaveScheduleRow(store_, n, s);
  }
  OnEnabled(chkEnabled_->isChecked());
  OnDelayFinished();
  accept();
}

void ScheduleDialog::OnCancel() {
  // Back to what the settings hold (the switch and the delay were stored as they changed).
  schedule_ = LoadScheduleSettings(store_);
  reject();
}

}  // namespace airfoldex::gui
