/*
 * Edits the schedule rows in a grid of widgets that stand apart from the window's
 * ScheduleSettings. Fill copies the settings into the widgets each time the dialog is shown, and
 * the handlers change only the widgets and each row's folder strings. OnSave validates every start
 * time before writing the rows back to the settings and the store. The enable switch and the
 * transfer delay are the exception: a click on the switch and a finished edit of the delay store
 * at once. ShowNextStarts recomputes every row's next start from the widgets as they stand, so the
 * labels reflect unsaved edits.
 */
#include "gui/schedule_dialog.h"

#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/prompts.h"
#include "model/time_text.h"

namespace airfoldex::gui {

namespace {

// Indexed by ScheduleRow::Days, because the combo box index is what gets stored, so this order is
// the stored meaning; index 0 is "None".
constexpr const char* kDays[] = {"None",   "Everyday", "Daily (M-F)", "Weekends (S-S)",
                                 "Monday", "Tuesday",  "Wednesday",   "Thursday",
                                 "Friday", "Saturday", "Sunday"};
// Rows 0 to 9 fill the left half of the grid, and rows from 10 on fill the right half.
constexpr int kRowsPerColumn = 10;

// What the clock does not use is kept with the row all the same.
constexpr const char* kNotUsedTip =
    "Kept with the row; the schedule clock does not use it: a row starts once, at the minute it names.";

// A start time that is no time of day: a red frame until it is one.
void MarkTime(QLineEdit* box, bool bad) {
  // An empty style sheet returns the box to the style's own frame.
  box->setStyleSheet(bad ? QStringLiteral("QLineEdit { border: 2px solid #d00000; }") : QString());
  box->setToolTip(bad ? QStringLiteral("Not a time of day: type hours and minutes from 00:00 to 23:59.")
                      : QStringLiteral("The start time, hours and minutes from 00:00 to 23:59."));
}

// Keeps the fields down to the minute; seconds are dropped.
ScheduleMinute MinuteOf(const LocalDateTime& t) { return {t.year, t.month, t.day, t.hour, t.minute}; }

}  // namespace

ScheduleDialog::ScheduleDialog(ScheduleSettings& schedule, SettingsStore& store, Prompts& prompts,
                               Clock& clock, QWidget* parent)
    : QDialog(parent), schedule_(schedule), store_(store), prompts_(prompts), clock_(clock) {
  setObjectName(QStringLiteral("frmAuto"));
  setWindowTitle(QStringLiteral("Auto Schedule"));

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  // Two columns of ten rows; each column: number, Active, StartTime, Day-of-Week, Repeat, Interval,
  // the row's folders and its next start.
  constexpr int kColumnsPerHalf = 9;  // eight controls and a gap
  for (int half = 0; half < 2; ++half) {
    const int c0 = half * kColumnsPerHalf;
    auto* header = new QLabel(QStringLiteral("Active | StartTime | Day-of-Week"), this);
    grid->addWidget(header, 0, c0 + 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Repeat/Interval"), this), 0, c0 + 4, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Next start"), this), 0, c0 + 7);
  }
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    // Row index 13, say: half 13 / 10 = 1, grid row 1 + 13 % 10 = 4, first column 9 * 1 = 9; grid
    // row 0 holds the headers.
    const int half = static_cast<int>(n) / kRowsPerColumn;
    const int r = 1 + static_cast<int>(n) % kRowsPerColumn;
    const int c0 = half * kColumnsPerHalf;
    Row& row = rows_[n];
    auto* lblNum = new QLabel(QString::number(n + 1), this);
    // The object names carry the zero-based row index, while the label shows n + 1.
    lblNum->setObjectName(QStringLiteral("lblNum%1").arg(n));
    lblNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.chkUse = new QCheckBox(this);
    row.chkUse->setObjectName(QStringLiteral("chkUse%1").arg(n));
    row.txtTime = new QLineEdit(QStringLiteral("00:00"), this);
    row.txtTime->setObjectName(QStringLiteral("txtTime%1").arg(n));
    row.txtTime->setMaxLength(5);
    // Room for a little more than a five-character time plus the frame.
    row.txtTime->setFixedWidth(row.txtTime->fontMetrics().horizontalAdvance(QStringLiteral("000:000")) + 12);
    row.cboDays = new QComboBox(this);
    row.cboDays->setObjectName(QStringLiteral("cboDays%1").arg(n));
    for (const char* d : kDays) row.cboDays->addItem(QString::fromLatin1(d));
    row.chkRepeat = new QCheckBox(this);
    row.chkRepeat->setObjectName(QStringLiteral("chkRepeat%1").arg(n));
    row.txtInterval = new QLineEdit(QStringLiteral("0"), this);
    row.txtInterval->setObjectName(QStringLiteral("txtInterval%1").arg(n));
    row.txtInterval->setFixedWidth(row.txtTime->width());
    row.chkRepeat->setToolTip(QString::fromLatin1(kNotUsedTip));
    row.txtInterval->setToolTip(QString::fromLatin1(kNotUsedTip));
    // Every box starts unmarked with the normal tooltip; Fill marks the stored times afterwards.
    MarkTime(row.txtTime, false);
    row.cmdFolders = new QToolButton(this);
    row.cmdFolders->setObjectName(QStringLiteral("cmdFolders%1").arg(n));
    row.cmdFolders->setText(QStringLiteral("..."));
    row.lblNext = new QLabel(this);
    row.lblNext->setObjectName(QStringLiteral("lblNext%1").arg(n));
    row.lblNext->setMinimumWidth(
        row.lblNext->fontMetrics().horizontalAdvance(QStringLiteral("Wed 30 Sep 00:00")));
    grid->addWidget(lblNum, r, c0);
    grid->addWidget(row.chkUse, r, c0 + 1);
    grid->addWidget(row.txtTime, r, c0 + 2);
    grid->addWidget(row.cboDays, r, c0 + 3);
    grid->addWidget(row.chkRepeat, r, c0 + 4);
    grid->addWidget(row.txtInterval, r, c0 + 5);
    grid->addWidget(row.cmdFolders, r, c0 + 6);
    grid->addWidget(row.lblNext, r, c0 + 7);
    // Unsaved edits to the use box, the time or the day redraw every row's next start; the time
    // does so only once editing finishes, through OnTimeFinished.
    connect(row.chkUse, &QCheckBox::toggled, this, &ScheduleDialog::ShowNextStarts);
    connect(row.cboDays, &QComboBox::currentIndexChanged, this, &ScheduleDialog::ShowNextStarts);
    // n is captured by value, so each row's handlers act on their own row.
    connect(row.txtTime, &QLineEdit::editingFinished, this, [this, n] { OnTimeFinished(n); });
    connect(row.cmdFolders, &QToolButton::clicked, this, [this, n] { OnFolders(n); });
  }
  // kColumnsPerHalf - 1 is column 8, the gap between the halves.
  grid->setColumnMinimumWidth(kColumnsPerHalf - 1, 24);

  chkEnabled_ = new QCheckBox(QStringLiteral("&Schedule Enabled"), this);
  chkEnabled_->setObjectName(QStringLiteral("chkEnabled"));
  auto* lblDelay = new QLabel(QStringLiteral("&Delay before transfer"), this);
  txtDelay_ = new QLineEdit(this);
  txtDelay_->setObjectName(QStringLiteral("txtDelay"));
  txtDelay_->setMaxLength(3);
  txtDelay_->setFixedWidth(txtDelay_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
  lblDelay->setBuddy(txtDelay_);
  txtDelay_->setToolTip(QStringLiteral(
      "Kept in the settings; the schedule clock does not use it: a job starts at the minute its row names."));
  auto* cmdCheck = new QPushButton(QStringLiteral("Check/&Uncheck All"), this);
  cmdCheck->setObjectName(QStringLiteral("cmdCheck"));
  auto* cmdClear = new QPushButton(QStringLiteral("Clear &All"), this);
  cmdClear->setObjectName(QStringLiteral("cmdClear"));
  auto* cmdOk = new QPushButton(QStringLiteral("&Ok/Save"), this);
  cmdOk->setObjectName(QStringLiteral("cmdOk"));
  auto* cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  // Only Ok/Save keeps autoDefault, so Enter is not taken by the other three buttons.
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

  // clicked fires only on the person's action, not on setChecked, so Fill never stores the switch;
  // toggled fires on both and keeps the labels current.
  connect(chkEnabled_, &QCheckBox::clicked, this, &ScheduleDialog::OnEnabled);
  connect(chkEnabled_, &QCheckBox::toggled, this, &ScheduleDialog::ShowNextStarts);
  // "today 06:00" turns into "tomorrow 06:00" while the dialog stays open.
  auto* refresh = new QTimer(this);
  connect(refresh, &QTimer::timeout, this, &ScheduleDialog::ShowNextStarts);
  // Every 30 000 ms, so a label is at most half a minute behind the clock.
  refresh->start(30000);
  connect(txtDelay_, &QLineEdit::editingFinished, this, &ScheduleDialog::OnDelayFinished);
  connect(cmdCheck, &QPushButton::clicked, this, &ScheduleDialog::OnCheckAll);
  connect(cmdClear, &QPushButton::clicked, this, &ScheduleDialog::OnClearAll);
  connect(cmdOk, &QPushButton::clicked, this, &ScheduleDialog::OnSave);
  connect(cmdCancel, &QPushButton::clicked, this, &ScheduleDialog::OnCancel);
  // Fill runs again in showEvent; this first fill gives the widgets content before the first show.
  Fill();
}

void ScheduleDialog::showEvent(QShowEvent* event) {
  // Each show discards unsaved widget edits and starts again from the settings, which Cancel has
  // reloaded from the store.
  Fill();
  QDialog::showEvent(event);
}

void ScheduleDialog::Fill() {
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    const ScheduleRow& s = schedule_.Rows[n];
    Row& row = rows_[n];
    row.chkUse->setChecked(s.Use != 0);
    row.txtTime->setText(QString::fromStdString(s.Time));
    // A stored day outside the list's 11 entries is shown as index 0, "None".
    row.cboDays->setCurrentIndex(s.Days >= 0 && s.Days < row.cboDays->count() ? s.Days : 0);
    row.chkRepeat->setChecked(s.Repeat != 0);
    row.txtInterval->setText(QString::fromStdString(s.Interval));
    // A time the clock never matches is shown as it is stored, marked.
    MarkTime(row.txtTime, NormalizeScheduleTime(s.Time) != s.Time);
    // The folder strings live in the Row until OnSave; the "..." dialog edits these copies.
    row.source = s.Source;
    row.dest = s.Dest;
    row.log = s.Log;
    ShowFolders(n);
  }
  chkEnabled_->setChecked(schedule_.Enabled != 0);
  txtDelay_->setText(QString::number(schedule_.XferDelay));
  ShowNextStarts();
}

void ScheduleDialog::ShowNextStarts() {
  // Taken once, so every row is measured against the same minute.
  const ScheduleMinute now = MinuteOf(clock_.Now());
  for (Row& row : rows_) {
    // Built from the widgets, not from schedule_, with only the use, time and day fields set.
    ScheduleRow shown;
    shown.Use = row.chkUse->isChecked() ? 1 : 0;
    shown.Time = row.txtTime->text().toStdString();
    shown.Days = static_cast<int16_t>(row.cboDays->currentIndex());
    QString text;
    // An unused row gets an empty label. A used row shows "never" when NextScheduledStart finds no
    // start, "schedule off" while the switch is cleared, and NextStartText's wording otherwise.
    if (shown.Use != 0) {
      const auto next = NextScheduledStart(shown, now);
      text = !next                       ? QStringLiteral("never")
             : !chkEnabled_->isChecked() ? QStringLiteral("schedule off")
                                         : QString::fromStdString(NextStartText(*next, now));
    }
    row.lblNext->setText(text);
    // The tooltip is chosen by matching the label's text, so the strings above and here must stay
    // identical.
    row.lblNext->setToolTip(
        text == QLatin1String("never")
            ? QStringLiteral("The row names no day, or its time is not hours and minutes.")
        : text == QLatin1String("schedule off")
            ? QStringLiteral("Rows start only while \"Schedule Enabled\" is checked.")
            : QStringLiteral("When this row starts its job next."));
  }
}

void ScheduleDialog::ShowFolders(std::size_t n) {
  Row& row = rows_[n];
  // Bold marks a row with at least one folder or log of its own; an empty string means the
  // window's.
  const bool own = !row.source.empty() || !row.dest.empty() || !row.log.empty();
  QFont font = row.cmdFolders->font();
  font.setBold(own);
  row.cmdFolders->setFont(font);
  const auto line = [](const char* what, const std::string& value) {
    return QStringLiteral("%1: %2").arg(
        QLatin1String(what), value.empty() ? QStringLiteral("the window's") : QString::fromStdString(value));
  };
  row.cmdFolders->setToolTip(QStringLiteral("The row's own folders and log (click to change):\n") +
                             line("Source", row.source) + QLatin1Char('\n') + line("Destination", row.dest) +
                             QLatin1Char('\n') + line("Log", row.log));
}

void ScheduleDialog::OnTimeFinished(std::size_t n) {
  QLineEdit* box = rows_[n].txtTime;
  // Surrounding spaces are trimmed before checking; a valid time is written back in its normal
  // form, while an invalid one stays as typed and is marked.
  const auto normal = NormalizeScheduleTime(box->text().trimmed().toStdString());
  if (normal) box->setText(QString::fromStdString(*normal));
  MarkTime(box, !normal);
  ShowNextStarts();
}

void ScheduleDialog::OnFolders(std::size_t n) {
  Row& row = rows_[n];
  // A local dialog: its widgets are parented to d and go with it when the method returns.
  QDialog d(this);
  d.setObjectName(QStringLiteral("frmRowFolders"));
  d.setWindowTitle(QStringLiteral("Schedule row %1: folders").arg(n + 1));
  auto* grid = new QGridLayout;
  std::array<QLineEdit*, 3> boxes{};
  // Pointers into the Row, used only to fill the boxes; the results are written back after Ok.
  const std::array<std::pair<const char*, const std::string*>, 3> fields{
      {{"Source Folder:", &row.source}, {"Destination Folder:", &row.dest}, {"Results Log:", &row.log}}};
  const char* names[] = {"txtRowSource", "txtRowDest", "txtRowLog"};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(QLatin1String(fields[i].first), &d), i, 0);
    boxes[i] = new QLineEdit(QString::fromStdString(*fields[i].second), &d);
    boxes[i]->setObjectName(QLatin1String(names[i]));
    boxes[i]->setPlaceholderText(QStringLiteral("empty: the window's"));
    boxes[i]->setMinimumWidth(boxes[i]->fontMetrics().averageCharWidth() * 48);
    grid->addWidget(boxes[i], i, 1);
  }
  auto* note = new QLabel(
      QStringLiteral("A job started by this row uses these instead of the window's; an empty box takes the "
                     "window's. Stored with the row by Ok/Save."),
      &d);
  note->setWordWrap(true);
  auto* ok = new QPushButton(QStringLiteral("&OK"), &d);
  ok->setObjectName(QStringLiteral("cmdRowOk"));
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), &d);
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(&d);
  layout->addLayout(grid);
  layout->addWidget(note);
  layout->addLayout(buttons);
  // Run through prompts_ so a test can answer it; anything but Accepted leaves the row's folders
  // untouched.
  if (prompts_.Modal(d) != QDialog::Accepted) return;
  // Trimmed, so a box of spaces counts as empty and means the window's folder.
  row.source = boxes[0]->text().trimmed().toStdString();
  row.dest = boxes[1]->text().trimmed().toStdString();
  row.log = boxes[2]->text().trimmed().toStdString();
  ShowFolders(n);
}

void ScheduleDialog::OnEnabled(bool on) {
  // Written to schedule_ and the store at once, without waiting for Ok/Save.
  schedule_.Enabled = on ? 1 : 0;
  SaveScheduleEnabled(store_, schedule_.Enabled);
}

void ScheduleDialog::OnDelayFinished() {
  // ClampXferDelay decides the value; the box is rewritten to show what was kept and stored.
  const int16_t delay = ClampXferDelay(txtDelay_->text().toStdString());
  txtDelay_->setText(QString::number(delay));
  schedule_.XferDelay = delay;
  SaveXferDelay(store_, delay);
}

void ScheduleDialog::OnCheckAll() {
  // Each click sets all rows to the same state, whatever they held, and flips that state for the
  // next click: checked, unchecked, checked, and so on.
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
    MarkTime(row.txtTime, false);
    row.cboDays->setCurrentIndex(0);
    row.txtInterval->setText(QStringLiteral("0"));
    row.chkRepeat->setChecked(false);
  }
  // Only the delay box changes; the value reaches the store when its editing finishes or on
  // Ok/Save.
  txtDelay_->setText(QStringLiteral("30"));
}

void ScheduleDialog::OnSave() {
  // Every start time must be a time of day: a row whose time the clock never matches would never
  // run, and nobody would be told.
  QStringList bad;
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    // Normalizes each box first, so both the check below and the stored text see the normal form
    // of a valid time.
    OnTimeFinished(n);
    const QString typed = rows_[n].txtTime->text();
    // After that pass only invalid times still fail; each is listed with its one-based row number.
    if (!NormalizeScheduleTime(typed.toStdString()))
      bad << QStringLiteral("row %1: \"%2\"").arg(n + 1).arg(typed);
  }
  if (!bad.isEmpty()) {
    prompts_.Message(
        this, QStringLiteral("Auto Schedule"),
        QStringLiteral("A start time is hours and minutes from 00:00 to 23:59. Nothing was saved; "
                       "correct these and save again:\r\n") +
            bad.join(QStringLiteral("\r\n")),
        MessageIcon::Exclamation, MessageButtons::Ok);
    return;
  }
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    ScheduleRow& s = schedule_.Rows[n];
    const Row& row = rows_[n];
    s.Use = row.chkUse->isChecked() ? 1 : 0;
    s.Time = row.txtTime->text().toStdString();
    s.Days = static_cast<int16_t>(row.cboDays->currentIndex());
    s.Repeat = row.chkRepeat->isChecked() ? 1 : 0;
    // The interval is stored as NumberText makes of ReadNumberPrefix's reading of the box, not as
    // typed.
    s.Interval = NumberText(ReadNumberPrefix(row.txtInterval->text().toStdString()));
    s.Source = row.source;
    s.Dest = row.dest;
    s.Log = row.log;
    SaveScheduleRow(store_, n, s);
  }
  // The switch and the delay are stored again from the widgets, so Clear All's delay of 30 reaches
  // the store here.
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
