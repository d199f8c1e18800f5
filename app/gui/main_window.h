#pragma once

// frmMain: the program's one main window, and the place where every option of a job lives.
//
// A thin adapter. The options themselves are ProgramOptions (no widgets); the window shows them,
// stores each change the moment it is made, opens the dialogs and implements the engine's
// user-interface port. The Convert button's click runs on a thread of its own (JobRunner), which
// reaches this port through MarshalledUi: every method below runs on the window's thread.

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/program_options.h"
#include "engine/user_interface.h"
#include "gui/file_table.h"
#include "gui/window_rules.h"
#include "scheduler/schedule.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QModelIndex;
class QTimer;
class QTreeView;

namespace ticwell {
class TicwellWidget;
}

namespace airfoldex::gui {

class JobRunner;
class Prompts;
class ScheduleDialog;

// What the window works with, handed in by main (and by the tests).
struct WindowEnvironment {
  SettingsStore& store;  // shared with the running job: safe to use from two threads
  std::filesystem::path dataFolder;
  Prompts& prompts;
  Clock& clock;
  bool unattended = false;  // started for one scripted run
};

class MainWindow final : public QMainWindow, public UserInterface {
  Q_OBJECT

 public:
  explicit MainWindow(WindowEnvironment env, QWidget* parent = nullptr);
  ~MainWindow() override;

  // A folder given on the command line (or dropped on the desktop's launcher) becomes the source,
  // as one dropped on the source box does.
  void OpenSourceFolder(const QString& folder);

  // The Click of the Convert button (also for the scheduler): starts a job, or asks the running
  // one to stop.
  void ClickConvert();
  // The Preview button: the same job as Convert, but nothing is written; the list shows what each
  // file would become.
  void ClickPreview();
  bool JobRunning() const;
  // One tick of the schedule clock (Timer1's Timer event): the job of the schedule row that names
  // this minute and day starts, with the row's folders where it has them.
  void OnScheduleTick();
  // The exit status of a scripted run: 0 no file failed, 1 failures, an abort or an unwritable
  // log, 2 the request was refused.
  int ExitStatus() const { return exitStatus_; }
  // The size and place the window had when the person last closed it, where the settings hold
  // them; false when they do not.
  bool RestoreGeometry();
  const ProgramOptions& Options() const { return options_; }
  // Puts the files that ended since the table last grew into it (they go in at most ten times a
  // second, together).
  void ShowPendingRows();

  // ---- the engine's user-interface port -------------------------------------------------------
  MessageAnswer ShowMessage(std::string_view title, std::string_view text, MessageIcon icon,
                            MessageButtons buttons) override;
  void SetStatusText(std::string_view text) override;
  void SetFileProgress(int value, int maximum) override;
  void SetOverallProgress(int value, int maximum) override;
  void YieldToUi() override {}
  void ShowFileMessage(std::string_view title, std::string_view text, MessageIcon icon, std::string_view file,
                       std::string_view reason) override;
  void FileFinished(const FileReport& report) override;
  void ShowSourceCount(int count) override;
  void MarkEmptyBoxes(bool source, bool destination, bool log) override;
  void ShowCurrentIndex(int oneBased) override;
  void ShowLogPath(std::string_view path) override;
  void ShowCutNumberTemplate(std::string_view cutTemplate) override;
  void FocusSourceBox() override;
  void LockInputs(bool locked) override;
  void SetConvertCaption(std::string_view caption) override;
  void ShowEncoDatabaseDialog(std::string& databasePath) override;
  void ShowCsvFieldRulesDialog(std::array<int16_t, 9>& rules) override;
  void ExitProgram() override;
  bool ScheduleTimerEnabled() override;
  void StartScheduleTimer() override;

 Q_SIGNALS:
  // A job started from this window has ended and the window is ready for the next.
  void JobEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A folder dragged from the file manager onto the source or destination box fills it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ---- building ---------------------------------------------------------------------------------
  void BuildMenus();
  void BuildFrames();
  QGroupBox* BuildFoldersFrame();
  QGroupBox* BuildConversionFrame();
  QGroupBox* BuildAutoIncrementFrame();
  QGroupBox* BuildRenameListFrame();
  QGroupBox* BuildCutIdFrame();
  QGroupBox* BuildFileNamingFrame();
  QGroupBox* BuildSourceNamingFrame();
  QWidget* BuildRunPanel();
  void ConnectHandlers();
  void LoadOptions();
  void StartScheduleClock();

  // ---- handlers -----------------------------------------------------------------------------------
  void OnSourceEdited();
  void OnDestinationEdited();
  void OnLogEdited();
  void OnBrowseSource();
  void OnBrowseDestination();
  void OnBrowseLog();
  void OnFormatChosen();
  void OnKeepDates(bool on);
  void OnKeepChunks(bool on);
  void OnVerify(bool on);
  void OnDatabaseEdited(const QString& text);
  void OnBrowseDatabase();
  void OnRenameBox(RenameBox box, bool checked);
  void OnCutNumberEdited(const QString& text);
  void OnCutNumberHelp();
  void OnRenameListEdited(const QString& text);
  void OnBrowseRenameList();
  void OnCutIdForName(bool on);
  void OnFileNaming(bool on);
  void OnFileNamingSetup();
  void OnGetFromFileName(bool on);
  void OnSourceNamingSetup();
  void OnErrorStops(bool on);
  void OnLevelEdited();
  void OnSchedule();
  void OnViewLog();
  void OnClearLog();
  void OnLogFailuresOnly(bool on);
  void OnToggleLevel();
  void OnAbout();
  void OnHelpManual();
  void OnJobFinished();
  void OnFileDetails(const QModelIndex& index);
  // Around the table: the folders written into, the rows as text.
  void OnOpenDestination();
  void OnOpenFailedFolder();
  void OnCopyRows();
  void OnFilterChosen(int choice);

  // ---- helpers -----------------------------------------------------------------------------------
  void Store(std::string_view key, std::string_view value);
  // Starts the job of Convert (or of Preview) with the window's options.
  void StartJob(bool preview);
  // The chunks box shows the keep-chunks choice: checked for "standard" and "all", with its tip.
  void ShowKeepChunks(KeepChunks mode);
  // The folder browser: the chosen folder, or "CANCEL".
  QString BrowseForFolder(const QString& current);
  // Refills the source listing and its count for the chosen source system.
  void RefillListing();
  void ShowRenameBoxes(const RenameBoxes& boxes);
  void ShowLevelBox(bool shown);
  // The database label and box answer to the source system: enabled for ENCO only.
  void ShowDatabaseBox();
  // The lines under the two lists: what the chosen entries read and write.
  void ShowSystemLines();
  // Puts folders and a log into the boxes and the job's options without storing them.
  void ShowFolders(const std::string& source, const std::string& destination, const std::string& log);
  MessageAnswer Ask(const QString& title, const QString& text, MessageIcon icon, MessageButtons buttons);

  WindowEnvironment env_;
  ProgramOptions options_;
  std::unique_ptr<JobRunner> runner_;
  int exitStatus_ = 0;
  bool exitAfterJob_ = false;  // a scripted run, or the person asked to exit during a run
  bool closing_ = false;       // the window goes: questions get their cautious answer
  QPointer<ScheduleDialog> schedule_;
  ScheduleLatch latch_;      // one scheduled start per minute
  bool previewing_ = false;  // the running job is a preview: it changes none of the window's options
  // The person's folders and log while a schedule row runs with its own: they come back when it ends.
  struct HeldFolders {
    std::string source, destination, log;
  };
  std::optional<HeldFolders> heldFolders_;
  bool fileBoxesSilenced_ = false;  // "Don't show again during this job" was ticked
  // How far the running job is, for the line beside the bars.
  QElapsedTimer jobClock_;
  int filesDone_ = 0;
  int filesTotal_ = 0;
  double fileFraction_ = 0;
  void ShowRemaining();

  // Menus.
  QAction* mnuView_ = nullptr;
  QAction* mnuClear_ = nullptr;
  QAction* mnuFailures_ = nullptr;
  QAction* mnuVolume_ = nullptr;
  QAction* mnuExit_ = nullptr;
  QAction* mnuAbout_ = nullptr;
  QAction* mnuHelp_ = nullptr;

  // "Source && Destination folders:"
  QLineEdit* txtSource_ = nullptr;
  QPushButton* cmdSource_ = nullptr;
  QLineEdit* txtDest_ = nullptr;
  QPushButton* cmdDest_ = nullptr;
  QLineEdit* txtLog_ = nullptr;
  QPushButton* cmdLog_ = nullptr;
  // "Conversion From/To:"
  QComboBox* cboFrom_ = nullptr;
  QComboBox* cboTo_ = nullptr;
  QLabel* lblFromWhat_ = nullptr;  // what the chosen FROM entry reads
  QLabel* lblToWhat_ = nullptr;    // what the chosen TO entry writes
  QCheckBox* chkKeepDates_ = nullptr;
  QCheckBox* chkKeepChunks_ = nullptr;
  QLabel* lblDBase_ = nullptr;
  QLineEdit* txtDBase_ = nullptr;
  QPushButton* cmdDBase_ = nullptr;
  // "Rename From Auto Increment:"
  QCheckBox* chkAutoInc_ = nullptr;
  QLineEdit* txtCutNum_ = nullptr;
  QPushButton* cmdQuestion_ = nullptr;
  // "Rename From List:"
  QLineEdit* txtCSVFile_ = nullptr;
  QPushButton* cmdCSVFile_ = nullptr;
  QCheckBox* chkFileRename_ = nullptr;
  QCheckBox* chkCutRename_ = nullptr;
  // "Rename From CutID:"
  QCheckBox* chkCutID_ = nullptr;
  // "Artist/Title Destination File Renaming:"
  QCheckBox* chkFileNaming_ = nullptr;
  QPushButton* cmdFilenaming_ = nullptr;
  // "Get Info From Source Filename:"
  QCheckBox* chkGetFilename_ = nullptr;
  QPushButton* cmdSetNaming_ = nullptr;
  // No frame.
  QCheckBox* chkErrors_ = nullptr;
  QCheckBox* chkVerify_ = nullptr;
  QCheckBox* chkOnlyNew_ = nullptr;
  QCheckBox* chkRecursive_ = nullptr;
  QLabel* lblVolume_ = nullptr;
  QLineEdit* txtVolume_ = nullptr;
  QPushButton* cmdSchedule_ = nullptr;
  QPushButton* cmdPreview_ = nullptr;
  QPushButton* cmdProcess_ = nullptr;
  QLineEdit* txtWorking_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QProgressBar* progressBar2_ = nullptr;
  QLabel* lblProgress_ = nullptr;
  QLabel* lblOf_ = nullptr;
  QLabel* lblCount_ = nullptr;
  QLabel* lblRemaining_ = nullptr;  // "3 of 6 files, 0:23 left"
  QTreeView* lstFiles_ = nullptr;
  FileTableModel* files_ = nullptr;      // the files of the last run, in the order they ended
  std::vector<FileReport> pendingRows_;  // ended, not yet in the table
  QElapsedTimer lastRowsShown_;
  QTimer* rowsTimer_ = nullptr;
  static constexpr qint64 kRowsInterval = 100;  // ms between two additions to the table
  FileTableProxy* shownFiles_ = nullptr;
  QComboBox* cboFilter_ = nullptr;
  QPushButton* cmdOpenDest_ = nullptr;
  QPushButton* cmdOpenFailed_ = nullptr;
  QPushButton* cmdCopy_ = nullptr;
  QAction* mnuOpenDest_ = nullptr;
  QAction* mnuOpenFailed_ = nullptr;
  ticwell::TicwellWidget* timer1_ = nullptr;
};

}  // namespace airfoldex::gui
