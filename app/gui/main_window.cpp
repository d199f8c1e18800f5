#include "gui/main_window.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QBrush>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QColor>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeView>
#include <algorithm>
#include <cstdio>
#include <tuple>

#include "engine/catalogue.h"
#include "engine/job.h"
#include "engine/job_start.h"
#include "gui/csv_rules_dialog.h"
#include "gui/database_dialog.h"
#include "gui/help_window.h"
#include "gui/job_runner.h"
#include "gui/log_viewer.h"
#include "gui/naming_dialog.h"
#include "gui/prompts.h"
#include "gui/record_dialog.h"
#include "gui/schedule_dialog.h"
#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/platform.h"
#include "model/time_text.h"
#include "model/version.h"
#include "mp3/mp3_decoder.h"
#include "settings/startup.h"
#include "ticwell/ticwell_widget.h"

namespace airfoldex::gui {

namespace fs = std::filesystem;

namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string S(const QString& text) { return text.toStdString(); }
std::string_view Bit(bool on) { return on ? "1" : "0"; }

// A required box left empty: a red frame and a text in it that says what belongs there, until
// something is typed into it.
void MarkRequired(QLineEdit* box, bool empty, const char* what) {
  if (box->property("markedEmpty").toBool() == empty) return;
  box->setProperty("markedEmpty", empty);
  box->setStyleSheet(empty ? QStringLiteral("QLineEdit { border: 2px solid #d00000; }") : QString());
  box->setPlaceholderText(empty ? QStringLiteral("Required: %1").arg(QLatin1String(what)) : QString());
}

// The schedule clock ticks once a minute.
constexpr int kScheduleInterval = 60000;

MessageAnswer CautiousAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
      return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
      return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
      return MessageAnswer::No;
  }
  return MessageAnswer::Cancel;
}

// Where the window's size and place are kept between runs (Qt's own encoding, in base64).
constexpr std::string_view kWindowSection = "Window";
constexpr std::string_view kGeometryKey = "Geometry";
// The file table's columns: their widths, then the column sorted by and its order
// ("40,160,...;1;0"). Short, as a settings value must be.
constexpr std::string_view kFileColumnsKey = "FileColumns";

QString ColumnsText(const QHeaderView* header) {
  QStringList widths;
  for (int c = 0; c < header->count(); ++c) widths << QString::number(header->sectionSize(c));
  return widths.join(QLatin1Char(',')) + QStringLiteral(";%1;%2")
                                             .arg(header->sortIndicatorSection())
                                             .arg(header->sortIndicatorOrder() == Qt::AscendingOrder ? 0 : 1);
}

void RestoreColumns(QHeaderView* header, const QString& text) {
  const QStringList parts = text.split(QLatin1Char(';'));
  const QStringList widths = parts.value(0).split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (widths.size() != header->count()) return;  // another version's columns: the defaults stay
  for (int c = 0; c < header->count(); ++c) {
    const int width = widths[c].toInt();
    if (width >= 8 && width <= 4000) header->resizeSection(c, width);
  }
  bool ok = false;
  const int column = parts.value(1).toInt(&ok);
  if (ok && column >= 0 && column < header->count()) {
    header->setSortIndicator(column,
                             parts.value(2) == QLatin1String("1") ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
}

}  // namespace

MainWindow::MainWindow(WindowEnvironment env, QWidget* parent) : QMainWindow(parent), env_(env) {
  setWindowTitle(QStringLiteral("Airfoldex v") + Q(VersionText()));
  BuildMenus();
  BuildFrames();
  ConnectHandlers();
  LoadOptions();
  // The table's columns as the person left them.
  RestoreColumns(lstFiles_->header(), Q(env_.store.ReadSetting(kWindowSection, kFileColumnsKey, "")));
  StartScheduleClock();
  // A scripted run presses Convert as the last step of start-up.
  if (env_.unattended) QTimer::singleShot(0, this, &MainWindow::ClickConvert);
}

MainWindow::~MainWindow() {
  if (runner_ && runner_->Running()) {
    // Going while a job runs (the session ends): the job stops after its file, and whatever it
    // still asks gets the cautious answer.
    closing_ = true;
    runner_->RequestAbort();
    while (runner_->Running()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

void MainWindow::ConnectHandlers() {
  runner_ = std::make_unique<JobRunner>(*this, this, env_.store, env_.clock);
  connect(runner_.get(), &JobRunner::Finished, this, &MainWindow::OnJobFinished);

  for (QLineEdit* box : {txtSource_, txtDest_}) box->installEventFilter(this);
  // A box marked as empty loses its mark once it holds something.
  for (QLineEdit* box : {txtSource_, txtDest_, txtLog_}) {
    connect(box, &QLineEdit::textChanged, this, [box](const QString& text) {
      if (!text.trimmed().isEmpty()) MarkRequired(box, false, "");
    });
  }
  connect(mnuView_, &QAction::triggered, this, &MainWindow::OnViewLog);
  connect(mnuClear_, &QAction::triggered, this, &MainWindow::OnClearLog);
  connect(mnuFailures_, &QAction::triggered, this, &MainWindow::OnLogFailuresOnly);
  connect(mnuVolume_, &QAction::triggered, this, &MainWindow::OnToggleLevel);
  connect(mnuExit_, &QAction::triggered, this, &QWidget::close);
  connect(mnuAbout_, &QAction::triggered, this, &MainWindow::OnAbout);
  connect(mnuHelp_, &QAction::triggered, this, &MainWindow::OnHelpManual);

  // Text boxes store what the person typed when they leave the box (or press Enter).
  connect(txtSource_, &QLineEdit::editingFinished, this, &MainWindow::OnSourceEdited);
  connect(cmdSource_, &QPushButton::clicked, this, &MainWindow::OnBrowseSource);
  connect(txtDest_, &QLineEdit::editingFinished, this, &MainWindow::OnDestinationEdited);
  connect(cmdDest_, &QPushButton::clicked, this, &MainWindow::OnBrowseDestination);
  connect(txtLog_, &QLineEdit::editingFinished, this, &MainWindow::OnLogEdited);
  connect(cmdLog_, &QPushButton::clicked, this, &MainWindow::OnBrowseLog);

  connect(cboFrom_, &QComboBox::activated, this, &MainWindow::OnFormatChosen);
  connect(cboTo_, &QComboBox::activated, this, &MainWindow::OnFormatChosen);
  connect(chkKeepDates_, &QCheckBox::clicked, this, &MainWindow::OnKeepDates);
  connect(chkKeepChunks_, &QCheckBox::clicked, this, &MainWindow::OnKeepChunks);
  connect(txtDBase_, &QLineEdit::textEdited, this, &MainWindow::OnDatabaseEdited);
  connect(cmdDBase_, &QPushButton::clicked, this, &MainWindow::OnBrowseDatabase);

  connect(chkAutoInc_, &QCheckBox::clicked, this,
          [this](bool on) { OnRenameBox(RenameBox::AutoIncrement, on); });
  connect(txtCutNum_, &QLineEdit::textEdited, this, &MainWindow::OnCutNumberEdited);
  connect(cmdQuestion_, &QPushButton::clicked, this, &MainWindow::OnCutNumberHelp);
  connect(txtCSVFile_, &QLineEdit::textEdited, this, &MainWindow::OnRenameListEdited);
  connect(cmdCSVFile_, &QPushButton::clicked, this, &MainWindow::OnBrowseRenameList);
  connect(chkFileRename_, &QCheckBox::clicked, this,
          [this](bool on) { OnRenameBox(RenameBox::FileRename, on); });
  connect(chkCutRename_, &QCheckBox::clicked, this,
          [this](bool on) { OnRenameBox(RenameBox::CutRename, on); });
  connect(chkCutID_, &QCheckBox::clicked, this, &MainWindow::OnCutIdForName);
  connect(chkFileNaming_, &QCheckBox::clicked, this, &MainWindow::OnFileNaming);
  connect(cmdFilenaming_, &QPushButton::clicked, this, &MainWindow::OnFileNamingSetup);
  connect(chkGetFilename_, &QCheckBox::clicked, this, &MainWindow::OnGetFromFileName);
  connect(cmdSetNaming_, &QPushButton::clicked, this, &MainWindow::OnSourceNamingSetup);

  connect(chkErrors_, &QCheckBox::clicked, this, &MainWindow::OnErrorStops);
  connect(chkVerify_, &QCheckBox::clicked, this, &MainWindow::OnVerify);
  connect(chkRecursive_, &QCheckBox::clicked, this, [this](bool on) {
    options_.Job.Recursive = on;
    Store("Recursive", on ? "True" : "False");
    RefillListing();  // the count takes the subfolders in or out
  });
  connect(chkOnlyNew_, &QCheckBox::clicked, this, [this](bool on) {
    options_.Job.OnlyNew = on;
    Store("OnlyNew", on ? "True" : "False");
  });
  connect(txtVolume_, &QLineEdit::textEdited, this, &MainWindow::OnLevelEdited);
  connect(txtVolume_, &QLineEdit::editingFinished, this, &MainWindow::OnLevelEdited);
  connect(cmdSchedule_, &QPushButton::clicked, this, &MainWindow::OnSchedule);
  connect(cmdPreview_, &QPushButton::clicked, this, &MainWindow::ClickPreview);
  connect(cmdProcess_, &QPushButton::clicked, this, &MainWindow::ClickConvert);
  connect(lstFiles_, &QTreeView::doubleClicked, this, &MainWindow::OnFileDetails);
  rowsTimer_ = new QTimer(this);
  rowsTimer_->setSingleShot(true);
  connect(rowsTimer_, &QTimer::timeout, this, &MainWindow::ShowPendingRows);
  connect(cboFilter_, &QComboBox::activated, this, &MainWindow::OnFilterChosen);
  connect(cmdOpenDest_, &QPushButton::clicked, this, &MainWindow::OnOpenDestination);
  connect(cmdOpenFailed_, &QPushButton::clicked, this, &MainWindow::OnOpenFailedFolder);
  connect(mnuOpenDest_, &QAction::triggered, this, &MainWindow::OnOpenDestination);
  connect(mnuOpenFailed_, &QAction::triggered, this, &MainWindow::OnOpenFailedFolder);
  connect(cmdCopy_, &QPushButton::clicked, this, &MainWindow::OnCopyRows);
  auto* copy = new QShortcut(QKeySequence::Copy, lstFiles_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, &MainWindow::OnCopyRows);
}

// Start-up, in its order: the format lists, the schedule, the folders, the level, the log, the
// switches, the rename options, the naming rules; then the progress bars full.
void MainWindow::LoadOptions() {
  options_ = LoadProgramOptions(env_.store, env_.dataFolder);
  JobSettings& job = options_.Job;
  job.Unattended = env_.unattended;

  const auto select = [](QComboBox* cbo, int position) {
    cbo->setCurrentIndex(position >= 0 && position < cbo->count() ? position : -1);
  };
  select(cboFrom_, options_.FromPosition);
  select(cboTo_, options_.ToPosition);

  txtSource_->setText(Q(options_.SourceText));
  txtDest_->setText(Q(options_.DestinationText));
  txtVolume_->setText(Q(options_.VolumeText));
  ShowLevelBox(job.LevelActive);
  txtLog_->setText(Q(job.LogPath));
  chkKeepDates_->setChecked(job.KeepDates);
  ShowKeepChunks(job.KeepChunkMode);
  chkVerify_->setChecked(job.Verify);
  chkOnlyNew_->setChecked(job.OnlyNew);
  chkRecursive_->setChecked(job.Recursive);
  mnuFailures_->setChecked(job.LogFailuresOnly);
  txtDBase_->setText(Q(job.EncoDatabasePath));
  ShowDatabaseBox();
  ShowSystemLines();

  txtCutNum_->setText(Q(job.CutNumberTemplate));
  txtCSVFile_->setText(Q(job.RenameListPath));
  // Setting the rename boxes one after the other runs their clicks: sides that exclude each
  // other cannot both come back checked.
  const RenameBoxes stored{job.AutoIncrement, job.RenameCutId, job.RenameFileName};
  const RenameBoxes settled = SettleRenameBoxes(stored);
  ShowRenameBoxes(settled);
  if (settled != stored) {
    Store("AutoIncrement", Bit(settled.autoIncrement));
    Store("CutRename", Bit(settled.cutRename));
    Store("FileRename", Bit(settled.fileRename));
  }
  chkFileNaming_->setChecked(job.UseFileNaming);
  chkGetFilename_->setChecked(job.GetDataFromFileName);
  chkCutID_->setChecked(job.UseCutIdForFileName);
  chkErrors_->setChecked(job.ErrorStopsOff);

  cmdSetNaming_->setEnabled(chkGetFilename_->isChecked());
  cmdFilenaming_->setEnabled(chkFileNaming_->isChecked());
  // Idle: nothing is in progress, so both bars are empty.
  SetFileProgress(0, 100);
  SetOverallProgress(0, 1);
  lblProgress_->clear();
  RefillListing();
}

void MainWindow::StartScheduleClock() {
  timer1_->Control().SetInterval(kScheduleInterval);
  connect(&timer1_->Control(), &ticwell::Ticwell::Timer, this, &MainWindow::OnScheduleTick);
  timer1_->Control().SetEnabled(true);
}

void MainWindow::OnScheduleTick() {
  // A job the person started is not the scheduler's to interrupt: while it runs the button reads
  // "&Abort", and pressing it would stop that job.
  if (JobRunning()) return;
  const LocalDateTime now = env_.clock.Now();
  const auto due =
      DueScheduleRow(options_.Schedule, {now.year, now.month, now.day, now.hour, now.minute}, latch_);
  if (!due) return;
  // Stopped while the scheduled job runs: the job's end then shows no summary box and starts it again.
  timer1_->Control().SetEnabled(false);
  const ScheduleRow& row = options_.Schedule.Rows[*due];
  if (!CleanText(row.Source).empty() || !CleanText(row.Dest).empty() || !CleanText(row.Log).empty()) {
    // The row's folders and log are this run's only: the window shows them while it runs, stores
    // none of them, and shows the person's own again when it ends. What the row leaves empty is
    // the window's.
    options_.Job.ScheduledRun = true;
    heldFolders_ = HeldFolders{options_.SourceText, options_.DestinationText, options_.Job.LogPath};
    const auto own = [](const std::string& mine, const std::string& window) {
      return CleanText(mine).empty() ? window : mine;
    };
    ShowFolders(own(row.Source, options_.SourceText), own(row.Dest, options_.DestinationText),
                own(row.Log, options_.Job.LogPath));
    RefillListing();
  }
  ClickConvert();
}

// ---- the Convert button ------------------------------------------------------------------------

bool MainWindow::JobRunning() const { return runner_ && runner_->Running(); }

void MainWindow::ClickConvert() {
  if (runner_->Running()) {
    // The Abort: the job stops after the current file. Until it has, the inputs stay locked and
    // the button waits, so that no second job can start over the first.
    runner_->RequestAbort();
    cmdProcess_->setText(Q(kConvertCaption));
    cmdProcess_->setEnabled(false);
    SetStatusText("Stopping after the current file...");
    return;
  }
  StartJob(false);
}

void MainWindow::ClickPreview() {
  if (JobRunning()) return;
  StartJob(true);
}

void MainWindow::StartJob(bool preview) {
  // What the person typed counts even when the box still has the focus (stored as every edit is).
  if (txtSource_->text() != Q(options_.SourceText)) OnSourceEdited();
  if (txtDest_->text() != Q(options_.DestinationText)) OnDestinationEdited();
  if (txtLog_->text() != Q(options_.Job.LogPath)) OnLogEdited();
  mnuClear_->setEnabled(false);  // the job holds the log open
  cmdPreview_->setEnabled(false);
  pendingRows_.clear();
  files_->Clear();
  fileBoxesSilenced_ = false;
  // The last job's status and bars go at once: what the window shows from here is this job's.
  SetStatusText("");
  SetFileProgress(0, 100);
  SetOverallProgress(0, 1);
  lblOf_->setText(QStringLiteral("0"));
  lblRemaining_->clear();
  filesDone_ = 0;
  filesTotal_ = 0;
  fileFraction_ = 0;
  jobClock_.start();
  previewing_ = preview;
  JobSettings settings = options_.Job;
  settings.DryRun = preview;
  runner_->Start(settings, cboFrom_->currentIndex(), cboTo_->currentIndex());
}

void MainWindow::OnJobFinished() {
  ShowPendingRows();
  const StartResult& result = runner_->Result();
  const JobSettings& done = runner_->Settings();
  if (previewing_) {
    // A preview leaves the window's options as they were: the log it would have chosen and the
    // numbers it would have counted are not the window's.
    previewing_ = false;
    txtLog_->setText(Q(options_.Job.LogPath));
    txtCutNum_->setText(Q(options_.Job.CutNumberTemplate));
  } else {
    // What the job chose or counted on is the window's from now on.
    options_.Job.LogPath = done.LogPath;
    txtLog_->setText(Q(done.LogPath));
    if (done.CutNumberTemplate != options_.Job.CutNumberTemplate) {
      options_.Job.CutNumberTemplate = done.CutNumberTemplate;
      txtCutNum_->setText(Q(done.CutNumberTemplate));
    }
  }
  cmdProcess_->setText(Q(kConvertCaption));
  cmdProcess_->setEnabled(true);
  cmdPreview_->setEnabled(true);
  mnuClear_->setEnabled(true);
  LockInputs(false);
  // A scheduled run is over, whether its job ran or its request was refused before it began: the
  // person's folders come back and the schedule clock runs again.
  options_.Job.ScheduledRun = false;
  if (heldFolders_) {
    const HeldFolders held = *heldFolders_;
    heldFolders_.reset();
    ShowFolders(held.source, held.destination, held.log);
    Store("Log", held.log);  // a job without a log names one and stores it: not for the row's run
  }
  if (!timer1_->Control().Enabled()) timer1_->Control().SetEnabled(true);

  const JobOutcome& outcome = result.Outcome;
  if (result.Started && filesTotal_ > 0) {
    // The line beside the bars ends with what the job did and how long it took.
    const int done = outcome.Passed + outcome.Failed;
    const qint64 seconds = jobClock_.isValid() ? (jobClock_.elapsed() + 500) / 1000 : 0;
    lblRemaining_->setText(outcome.end == JobOutcome::End::Aborted
                               ? QStringLiteral("%1 of %2 files, aborted").arg(done).arg(filesTotal_)
                               : QStringLiteral("%1 of %2 files in %3:%4")
                                     .arg(done)
                                     .arg(filesTotal_)
                                     .arg(seconds / 60)
                                     .arg(seconds % 60, 2, 10, QLatin1Char('0')));
  }
  if (!result.Started || outcome.end == JobOutcome::End::NotStarted || outcome.Declined) {
    exitStatus_ = 2;
  } else if (outcome.end == JobOutcome::End::Aborted || outcome.Failed > 0 || outcome.LogWriteFailed ||
             !outcome.FlushFailed.empty()) {
    exitStatus_ = 1;
  } else {
    exitStatus_ = 0;
  }
  Q_EMIT JobEnded();
  // A scripted run ends the program also when its request was refused: no one is there to fix it.
  if (exitAfterJob_ || env_.unattended) {
    exitAfterJob_ = true;
    close();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  Store("AutoInc", S(txtCutNum_->text()));
  if (!env_.unattended && !exitAfterJob_ &&
      ShowMessage("Exit/Quit", "Exit Airfoldex?", MessageIcon::Question, MessageButtons::YesNo) !=
          MessageAnswer::Yes) {
    event->ignore();
    return;
  }
  if (runner_->Running()) {
    // The program ends once its job has: after the current file.
    exitAfterJob_ = true;
    runner_->RequestAbort();
    cmdProcess_->setEnabled(false);
    SetStatusText("Stopping after the current file, then exiting...");
    event->ignore();
    return;
  }
  if (schedule_) schedule_->close();
  if (!env_.unattended) {
    env_.store.WriteSetting(kWindowSection, kGeometryKey, saveGeometry().toBase64().toStdString());
    env_.store.WriteSetting(kWindowSection, kFileColumnsKey, S(ColumnsText(lstFiles_->header())));
  }
  event->accept();
}

bool MainWindow::RestoreGeometry() {
  const std::string stored = env_.store.ReadSetting(kWindowSection, kGeometryKey, "");
  return !stored.empty() && restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(stored)));
}

// ---- the engine's user-interface port --------------------------------------------------------

MessageAnswer MainWindow::ShowMessage(std::string_view title, std::string_view text, MessageIcon icon,
                                      MessageButtons buttons) {
  if (env_.unattended || closing_) {
    // No one to answer: the message goes where a script's output goes, with the cautious answer.
    std::string body = ReplaceAll(ReplaceAll(std::string(text), "\r\n", " "), "\r", " ");
    std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(title.size()), title.data(), body.c_str());
    return CautiousAnswer(buttons);
  }
  return env_.prompts.Message(this, Q(title), Q(text), icon, buttons);
}

void MainWindow::ShowFileMessage(std::string_view title, std::string_view text, MessageIcon icon,
                                 std::string_view file, std::string_view reason) {
  // The table keeps every file's reason: a silenced box loses nothing.
  if (fileBoxesSilenced_) return;
  std::string details = "File: " + std::string(file);
  if (!reason.empty()) details += "\nReason: " + std::string(reason);
  if (env_.unattended || closing_) {
    ShowMessage(title, std::string(text) + " (" + ReplaceAll(details, "\n", ", ") + ")", icon,
                MessageButtons::Ok);
    return;
  }
  fileBoxesSilenced_ = env_.prompts.FileMessage(this, Q(title), Q(text), icon, Q(details));
}

MessageAnswer MainWindow::Ask(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) {
  return ShowMessage(S(title), S(text), icon, buttons);
}

void MainWindow::SetStatusText(std::string_view text) {
  txtWorking_->setText(Q(text));
  txtWorking_->setCursorPosition(0);
}

void MainWindow::SetFileProgress(int value, int maximum) {
  progressBar_->setRange(0, std::max(maximum, 1));
  progressBar_->setValue(std::clamp(value, 0, std::max(maximum, 1)));
  lblProgress_->setText(maximum > 0 ? QStringLiteral("%1%").arg(value * 100 / maximum) : QString());
  if (JobRunning() && maximum > 0) {
    fileFraction_ = static_cast<double>(value) / maximum;
    ShowRemaining();
  }
}

void MainWindow::ShowRemaining() {
  if (filesTotal_ <= 0) return;
  const double elapsed = jobClock_.isValid() ? jobClock_.elapsed() / 1000.0 : 0;
  lblRemaining_->setText(Q(ProgressText(filesDone_, filesTotal_, fileFraction_, elapsed)));
}

void MainWindow::SetOverallProgress(int value, int maximum) {
  progressBar2_->setRange(0, std::max(maximum, 1));
  progressBar2_->setValue(std::clamp(value, 0, std::max(maximum, 1)));
}

void MainWindow::MarkEmptyBoxes(bool source, bool destination, bool log) {
  for (const auto& [box, empty, what] : {std::tuple{txtSource_, source, "the source folder"},
                                         std::tuple{txtDest_, destination, "the destination folder"},
                                         std::tuple{txtLog_, log, "the results log"}}) {
    MarkRequired(box, empty, what);
  }
}

void MainWindow::ShowSourceCount(int count) {
  lblCount_->setText(QString::number(count));
  filesTotal_ = count;
}

void MainWindow::ShowCurrentIndex(int oneBased) {
  lblOf_->setText(QString::number(oneBased));
  filesDone_ = oneBased - 1;
  fileFraction_ = 0;
  SetFileProgress(0, 100);  // a new file starts from nothing
  ShowRemaining();
}

void MainWindow::FileFinished(const FileReport& report) {
  filesDone_ = report.index;
  fileFraction_ = 0;
  ShowRemaining();
  FileReport kept = report;
  // The notes of the readers belong to the job's file: the row keeps a copy for its details.
  if (kept.diagnostics && kept.notes.empty()) kept.notes = *kept.diagnostics;
  kept.diagnostics = nullptr;
  pendingRows_.push_back(std::move(kept));
  // The rows go into the table at most ten times a second, each time together: a library of
  // 100,000 items fills the table in linear time, and the window answers meanwhile.
  if (!lastRowsShown_.isValid() || lastRowsShown_.elapsed() >= kRowsInterval || pendingRows_.size() >= 1000) {
    ShowPendingRows();
  } else if (!rowsTimer_->isActive()) {
    rowsTimer_->start(static_cast<int>(kRowsInterval - lastRowsShown_.elapsed()));
  }
}

void MainWindow::ShowPendingRows() {
  rowsTimer_->stop();
  lastRowsShown_.restart();
  if (pendingRows_.empty()) return;
  // The newest row in sight, unless the person scrolled up to look at an earlier one.
  const bool atEnd = lstFiles_->verticalScrollBar()->value() >= lstFiles_->verticalScrollBar()->maximum() - 1;
  files_->Add(std::move(pendingRows_));
  pendingRows_.clear();
  if (atEnd) lstFiles_->scrollToBottom();
}

void MainWindow::OnFileDetails(const QModelIndex& index) {
  if (!index.isValid()) return;
  const QModelIndex row = shownFiles_->mapToSource(index);
  if (!row.isValid() || row.row() >= files_->rowCount()) return;
  RecordDialog dialog(files_->Report(row.row()), this);
  env_.prompts.Modal(dialog);
}

void MainWindow::OnOpenDestination() {
  const std::string folder(TrimBlanks(options_.Job.DestinationFolder));
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(UserPath(folder), ec)) {
    ShowMessage("Airfoldex",
                "The destination folder does not exist yet: " + (folder.empty() ? "(none given)" : folder),
                MessageIcon::Exclamation, MessageButtons::Ok);
    return;
  }
  env_.prompts.OpenUrl(QUrl::fromLocalFile(Q(PathUtf8(UserPath(folder)))));
}

void MainWindow::OnOpenFailedFolder() {
  const std::string source(TrimBlanks(options_.Job.SourceFolder));
  const fs::path failed = UserPath(source) / "FAILED";
  std::error_code ec;
  if (source.empty() || !fs::is_directory(failed, ec)) {
    ShowMessage(
        "Airfoldex",
        "The source folder has no FAILED folder: no file of it has failed (the FAILED folder holds copies "
        "of the files that did).",
        MessageIcon::Information, MessageButtons::Ok);
    return;
  }
  env_.prompts.OpenUrl(QUrl::fromLocalFile(Q(PathUtf8(failed))));
}

void MainWindow::OnCopyRows() {
  // The selected rows in the order the table shows them; all rows shown when none is selected.
  QList<int> rows;
  for (const QModelIndex& i : lstFiles_->selectionModel()->selectedRows()) rows << i.row();
  if (rows.isEmpty()) {
    for (int r = 0; r < shownFiles_->rowCount(); ++r) rows << r;
  }
  std::sort(rows.begin(), rows.end());
  QStringList lines{files_->HeaderText()};
  for (const int r : rows) lines << files_->RowText(shownFiles_->mapToSource(shownFiles_->index(r, 0)).row());
  QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
  SetStatusText(std::to_string(rows.size()) + (rows.size() == 1 ? " row" : " rows") + " copied.");
}

void MainWindow::OnFilterChosen(int choice) {
  shownFiles_->SetFilter(choice == 1   ? FileFilter::Failures
                         : choice == 2 ? FileFilter::Warnings
                                       : FileFilter::All);
}

void MainWindow::ShowLogPath(std::string_view path) {
  if (previewing_) return;  // a preview chooses no log for the window
  options_.Job.LogPath = std::string(path);
  txtLog_->setText(Q(path));
}

// The template counts up from file to file while a job runs; the box shows the next number. A
// preview counts nothing.
void MainWindow::ShowCutNumberTemplate(std::string_view cutTemplate) {
  if (previewing_) return;
  txtCutNum_->setText(Q(cutTemplate));
}

void MainWindow::FocusSourceBox() { txtSource_->setFocus(); }

void MainWindow::LockInputs(bool locked) {
  for (QWidget* w : std::initializer_list<QWidget*>{
           cboFrom_,  chkKeepDates_, chkKeepChunks_, chkVerify_,  chkOnlyNew_,    chkRecursive_,
           cmdDBase_, cboTo_,        txtSource_,     cmdSource_,  txtDest_,       cmdDest_,
           txtLog_,   cmdLog_,       txtCSVFile_,    cmdCSVFile_, chkFileNaming_, cmdFilenaming_,
           txtDBase_, chkCutRename_, chkFileRename_, chkAutoInc_, txtCutNum_,     chkGetFilename_}) {
    w->setEnabled(!locked);
  }
  // The setup button answers to its box, and the database box to the source system, also after a run.
  if (!locked) {
    cmdFilenaming_->setEnabled(chkFileNaming_->isChecked());
    ShowDatabaseBox();
  }
}

void MainWindow::ShowSystemLines() {
  for (const auto& [label, list, box] : {std::tuple{lblFromWhat_, FormatList::From, cboFrom_},
                                         std::tuple{lblToWhat_, FormatList::To, cboTo_}}) {
    const auto entries = Entries(list);
    const int at = box->currentIndex();
    label->setText(at >= 0 && static_cast<std::size_t>(at) < entries.size()
                       ? Q(entries[static_cast<std::size_t>(at)].description)
                       : QString());
  }
}

void MainWindow::ShowDatabaseBox() {
  // The button stays: clicked with another source it says that only ENCO needs a database.
  const bool enco = SelectedCode(FormatList::From, cboFrom_->currentIndex()) == code::kEnco;
  lblDBase_->setEnabled(enco);
  txtDBase_->setEnabled(enco);
}

void MainWindow::SetConvertCaption(std::string_view caption) { cmdProcess_->setText(Q(caption)); }

void MainWindow::ShowEncoDatabaseDialog(std::string& databasePath) {
  if (env_.unattended) return;  // a scripted run uses the stored path
  DatabaseDialog dialog(Q(databasePath), env_.store, env_.prompts, this);
  env_.prompts.Modal(dialog);
  databasePath = S(dialog.Path());
  options_.Job.EncoDatabasePath = databasePath;
  txtDBase_->setText(dialog.Path());
}

void MainWindow::ShowCsvFieldRulesDialog(std::array<int16_t, 9>& rules) {
  if (env_.unattended) return;
  CsvRulesDialog dialog(env_.store, this);
  env_.prompts.Modal(dialog);
  rules = dialog.Rules();
  options_.Job.CsvFieldRules = rules;
}

void MainWindow::ExitProgram() { exitAfterJob_ = true; }

bool MainWindow::ScheduleTimerEnabled() { return timer1_->Control().Enabled(); }

void MainWindow::StartScheduleTimer() { timer1_->Control().SetEnabled(true); }

// ---- folders and the log ---------------------------------------------------------------------

void MainWindow::Store(std::string_view key, std::string_view value) {
  // The settings file keeps one value per line: a line break (a folder named so) cannot be kept.
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    Ask(QStringLiteral("Settings"),
        QStringLiteral("This value holds a line break, which the settings file cannot keep. It is used "
                       "until the program closes, but it is not stored:\n\n") +
            Q(value),
        MessageIcon::Exclamation, MessageButtons::Ok);
    return;
  }
  env_.store.WriteSetting(kSettingsSection, key, value);
}

QString MainWindow::BrowseForFolder(const QString& current) {
  // The browser opens on the current folder; without one, in the person's home folder.
  const QString start = !current.trimmed().isEmpty() && QDir(current).exists() ? current : QDir::homePath();
  const auto chosen = env_.prompts.Folder(this, QStringLiteral(" Browse for Folder"), start);
  return chosen ? QDir::toNativeSeparators(*chosen) : QStringLiteral("CANCEL");
}

void MainWindow::RefillListing() {
  if (JobRunning()) return;
  JobSettings settings = options_.Job;
  SelectFormats(settings, cboFrom_->currentIndex(), cboTo_->currentIndex());
  Session session;
  Job listing(settings, session, *this, env_.store, env_.clock);
  listing.ListSourceFiles();  // shows the count
}

void MainWindow::ShowFolders(const std::string& source, const std::string& destination,
                             const std::string& log) {
  options_.SourceText = source;
  options_.Job.SourceFolder = source;
  options_.DestinationText = destination;
  options_.Job.DestinationFolder = ResolveDestinationWildcard(destination);
  options_.Job.LogPath = log;
  txtSource_->setText(Q(source));
  txtDest_->setText(Q(destination));
  txtLog_->setText(Q(log));
}

namespace {

// The folder a drag carries: its first item, when that is a folder of this machine.
QString DraggedFolder(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().isEmpty()) return {};
  const QUrl url = data->urls().constFirst();
  if (!url.isLocalFile()) return {};
  const QString path = QDir::toNativeSeparators(url.toLocalFile());
  return QFileInfo(path).isDir() ? path : QString();
}

}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (!box || (box != txtSource_ && box != txtDest_) || !box->isEnabled())
    return QMainWindow::eventFilter(watched, event);
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (DraggedFolder(drag->mimeData()).isEmpty()) return QMainWindow::eventFilter(watched, event);
    drag->acceptProposedAction();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QString folder = DraggedFolder(drop->mimeData());
    if (folder.isEmpty()) return QMainWindow::eventFilter(watched, event);
    drop->acceptProposedAction();
    box->setText(folder);
    if (box == txtSource_) {
      OnSourceEdited();
    } else {
      OnDestinationEdited();
    }
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::OpenSourceFolder(const QString& folder) {
  if (env_.unattended || !txtSource_->isEnabled()) return;
  txtSource_->setText(folder);
  OnSourceEdited();
}

void MainWindow::OnSourceEdited() {
  if (heldFolders_) return;  // a box that shows a schedule row's folder loses its focus
  options_.SourceText = S(txtSource_->text());
  options_.Job.SourceFolder = options_.SourceText;
  Store("Source", options_.SourceText);
  RefillListing();
}

void MainWindow::OnDestinationEdited() {
  if (heldFolders_) return;  // a box that shows a schedule row's folder loses its focus
  options_.DestinationText = S(txtDest_->text());
  options_.Job.DestinationFolder = ResolveDestinationWildcard(options_.DestinationText);
  Store("Destination", options_.DestinationText);
}

void MainWindow::OnLogEdited() {
  if (heldFolders_) return;  // a box that shows a schedule row's folder loses its focus
  options_.Job.LogPath = S(txtLog_->text());
  Store("Log", options_.Job.LogPath);
}

void MainWindow::OnBrowseSource() {
  const QString tag = BrowseForFolder(Q(options_.Job.SourceFolder));
  if (tag.isEmpty() || tag == QLatin1String("CANCEL")) return;
  txtSource_->setText(tag);
  OnSourceEdited();
}

void MainWindow::OnBrowseDestination() {
  const QString tag = BrowseForFolder(Q(options_.Job.DestinationFolder));
  if (tag.isEmpty() || tag == QLatin1String("CANCEL")) return;
  txtDest_->setText(tag);
  options_.DestinationText = S(tag);
  options_.Job.DestinationFolder = options_.DestinationText;
  Store("Destination", options_.DestinationText);
  if (TrimBlanks(S(txtLog_->text())).empty()) {
    txtLog_->setText(Q(AutomaticLogPath(options_.Job.DestinationFolder, env_.clock.Now())));
    OnLogEdited();
  }
}

void MainWindow::OnBrowseLog() {
  // The dialog opens where the log is; without one there, in the data folder (where the default
  // log lives), never in the program's own folder, which a person cannot write to.
  const QFileInfo current(txtLog_->text());
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.title = QStringLiteral("Save LOG as:");
  request.filters = {QStringLiteral("All Files (*)"), QStringLiteral("Text Files (*.txt)")};
  request.folder = !txtLog_->text().trimmed().isEmpty() && current.dir().exists()
                       ? current.absolutePath()
                       : QString::fromStdString(env_.dataFolder.string());
  request.fileName = QStringLiteral("progress_log.txt");
  const auto chosen = env_.prompts.File(this, request);
  if (!chosen) {
    Ask(QStringLiteral("Airfoldex"), QStringLiteral("No file selected. You cancelled the dialog box"),
        MessageIcon::None, MessageButtons::Ok);
    return;
  }
  txtLog_->setText(QDir::toNativeSeparators(*chosen));
  OnLogEdited();
}

void MainWindow::OnViewLog() {
  const QString path = Q(options_.Job.LogPath);
  if (!QFileInfo(path).isFile()) {
    Ask(QStringLiteral("Airfoldex"), QStringLiteral("There is no results log at %1 yet.").arg(path),
        MessageIcon::Information, MessageButtons::Ok);
    return;
  }
  // The log as a table, newest job first; the desktop's text viewer is a button away in it.
  LogViewer viewer(path, env_.prompts, this);
  env_.prompts.Modal(viewer);
}

void MainWindow::OnClearLog() {
  if (Ask(QStringLiteral("Log File..."), QStringLiteral("Clear log file?"), MessageIcon::Question,
          MessageButtons::YesNo) != MessageAnswer::Yes) {
    return;
  }
  std::error_code ec;
  fs::remove(UserPath(options_.Job.LogPath), ec);
}

void MainWindow::OnLogFailuresOnly(bool on) {
  options_.Job.LogFailuresOnly = on;
  Store("LogFailuresOnly", on ? "True" : "False");
}

// ---- formats and the database --------------------------------------------------------------------

void MainWindow::OnFormatChosen() {
  options_.FromPosition = cboFrom_->currentIndex();
  options_.ToPosition = cboTo_->currentIndex();
  SelectFormats(options_.Job, options_.FromPosition, options_.ToPosition);
  Store("FormatFrom", std::to_string(options_.FromPosition));
  Store("FormatTo", std::to_string(options_.ToPosition));
  ShowSystemLines();
  ShowDatabaseBox();
  RefillListing();  // the source system decides which files are listed
}

void MainWindow::OnKeepDates(bool on) {
  options_.Job.KeepDates = on;
  Store("KeepDates", Bit(on));
}

// Checked keeps the chunks no system reads ("standard"), clear keeps none. "all" comes only from a
// settings file: the box shows it checked, and its tip says what it keeps.
void MainWindow::ShowKeepChunks(KeepChunks mode) {
  chkKeepChunks_->setChecked(mode != KeepChunks::None);
  chkKeepChunks_->setToolTip(
      mode == KeepChunks::All
          ? QStringLiteral("The settings file asks to keep all other chunks: every chunk of the source that "
                           "the destination system does not write itself follows the audio, metadata chunks "
                           "such as cart or LIST/INFO included. Clear to keep none.")
          : QStringLiteral("Keep the source's chunks that no automation system reads (bext, iXML, cue "
                           "points...) after the destination system's own. Clear to keep none."));
}

void MainWindow::OnKeepChunks(bool on) {
  options_.Job.KeepChunkMode = on ? KeepChunks::Standard : KeepChunks::None;
  ShowKeepChunks(options_.Job.KeepChunkMode);
  Store("KeepChunks", KeepChunksName(options_.Job.KeepChunkMode));
}

void MainWindow::OnVerify(bool on) {
  options_.Job.Verify = on;
  Store("Verify", on ? "True" : "False");
}

void MainWindow::OnDatabaseEdited(const QString& text) {
  options_.Job.EncoDatabasePath = S(text);
  Store("DBFFile", options_.Job.EncoDatabasePath);
}

void MainWindow::OnBrowseDatabase() {
  const FormatCode from = SelectedCode(FormatList::From, cboFrom_->currentIndex());
  if (from == code::kNone) {
    Ask(QStringLiteral("Missing FROM format."), QStringLiteral("You must pick a FROM format."),
        MessageIcon::None, MessageButtons::Ok);
    return;
  }
  if (from != code::kEnco) {
    Ask(QStringLiteral("Database"), QStringLiteral("Database find only needed if ENCO is selected."),
        MessageIcon::None, MessageButtons::Ok);
    return;
  }
  DatabaseDialog dialog(txtDBase_->text(), env_.store, env_.prompts, this);
  env_.prompts.Modal(dialog);
  txtDBase_->setText(dialog.Path());
  OnDatabaseEdited(dialog.Path());
}

// ---- renaming and naming ---------------------------------------------------------------------

void MainWindow::ShowRenameBoxes(const RenameBoxes& boxes) {
  chkAutoInc_->setChecked(boxes.autoIncrement);
  chkCutRename_->setChecked(boxes.cutRename);
  chkFileRename_->setChecked(boxes.fileRename);
  options_.Job.AutoIncrement = boxes.autoIncrement;
  options_.Job.RenameCutId = boxes.cutRename;
  options_.Job.RenameFileName = boxes.fileRename;
}

void MainWindow::OnRenameBox(RenameBox box, bool checked) {
  const RenameBoxes before{options_.Job.AutoIncrement, options_.Job.RenameCutId, options_.Job.RenameFileName};
  const RenameBoxes after = ClickRenameBox(before, box, checked);
  ShowRenameBoxes(after);
  Store("AutoIncrement", Bit(after.autoIncrement));
  Store("CutRename", Bit(after.cutRename));
  Store("FileRename", Bit(after.fileRename));
}

void MainWindow::OnCutNumberEdited(const QString& text) {
  options_.Job.CutNumberTemplate = S(text);
  Store("AutoInc", options_.Job.CutNumberTemplate);
}

void MainWindow::OnCutNumberHelp() {
  Ask(QStringLiteral("Auto Increment"),
      QStringLiteral("The template is the cut number of the first converted file, for example 000001 or "
                     "MUS0001: letters first if you like, then a few digits at the end.\r\r"
                     "Each converted file is named after its cut number, and the number goes up by one "
                     "for the next file. The box keeps the next number for the next run."),
      MessageIcon::Information, MessageButtons::Ok);
}

void MainWindow::OnRenameListEdited(const QString& text) {
  options_.Job.RenameListPath = S(text);
  Store("CSVFile", options_.Job.RenameListPath);
}

void MainWindow::OnBrowseRenameList() {
  const QString source = Q(options_.Job.SourceFolder);
  FileRequest request;
  request.mode = FileRequest::Mode::Open;
  request.title = QStringLiteral("CSV file:");
  request.filters = {QStringLiteral("CSV Files (*.csv *.CSV)"), QStringLiteral("Text Files (*.txt)"),
                     QStringLiteral("All Files (*)")};
  request.folder = !source.trimmed().isEmpty() && QDir(source).exists() ? source : QDir::homePath();
  request.fileName = QStringLiteral("rename.csv");
  const auto chosen = env_.prompts.File(this, request);
  if (!chosen) {
    Ask(QStringLiteral("Airfoldex"), QStringLiteral("No file selected. You cancelled the dialog box"),
        MessageIcon::None, MessageButtons::Ok);
    return;
  }
  txtCSVFile_->setText(QDir::toNativeSeparators(*chosen));
  OnRenameListEdited(txtCSVFile_->text());
}

void MainWindow::OnCutIdForName(bool on) {
  options_.Job.UseCutIdForFileName = on;
  Store("RenameCutID", Bit(on));
}

void MainWindow::OnFileNaming(bool on) {
  cmdFilenaming_->setEnabled(on);
  options_.Job.UseFileNaming = on;
  Store("FileName", Bit(on));
}

void MainWindow::OnFileNamingSetup() {
  if (env_.unattended) return;
  NamingDialog dialog(NamingSide::Destination, options_.Job.DestinationNaming, env_.store, this);
  if (env_.prompts.Modal(dialog) == QDialog::Accepted) options_.Job.DestinationNaming = dialog.Rules();
}

void MainWindow::OnGetFromFileName(bool on) {
  cmdSetNaming_->setEnabled(on);
  options_.Job.GetDataFromFileName = on;
  Store("ReadFileName", Bit(on));
}

void MainWindow::OnSourceNamingSetup() {
  if (env_.unattended) return;
  NamingDialog dialog(NamingSide::Source, options_.Job.SourceNaming, env_.store, this);
  if (env_.prompts.Modal(dialog) == QDialog::Accepted) options_.Job.SourceNaming = dialog.Rules();
}

// ---- the switches without a frame --------------------------------------------------------------

void MainWindow::OnErrorStops(bool on) {
  options_.Job.ErrorStopsOff = on;
  Store("ErrorStops", Bit(on));
}

void MainWindow::ShowLevelBox(bool shown) {
  lblVolume_->setVisible(shown);
  txtVolume_->setVisible(shown);
}

void MainWindow::OnLevelEdited() {
  const std::string typed = S(txtVolume_->text());
  const std::string text = ClampLevelText(typed);
  if (text != typed) txtVolume_->setText(Q(text));
  options_.VolumeText = text;
  options_.Job.Level = RoundHalfEven(ReadNumberPrefix(text));
  Store("Volume", text);
}

void MainWindow::OnToggleLevel() {
  options_.Job.LevelActive = !options_.Job.LevelActive;
  ShowLevelBox(options_.Job.LevelActive);
  Store("VolActive", options_.Job.LevelActive ? "True" : "False");
  Store("Volume", S(txtVolume_->text()));
}

void MainWindow::OnSchedule() {
  if (!schedule_)
    schedule_ = new ScheduleDialog(options_.Schedule, env_.store, env_.prompts, env_.clock, this);
  schedule_->show();
  schedule_->raise();
  schedule_->activateWindow();
}

void MainWindow::OnAbout() {
  // Below the program's own words: the libraries it is built on, with their licences, and where
  // its settings and its results log are.
  const QString libraries =
      QStringLiteral(
          "Built with Qt %1 (LGPL 3) and %2 (LGPL 2.1), each a library of its own that may be "
          "replaced; Tagwell (ID3 tags) and Ticwell (timers) are this program's.")
          .arg(QString::fromLatin1(qVersion()), Q(Mp3DecoderName()));
  const QString places = QStringLiteral("Settings: %1\rResults log: %2")
                             .arg(Q(PathUtf8(env_.dataFolder / kSettingsFileName)), Q(options_.Job.LogPath));
  Ask(QStringLiteral("About..."),
      QStringLiteral(
          "Airfoldex v%1\r\rMoves a radio station's audio library from one automation system to another.")
              .arg(Q(VersionText())) +
          QStringLiteral("\r\r") + libraries + QStringLiteral("\r\r") + places,
      MessageIcon::Information, MessageButtons::Ok);
}

void MainWindow::OnHelpManual() {
  const auto manual = ReadManual();
  if (!manual) {
    Ask(QStringLiteral("Airfoldex"),
        QStringLiteral("The manual (manual.md) was not found beside the program."), MessageIcon::Exclamation,
        MessageButtons::Ok);
    return;
  }
  auto* help = new HelpWindow(*manual, this);
  help->setAttribute(Qt::WA_DeleteOnClose);
  help->show();
}

}  // namespace airfoldex::gui
