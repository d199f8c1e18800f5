// The main window on the offscreen platform: what each control stores, what start-up restores, the
// folder buttons, a job run from the window (off the window's thread), Abort, closing, scripted
// runs, the menus, the keyboard and the layout.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <fstream>
#include <map>
#ifdef __linux__
#include <unistd.h>
#endif
#include <tuple>

#include "engine/catalogue.h"
#include "gui/help_window.h"
#include "gui/window_bench.h"
#include "ticwell/ticwell_widget.h"

namespace airfoldex::gui::test {

namespace fs = std::filesystem;
using airfoldex::test::FixtureDir;
using airfoldex::test::FolderNames;
using airfoldex::test::PathText;
using airfoldex::test::ReadFileBytes;
using airfoldex::test::RunCli;
using airfoldex::test::TextPath;
using airfoldex::test::WriteFileBytes;

namespace {

// What a control shows, as text: "1"/"0" for boxes and menu checks, the text of a box or list.
QString Shown(QObject* control) {
  if (auto* c = qobject_cast<QCheckBox*>(control)) return c->isChecked() ? "1" : "0";
  if (auto* a = qobject_cast<QAction*>(control)) return a->isChecked() ? "1" : "0";
  if (auto* e = qobject_cast<QLineEdit*>(control)) return e->text();
  if (auto* b = qobject_cast<QComboBox*>(control)) return b->currentText();
  return "?";
}

// Does to a control what a person does: clicks it, chooses an entry, or types and presses Enter.
void Act(MainWindow& w, QObject* control, const QString& action) {
  if (action == "click") {
    qobject_cast<QAbstractButton*>(control)->click();
  } else if (action == "trigger") {
    qobject_cast<QAction*>(control)->trigger();
  } else if (action.startsWith("choose:")) {
    auto* cbo = qobject_cast<QComboBox*>(control);
    const int i = cbo->findText(action.mid(7));
    cbo->setCurrentIndex(i);
    Q_EMIT cbo->activated(i);
  } else if (action.startsWith("type:")) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit->isVisible()) w.findChild<QAction*>("mnuVolume")->trigger();  // the level box is shown first
    edit->clear();
    QTest::keyClicks(edit, action.mid(5));
    QTest::keyClick(edit, Qt::Key_Return);
  }
}

// The text of a cell of the file table as the window shows it (sorted and filtered).
QString Cell(QTreeView* table, int row, int column) {
  return table->model()->index(row, column).data().toString();
}
// The first row shown whose cell in `column` reads `text`; -1 when none does.
int RowOf(QTreeView* table, const QString& text, int column) {
  for (int r = 0; r < table->model()->rowCount(); ++r) {
    if (Cell(table, r, column) == text) return r;
  }
  return -1;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void eachOptionIsStoredAtOnceAndRestoredAtStartUp_data();
  void eachOptionIsStoredAtOnceAndRestoredAtStartUp();
  void startsWithoutSettingsAtThePlatformsDefaults();
  void theChunksBoxShowsEveryStoredChoice();
  void renameSidesExcludeEachOther();
  void folderButtonsFollowTheBrowsersProtocol();
  void aWildcardDestinationMeansTheFirstSubfolder();
  void aJobRunsOffTheWindowThreadAndAsksThroughIt();
  void theWindowWritesWhatTheCliWrites_data();
  void theWindowWritesWhatTheCliWrites();
  void abortStopsAfterTheCurrentFileAndLocksUntilThen();
  void aFilesBoxNamesItAndCanBeSilencedForTheJob();
  void anIncompleteFormMarksEveryEmptyBox();
  void aFolderDroppedOnABoxFillsIt();
  void aTableOfAHundredThousandFilesStaysSmall();
  void aLargeFileKeepsTheWindowAliveAndAbortWaitsForIt();
  void aPreviewWritesNothingAndListsWhatEachFileWouldBecome();
  void theFileListTellsEachResultAndSortsAsItReads();
  void closingAsksAndStoresTheTemplate();
  void aScriptedRunConvertsAndClosesWithoutAQuestion();
  void aScheduleRowStartsItsJobOnceInTheMinuteItNames();
  void theProgramRunsAScriptFromTheCommandLine();
  void theCommandLineIsReadAsTheProgramTakesIt();
  void theLineBesideTheBarsEstimatesTheTimeLeft();
  void logMenuViewsAndClearsTheLog();
  void theKeyboardFollowsTheFrames();
  void theLayoutFitsLaptopAndFullHdScreens_data();
  void theLayoutFitsLaptopAndFullHdScreens();
};

// ---- options ----------------------------------------------------------------------------------

void MainWindowTest::eachOptionIsStoredAtOnceAndRestoredAtStartUp_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("stored");
  QTest::newRow("source") << "txtSource"
                          << "type:/srv/export"
                          << "Source"
                          << "/srv/export";
  QTest::newRow("destination keeps its wildcard") << "txtDest"
                                                  << "type:/srv/import/*"
                                                  << "Destination"
                                                  << "/srv/import/*";
  QTest::newRow("log") << "txtLog"
                       << "type:/srv/logs/run.log"
                       << "Log"
                       << "/srv/logs/run.log";
  QTest::newRow("convert from") << "cboFrom"
                                << "choose:CART"
                                << "FormatFrom"
                                << "6";
  QTest::newRow("convert to") << "cboTo"
                              << "choose:Generate Report Only"
                              << "FormatTo"
                              << "20";
  QTest::newRow("keep dates") << "chkKeepDates"
                              << "click"
                              << "KeepDates"
                              << "0";
  QTest::newRow("keep other chunks") << "chkKeepChunks"
                                     << "click"
                                     << "KeepChunks"
                                     << "none";
  QTest::newRow("subfolders") << "chkRecursive"
                              << "click"
                              << "Recursive"
                              << "True";
  QTest::newRow("only new") << "chkOnlyNew"
                            << "click"
                            << "OnlyNew"
                            << "True";
  QTest::newRow("verify") << "chkVerify"
                          << "click"
                          << "Verify"
                          << "True";
  QTest::newRow("database") << "txtDBase"
                            << "type:/srv/enco/cuts.dbf"
                            << "DBFFile"
                            << "/srv/enco/cuts.dbf";
  QTest::newRow("auto increment") << "chkAutoInc"
                                  << "click"
                                  << "AutoIncrement"
                                  << "1";
  QTest::newRow("template") << "txtCutNum"
                            << "type:MUS0001"
                            << "AutoInc"
                            << "MUS0001";
  QTest::newRow("rename list") << "txtCSVFile"
                               << "type:/srv/lists/rename.csv"
                               << "CSVFile"
                               << "/srv/lists/rename.csv";
  QTest::newRow("rename file") << "chkFileRename"
                               << "click"
                               << "FileRename"
                               << "1";
  QTest::newRow("rename cut") << "chkCutRename"
                              << "click"
                              << "CutRename"
                              << "1";
  QTest::newRow("cut id for name") << "chkCutID"
                                   << "click"
                                   << "RenameCutID"
                                   << "1";
  QTest::newRow("file naming") << "chkFileNaming"
                               << "click"
                               << "FileName"
                               << "1";
  QTest::newRow("data from file name") << "chkGetFilename"
                                       << "click"
                                       << "ReadFileName"
                                       << "1";
  QTest::newRow("error stops off") << "chkErrors"
                                   << "click"
                                   << "ErrorStops"
                                   << "0";
  QTest::newRow("level held to 16 bits") << "txtVolume"
                                         << "type:40000"
                                         << "Volume"
                                         << "32767";
  QTest::newRow("level below") << "txtVolume"
                               << "type:-99999"
                               << "Volume"
                               << "-32768";
  QTest::newRow("level shown") << "mnuVolume"
                               << "trigger"
                               << "VolActive"
                               << "True";
  QTest::newRow("log failures only") << "mnuFailures"
                                     << "trigger"
                                     << "LogFailuresOnly"
                                     << "True";
}

void MainWindowTest::eachOptionIsStoredAtOnceAndRestoredAtStartUp() {
  QFETCH(QString, control);
  QFETCH(QString, action);
  QFETCH(QString, key);
  QFETCH(QString, stored);
  WindowBench b(
      std::string("ErrorStops=1\r\nKeepDates=1\r\nFormatFrom=9\r\n"));  // from ENCO: its box is open
  MainWindow& w = b.Open();
  QObject* c = w.findChild<QObject*>(control);
  QVERIFY(c);
  Act(w, c, action);
  QCOMPARE(QString::fromStdString(b.Stored(key.toStdString())), stored);
  const QString shown = Shown(c);

  // The next start shows what was stored.
  MainWindow& again = b.Open();
  QCOMPARE(Shown(again.findChild<QObject*>(control)), shown);
}

void MainWindowTest::startsWithoutSettingsAtThePlatformsDefaults() {
  WindowBench b;  // no settings file at all
  MainWindow& w = b.Open();
  QCOMPARE(w.windowTitle(), QString("Airfoldex v0.10"));
  QCOMPARE(b.Find<QLineEdit>("txtSource")->text(), QString());
  QCOMPARE(b.Find<QLineEdit>("txtDest")->text(), QString());
  QCOMPARE(b.Find<QLineEdit>("txtLog")->text(), QString::fromStdString((b.dir / "Airfoldex.log").string()));
  QCOMPARE(b.Find<QComboBox>("cboFrom")->currentText(), QString("MP3"));
  QCOMPARE(b.Find<QComboBox>("cboTo")->currentText(), QString("CART Chunk"));
  // Each entry's tip, and the line under each list, say what the chosen system reads or writes.
  for (const auto& [box, label, list] : {std::tuple{"cboFrom", "lblFromWhat", FormatList::From},
                                         std::tuple{"cboTo", "lblToWhat", FormatList::To}}) {
    auto* cbo = b.Find<QComboBox>(box);
    const auto entries = Entries(list);
    for (int i = 0; i < cbo->count(); ++i) {
      QCOMPARE(
          cbo->itemData(i, Qt::ToolTipRole).toString(),
          QString::fromUtf8(entries[static_cast<std::size_t>(i)].description.data(),
                            static_cast<qsizetype>(entries[static_cast<std::size_t>(i)].description.size())));
    }
    QCOMPARE(b.Find<QLabel>(label)->text(), cbo->itemData(cbo->currentIndex(), Qt::ToolTipRole).toString());
  }
  Act(w, b.Find<QComboBox>("cboTo"), "choose:RCS NextGen/Zetta");
  QVERIFY(b.Find<QLabel>("lblToWhat")->text().contains("XMLDAT sidecar NAME.xml"));
  QCOMPARE(b.Find<QLineEdit>("txtWorking")->text(), QString("Idle..."));
  QVERIFY(b.Find<QCheckBox>("chkKeepDates")->isChecked());
  QVERIFY(b.Find<QCheckBox>("chkErrors")->isChecked());
  QVERIFY(!b.Find<QLineEdit>("txtVolume")->isVisible());
  QVERIFY(!b.Find<QPushButton>("cmdFilenaming")->isEnabled());
  QVERIFY(!b.Find<QPushButton>("cmdSetNaming")->isEnabled());
  // Idle: nothing in progress, both bars empty.
  QCOMPARE(b.Find<QProgressBar>("ProgressBar")->value(), 0);
  QCOMPARE(b.Find<QProgressBar>("ProgressBar2")->value(), 0);
  QVERIFY(w.ScheduleTimerEnabled());
  // The MediaTouch date form is written at start-up, which creates the settings file.
  QCOMPARE(b.Stored("MTdate"), std::string("yyyy/mm/dd"));
}

// Checked is "standard", clear is "none"; "all" (from a settings file, or the earlier on/off key)
// shows checked and says so in the tip, until a click stores one of the box's own two.
void MainWindowTest::theChunksBoxShowsEveryStoredChoice() {
  struct Case {
    const char* settings;
    bool checked;
    KeepChunks mode;
  };
  const Case cases[] = {
      {"", true, KeepChunks::Standard},
      {"KeepChunks=standard\r\n", true, KeepChunks::Standard},
      {"KeepChunks=none\r\n", false, KeepChunks::None},
      {"KeepChunks=All\r\n", true, KeepChunks::All},
      {"KeepOtherChunks=True\r\n", true, KeepChunks::All},
      {"KeepChunks=none\r\nKeepOtherChunks=True\r\n", false, KeepChunks::None},
  };
  for (const auto& c : cases) {
    WindowBench b{std::string(c.settings)};
    MainWindow& w = b.Open();
    auto* box = b.Find<QCheckBox>("chkKeepChunks");
    QVERIFY2(box->isChecked() == c.checked, c.settings);
    QVERIFY2(w.Options().Job.KeepChunkMode == c.mode, c.settings);
    QVERIFY2(box->toolTip().contains("all other chunks") == (c.mode == KeepChunks::All), c.settings);
  }

  WindowBench b(std::string("KeepChunks=all\r\n"));
  MainWindow& w = b.Open();
  auto* box = b.Find<QCheckBox>("chkKeepChunks");
  box->click();
  QCOMPARE(b.Stored("KeepChunks"), std::string("none"));
  QVERIFY(w.Options().Job.KeepChunkMode == KeepChunks::None);
  box->click();
  QCOMPARE(b.Stored("KeepChunks"), std::string("standard"));
  QVERIFY(w.Options().Job.KeepChunkMode == KeepChunks::Standard);
  QVERIFY(!box->toolTip().contains("all other chunks"));
}

void MainWindowTest::renameSidesExcludeEachOther() {
  struct Case {
    RenameBoxes before;
    RenameBox clicked;
    bool checked;
    RenameBoxes after;
  };
  const Case cases[] = {
      {{}, RenameBox::AutoIncrement, true, {true, false, false}},
      {{}, RenameBox::CutRename, true, {false, true, false}},
      {{false, true, false},
       RenameBox::FileRename,
       true,
       {false, true, true}},                                   // the list side goes together
      {{true, false, false}, RenameBox::CutRename, true, {}},  // the other side: all clear
      {{false, true, true}, RenameBox::AutoIncrement, true, {}},
      {{true, false, false}, RenameBox::AutoIncrement, false, {}},
  };
  for (const auto& c : cases) QCOMPARE(ClickRenameBox(c.before, c.clicked, c.checked), c.after);

  // On the window, and as stored: a click on the other side clears all three.
  WindowBench b(std::string("AutoIncrement=1\r\nAutoInc=MUS0001\r\n"));
  b.Open();
  b.Find<QCheckBox>("chkCutRename")->click();
  for (const char* box : {"chkAutoInc", "chkCutRename", "chkFileRename"})
    QVERIFY(!b.Find<QCheckBox>(box)->isChecked());
  for (const char* key : {"AutoIncrement", "CutRename", "FileRename"})
    QCOMPARE(b.Stored(key), std::string("0"));

  // Both sides stored by hand: setting the boxes one after the other leaves none checked.
  WindowBench both(std::string("AutoIncrement=1\r\nCutRename=1\r\n"));
  both.Open();
  QVERIFY(!both.Find<QCheckBox>("chkAutoInc")->isChecked());
  QVERIFY(!both.Find<QCheckBox>("chkCutRename")->isChecked());
  QCOMPARE(both.Stored("AutoIncrement"), std::string("0"));
}

void MainWindowTest::folderButtonsFollowTheBrowsersProtocol() {
  WindowBench b(std::string("Log=\r\nFormatFrom=6\r\n"));  // from CART: WAV files are listed
  fs::create_directories(b.dir / "lib");
  WriteFileBytes(b.dir / "lib" / "a.wav", airfoldex::test::MakePcmWav("abcd"));
  WriteFileBytes(b.dir / "lib" / "b.WAV", airfoldex::test::MakePcmWav("abcd"));
  WriteFileBytes(b.dir / "lib" / "notes.txt", "x");
  fs::create_directories(b.dir / "out");
  b.Open();
  auto* source = b.Find<QLineEdit>("txtSource");

  // Nothing chosen yet: the browser opens in the home folder, and Cancel changes nothing.
  b.prompts.folders = {""};
  b.Find<QPushButton>("cmdSource")->click();
  QCOMPARE(b.prompts.folderStarts.back(), QDir::homePath());
  QCOMPARE(source->text(), QString());
  QCOMPARE(b.Stored("Source"), std::string("<none>"));

  // A chosen folder fills the box, is stored, and the count shows its WAV files.
  const QString lib = QString::fromStdString((b.dir / "lib").string());
  b.prompts.folders = {lib};
  b.Find<QPushButton>("cmdSource")->click();
  QCOMPARE(source->text(), lib);
  QCOMPARE(QString::fromStdString(b.Stored("Source")), lib);
  QCOMPARE(b.Find<QLabel>("lblCount")->text(), QString("2"));
  b.prompts.folders = {""};
  b.Find<QPushButton>("cmdSource")->click();
  QCOMPARE(b.prompts.folderStarts.back(), lib);  // it opens where the source is
  QCOMPARE(source->text(), lib);

  // A folder whose name holds a line break is used, but the settings file cannot keep it: the
  // person is told, and the stored folder stays.
  const QString broken = lib + "\n[CSV]\nFlag0=2";
  b.prompts.folders = {broken};
  const auto messages = b.prompts.messages.size();
  b.Find<QPushButton>("cmdSource")->click();
  QCOMPARE(source->text(), broken);
  QCOMPARE(QString::fromStdString(b.Stored("Source")), lib);
  QCOMPARE(b.Stored("Flag0", "CSV"), std::string("<none>"));
  QCOMPARE(b.prompts.messages.size(), messages + 1);
  QVERIFY(b.prompts.messages.back().text.contains("line break"));
  b.prompts.folders = {lib};
  b.Find<QPushButton>("cmdSource")->click();

  // The destination, with the log box emptied: the log goes into it, named by the date and time.
  Act(*b.window, b.Find<QLineEdit>("txtLog"), "type:");
  const QString out = QString::fromStdString((b.dir / "out").string());
  b.prompts.folders = {out};
  b.Find<QPushButton>("cmdDest")->click();
  QCOMPARE(QString::fromStdString(b.Stored("Destination")), out);
  const std::string log = (b.dir / "out" / "ZorbLog-12112026-30405-PM.txt").string();
  QCOMPARE(b.Find<QLineEdit>("txtLog")->text(), QString::fromStdString(log));
  QCOMPARE(b.Stored("Log"), log);
  // With a log named, a new destination leaves it as it is.
  fs::create_directories(b.dir / "out2");
  b.prompts.folders = {QString::fromStdString((b.dir / "out2").string())};
  b.Find<QPushButton>("cmdDest")->click();
  QCOMPARE(b.Stored("Log"), log);
}

void MainWindowTest::aWildcardDestinationMeansTheFirstSubfolder() {
  WindowBench b;
  for (const char* sub : {"Import/Beta", "Import/Alpha/Day2", "Import/Alpha/Day1"})
    fs::create_directories(b.dir / sub);
  MainWindow& w = b.Open();
  const std::string import = (b.dir / "Import").string();
  Act(w, b.Find<QLineEdit>("txtDest"), QString::fromStdString("type:" + import + "/*"));
  QCOMPARE(w.Options().Job.DestinationFolder, (b.dir / "Import" / "Alpha").string());
  QCOMPARE(b.Stored("Destination"), import + "/*");
  Act(w, b.Find<QLineEdit>("txtDest"), QString::fromStdString("type:" + import + "/**"));
  QCOMPARE(w.Options().Job.DestinationFolder, (b.dir / "Import" / "Alpha" / "Day1").string());
}

// ---- a job from the window --------------------------------------------------------------------

void MainWindowTest::aJobRunsOffTheWindowThreadAndAsksThroughIt() {
  WindowBench b(std::string("FormatFrom=6\r\nFormatTo=9\r\nErrorStops=0\r\n"));
  MakeLibrary(b.dir / "lib");
  MainWindow& w = b.Open();
  Act(w, b.Find<QLineEdit>("txtSource"), QString::fromStdString("type:" + (b.dir / "lib").string()));
  Act(w, b.Find<QLineEdit>("txtDest"), QString::fromStdString("type:" + (b.dir / "new").string()));
  Act(w, b.Find<QLineEdit>("txtLog"), QString::fromStdString("type:" + (b.dir / "run.log").string()));

  // The job's questions are modal boxes on the window's thread, and their answers reach the job.
  QStringList seen;
  b.prompts.onMessage = [&](const ShownMessage& m) -> MessageAnswer {
    if (QThread::currentThread() != qApp->thread()) seen << "a message box away from the window's thread";
    if (m.title == "WARNING!") {
      // Mid-run: inputs locked, the button reads Abort, what stays active stays active.
      seen << b.Find<QPushButton>("cmdProcess")->text();
      for (const char* locked : {"txtSource", "cboFrom", "cmdDest", "chkAutoInc", "txtCutNum", "cmdLog"}) {
        if (w.findChild<QWidget*>(locked)->isEnabled()) seen << QString("unlocked ") + locked;
      }
      for (const char* active : {"chkCutID", "cmdSchedule", "cmdProcess", "chkErrors"}) {
        if (!w.findChild<QWidget*>(active)->isEnabled()) seen << QString("locked ") + active;
      }
      if (w.findChild<QAction*>("mnuClear")->isEnabled()) seen << "Clear Log during a run";
    }
    return m.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
  };
  QSignalSpy ended(&w, &MainWindow::JobEnded);
  b.Find<QPushButton>("cmdProcess")->click();
  QVERIFY(w.JobRunning());
  QVERIFY(ended.wait(60000));

  QCOMPARE(seen, QStringList{"&Abort"});
  QCOMPARE(b.prompts.MessageTexts(),
           (QStringList{"Destination folder does not exist.\r\nDo you want me to create it?",
                        "Can't identify WAV file.", "Job Completed! Files Passed: 5 Failures: 1"}));
  QVERIFY(fs::is_regular_file(b.dir / "new" / "MUS1001.wav"));
  QCOMPARE(b.Find<QPushButton>("cmdProcess")->text(), QString("&Convert"));
  QVERIFY(b.Find<QLineEdit>("txtSource")->isEnabled());
  QVERIFY(!b.Find<QPushButton>("cmdFilenaming")->isEnabled());  // its box is still clear
  QVERIFY(w.findChild<QAction*>("mnuClear")->isEnabled());
  QCOMPARE(b.Find<QLineEdit>("txtWorking")->text(), QString("Conversion(s) completed. Passed: 5 Fail: 1"));
  QCOMPARE(b.Find<QLabel>("lblOf")->text(), QString("6"));
  // Done: both bars full, and the line beside them says how long it took.
  for (const char* bar : {"ProgressBar", "ProgressBar2"}) {
    QCOMPARE(b.Find<QProgressBar>(bar)->value(), b.Find<QProgressBar>(bar)->maximum());
  }
  QVERIFY2(b.Find<QLabel>("lblRemaining")->text().startsWith("6 of 6 files in 0:"),
           qPrintable(b.Find<QLabel>("lblRemaining")->text()));
  auto* list = b.Find<QTreeView>("lstFiles");
  QCOMPARE(list->model()->rowCount(), 6);
  QCOMPARE(Cell(list, 3, 1), QString("KILL0007.wav"));
  QCOMPARE(Cell(list, 3, 2), QString("FAILED"));
  QCOMPARE(b.Stored("FormatFrom"), std::string("6"));
  QCOMPARE(w.ExitStatus(), 1);
  const std::string log = ReadFileBytes(b.dir / "run.log");
  QVERIFY(log.find("SUCCESS,MUS1001.wav") != std::string::npos);
  QVERIFY(log.find("FAILED,KILL0007.wav") != std::string::npos);
  // The destination and the FAILED folder open from the buttons beside the table (and the menu).
  b.Find<QPushButton>("cmdOpenDest")->click();
  QCOMPARE(b.prompts.opened.back(), QUrl::fromLocalFile(QString::fromStdString((b.dir / "new").string())));
  w.findChild<QAction*>("mnuOpenFailed")->trigger();
  QCOMPARE(b.prompts.opened.back(),
           QUrl::fromLocalFile(QString::fromStdString((b.dir / "lib" / "FAILED").string())));
  // The details of a failed file carry the notes of its readers.
  QString shown;
  b.prompts.onModal = [&](QDialog& d) {
    if (auto* text = d.findChild<QPlainTextEdit*>("txtRecord")) shown = text->toPlainText();
    return QDialog::Accepted;
  };
  Q_EMIT list->doubleClicked(list->model()->index(3, 0));
  QVERIFY2(shown.contains("Notes of the readers:\n  - "), qPrintable(shown));
}

// The window and airfoldex-cli run the same engine: over the same folder, with the same settings and
// the same clock, they write the same files byte for byte, the same sidecars and the same log.
void MainWindowTest::theWindowWritesWhatTheCliWrites_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::newRow("CART to RCS NextGen/Zetta") << 6 << 6;
  QTest::newRow("CART to Myriad") << 6 << 18;
  QTest::newRow("MP3 to CART Chunk") << 0 << 1;
  QTest::newRow("WAV/PCM to Maestro") << 2 << 19;
}

void MainWindowTest::theWindowWritesWhatTheCliWrites() {
  QFETCH(int, from);
  QFETCH(int, to);
  airfoldex::test::TempDir dir;
  // Names outside ASCII in the folders, as a station's are.
  const fs::path lib = dir.path() / TextPath("Bibliothèque 日本");
  fs::copy(FixtureDir() / "pairs" / "source", lib);
  fs::create_directories(dir / "out");
  const std::string settings = "Source=" + PathText(lib) + "\r\nDestination=" + PathText(dir / "out") +
                               "\r\nLog=" + PathText(dir / "run.log") +
                               "\r\nFormatFrom=" + std::to_string(from) +
                               "\r\nFormatTo=" + std::to_string(to) + "\r\nErrorStops=1\r\n";
  WindowBench b(settings);  // its clock reads 2026-12-11 15:04:05
  b.prompts.onMessage = [](const ShownMessage& m) {
    return m.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
  };
  MainWindow& w = b.Open();
  QSignalSpy ended(&w, &MainWindow::JobEnded);
  b.Find<QPushButton>("cmdProcess")->click();
  QVERIFY(ended.wait(120000));
  QVERIFY(b.prompts.MessageTexts().last().startsWith("Job Completed! Files Passed: "));
  // What each run wrote: the destination, the log and the copies of the failed sources.
  fs::create_directories(dir / "window");
  fs::rename(dir / "out", dir / "window" / "out");
  fs::rename(dir / "run.log", dir / "window" / "run.log");
  if (fs::exists(lib / "FAILED")) fs::rename(lib / "FAILED", dir / "window" / "FAILED");

  fs::create_directories(dir / "out");
  airfoldex::test::RunOptions options;
  options.env = {{"SOURCE_DATE_EPOCH", "1797001445"}, {"AIRFOLDEX_DATA", PathText(dir / "data")}};
  const auto cli = RunCli({"convert", "--settings", PathText(b.ini), "--yes", "-q"}, options);
  QCOMPARE(cli.status, w.ExitStatus());
  fs::create_directories(dir / "cli");
  fs::rename(dir / "out", dir / "cli" / "out");
  fs::rename(dir / "run.log", dir / "cli" / "run.log");
  if (fs::exists(lib / "FAILED")) fs::rename(lib / "FAILED", dir / "cli" / "FAILED");

  // Every file of both trees, byte for byte.
  const auto tree = [](const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (e.is_regular_file()) files[PathText(fs::relative(e.path(), root))] = ReadFileBytes(e.path());
    }
    return files;
  };
  const auto byWindow = tree(dir / "window"), byCli = tree(dir / "cli");
  QVERIFY(byCli.size() >= 2);  // the log and at least one written file
  QStringList differ;
  for (const auto& [name, bytes] : byCli) {
    const auto it = byWindow.find(name);
    if (it == byWindow.end())
      differ << QString::fromStdString(name + " (only the CLI wrote it)");
    else if (it->second != bytes)
      differ << QString::fromStdString(name);
  }
  for (const auto& [name, bytes] : byWindow) {
    if (!byCli.count(name)) differ << QString::fromStdString(name + " (only the window wrote it)");
  }
  QCOMPARE(differ, QStringList());
}

void MainWindowTest::abortStopsAfterTheCurrentFileAndLocksUntilThen() {
  WindowBench b(std::string("FormatFrom=6\r\nFormatTo=9\r\nErrorStops=0\r\n"));
  MakeLibrary(b.dir / "lib");
  fs::create_directories(b.dir / "out");
  MainWindow& w = b.Open();
  Act(w, b.Find<QLineEdit>("txtSource"), QString::fromStdString("type:" + (b.dir / "lib").string()));
  Act(w, b.Find<QLineEdit>("txtDest"), QString::fromStdString("type:" + (b.dir / "out").string()));
  auto* convert = b.Find<QPushButton>("cmdProcess");
  QStringList seen;
  b.prompts.onMessage = [&](const ShownMessage& m) {
    if (m.title == "WARNING!") {
      // The fourth file is in progress: the person presses Abort.
      convert->click();
      seen << convert->text() << (convert->isEnabled() ? "enabled" : "waits");
      seen << (b.Find<QLineEdit>("txtSource")->isEnabled() ? "unlocked" : "locked");
    }
    return MessageAnswer::Ok;
  };
  QSignalSpy ended(&w, &MainWindow::JobEnded);
  convert->click();
  QVERIFY(ended.wait(60000));
  QCOMPARE(seen, (QStringList{"&Convert", "waits", "locked"}));
  QCOMPARE(b.prompts.MessageTexts().last(), QString("Job Aborted! Files Passed: 3 Failures: 1"));
  // The status says the job was aborted and where; the overall bar stays there.
  QCOMPARE(b.Find<QLineEdit>("txtWorking")->text(),
           QString("Job aborted after 4 of 6 files. Passed: 3 Fail: 1"));
  QCOMPARE(b.Find<QLabel>("lblRemaining")->text(), QString("4 of 6 files, aborted"));
  QCOMPARE(b.Find<QProgressBar>("ProgressBar2")->value(), 4);
  QCOMPARE(b.Find<QProgressBar>("ProgressBar2")->maximum(), 6);
  QVERIFY(fs::is_regular_file(b.dir / "out" / "JIN0042.wav"));
  QVERIFY(!fs::exists(b.dir / "out" / "MUS1001.wav"));
  QVERIFY(convert->isEnabled());
  QVERIFY(b.Find<QLineEdit>("txtSource")->isEnabled());
  QCOMPARE(w.ExitStatus(), 1);
  // The next click starts a new job, and the last one's status goes at once.
  b.prompts.onMessage = nullptr;
  convert->click();
  QVERIFY(!b.Find<QLineEdit>("txtWorking")->text().startsWith("Job aborted"));
  QCOMPARE(b.Find<QLabel>("lblRemaining")->text(), QString());
  QVERIFY(ended.wait(60000));
  QCOMPARE(b.prompts.MessageTexts().last(), QString("Job Completed! Files Passed: 5 Failures: 1"));
}

// The box of a bad file keeps the design's title and text, names the file and the reason below
// it, and "Don't show again during this job" silences the rest of the job's boxes (not the next job's).
void MainWindowTest::aFilesBoxNamesItAndCanBeSilencedForTheJob() {
  WindowBench b(std::string("FormatFrom=6\r\nFormatTo=1\r\nErrorStops=0\r\n"));
  MakeLibrary(b.dir / "lib");
  airfoldex::test::WriteFileBytes(b.dir / "lib" / "KILL0008.wav", "This text file is not a WAV at all.");
  fs::create_directories(b.dir / "out");
  MainWindow& w = b.Open();
  Act(w, b.Find<QLineEdit>("txtSource"), QString::fromStdString("type:" + (b.dir / "lib").string()));
  Act(w, b.Find<QLineEdit>("txtDest"), QString::fromStdString("type:" + (b.dir / "out").string()));
  QSignalSpy ended(&w, &MainWindow::JobEnded);
  const auto run = [&] {
    b.prompts.messages.clear();
    b.prompts.fileDetails.clear();
    b.Find<QPushButton>("cmdProcess")->click();
    QVERIFY(ended.wait(60000));
  };
  run();  // two bad files, two boxes
  QCOMPARE(b.prompts.MessageTexts().count("Can't identify WAV file."), 2);
  QCOMPARE(b.prompts.messages.front().title, QString("WARNING!"));
  QCOMPARE(b.prompts.fileDetails,
           (QStringList{"File: KILL0007.wav\nReason: the file is too short for a RIFF header",
                        "File: KILL0008.wav\nReason: the file does not start with a RIFF WAVE header"}));
  b.prompts.dontShowAgain = true;
  run();  // the first box is ticked: the second file's box is not shown, its line still says why
  QCOMPARE(b.prompts.MessageTexts().count("Can't identify WAV file."), 1);
  QVERIFY(b.prompts.MessageTexts().last().startsWith("Job Completed! Files Passed: 5 Failures: 2"));
  auto* list = b.Find<QTreeView>("lstFiles");
  QVERIFY(Cell(list, 4, 3).startsWith("Can't identify WAV file. (the file does not start"));
  run();  // a new job shows its boxes again
  QCOMPARE(b.prompts.fileDetails.size(), 1);
}

// A library of 100,000 items: the table holds a row for each, and the window stays small.
void MainWindowTest::aTableOfAHundredThousandFilesStaysSmall() {
#ifdef __linux__
  const auto resident = [] {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, rss = 0;
    statm >> pages >> rss;
    return rss * sysconf(_SC_PAGESIZE);
  };
  WindowBench b;
  MainWindow& w = b.Open();
  const long before = resident();
  QElapsedTimer clock;
  clock.start();
  for (int i = 1; i <= 100000; ++i) {
    FileReport f;
    f.index = i;
    f.count = 100000;
    f.name = "CUT" + std::to_string(100000 + i) + ".wav";
    f.result = FileReport::Result::Passed;
    f.destination = f.name;
    f.record.files = {f.name, "CUT" + std::to_string(100000 + i) + ".xml"};
    f.record.cut = "CUT" + std::to_string(100000 + i);
    f.record.title = "A title of an ordinary length";
    f.record.artist = "An Artist";
    f.record.intro = "0:08";
    f.record.segue = "3:02";
    f.record.length = "3:12";
    f.record.ending = "F";
    f.record.startDate = "01/01/2026";
    f.record.endDate = "12/31/2027";
    f.record.userDef = ":08/3:12/F";
    f.record.sourceChunks = {"fmt ", "cart", "data", "LIST"};
    f.record.destinationChunks = {"fmt ", "cart", "data"};
    if (i % 10 == 0)
      f.warnings = {"not carried by RCS NextGen/Zetta: segue, ending, start date, end date, category"};
    w.FileFinished(f);
    if (i % 1000 == 0) QCoreApplication::processEvents();  // the window's turns during a job
  }
  w.ShowPendingRows();
  const long grown = resident() - before;
  qInfo("100000 rows: %lld ms, %ld KiB more", static_cast<long long>(clock.elapsed()), grown / 1024);
  QCOMPARE(b.Find<QTreeView>("lstFiles")->model()->rowCount(), 100000);
  QVERIFY2(grown < 64L << 20, qPrintable(QString("the table took %1 MiB").arg(grown >> 20)));
  // Linear: a row at a time into a sorted view took minutes.
  QVERIFY2(clock.elapsed() < 30000, qPrintable(QString("%1 ms").arg(clock.elapsed())));
#else
  QSKIP("resident memory is read from /proc");
#endif
}

void MainWindowTest::aFolderDroppedOnABoxFillsIt() {
  WindowBench b;
  MainWindow& w = b.Open();
  fs::create_directories(b.dir / "lib");
  WriteFileBytes(b.dir / "notes.txt", "x");
  const auto drop = [&](const char* box, const fs::path& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
    auto* target = b.Find<QLineEdit>(box);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return enter.isAccepted();
  };
  QVERIFY(drop("txtSource", b.dir / "lib"));
  QCOMPARE(b.Find<QLineEdit>("txtSource")->text(),
           QDir::toNativeSeparators(QString::fromStdString((b.dir / "lib").string())));
  QCOMPARE(b.Stored("Source"), (b.dir / "lib").make_preferred().string());
  QVERIFY(!drop("txtDest", b.dir / "notes.txt"));  // a file is no folder: the box stays as it is
  QCOMPARE(b.Find<QLineEdit>("txtDest")->text(), QString());
  (void)w;
}

void MainWindowTest::anIncompleteFormMarksEveryEmptyBox() {
  WindowBench b;
  MainWindow& w = b.Open();
  auto* source = b.Find<QLineEdit>("txtSource");
  auto* dest = b.Find<QLineEdit>("txtDest");
  auto* log = b.Find<QLineEdit>("txtLog");
  QVERIFY(!log->text().isEmpty());
  QSignalSpy ended(&w, &MainWindow::JobEnded);
  b.Find<QPushButton>("cmdProcess")->click();
  QVERIFY(ended.wait(30000));
  QCOMPARE(b.prompts.MessageTexts(), QStringList{"Please fill out the form."});
  // Both empty boxes are marked and say what belongs there; the filled one is not.
  QVERIFY(source->property("markedEmpty").toBool() && dest->property("markedEmpty").toBool());
  QVERIFY(!log->property("markedEmpty").toBool());
  QCOMPARE(dest->placeholderText(), QString("Required: the destination folder"));
  // Typing into a box takes its mark away.
  Act(w, source, QString::fromStdString("type:" + b.dir.path().string()));
  QVERIFY(!source->property("markedEmpty").toBool());
  QVERIFY(dest->property("markedEmpty").toBool());
}

void MainWindowTest::aLargeFileKeepsTheWindowAliveAndAbortWaitsForIt() {
  WindowBench b(std::string("FormatFrom=2\r\nFormatTo=1\r\nErrorStops=1\r\n"));  // WAV/PCM to CART Chunk
  fs::create_directories(b.dir / "lib");
  fs::create_directories(b.dir / "out");
  // A 1 GiB WAV (sparse: it takes no room in the source folder), then a small one.
  constexpr std::uint32_t kAudio = 1u << 30;
  std::string header = airfoldex::test::MakePcmWav("");
  const auto le32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  le32(4, static_cast<std::uint32_t>(header.size()) - 8 + kAudio);
  le32(header.size() - 4, kAudio);
  WriteFileBytes(b.dir / "lib" / "A_long_show.wav", header);
  fs::resize_file(b.dir / "lib" / "A_long_show.wav", header.size() + kAudio);
  WriteFileBytes(b.dir / "lib" / "B_jingle.wav", airfoldex::test::MakePcmWav("abcd"));
  MainWindow& w = b.Open();
  Act(w, b.Find<QLineEdit>("txtSource"), QString::fromStdString("type:" + (b.dir / "lib").string()));
  Act(w, b.Find<QLineEdit>("txtDest"), QString::fromStdString("type:" + (b.dir / "out").string()));

  // The window's own timer keeps ticking while the job copies; the file's bar moves; Abort during
  // the large file ends the job once that file is done.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
  auto* bar = b.Find<QProgressBar>("ProgressBar");
  auto* convert = b.Find<QPushButton>("cmdProcess");
  bool abortedMidFile = false;
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
    if (!abortedMidFile && v > 0 && v < 100 && b.Find<QLabel>("lblOf")->text() == "1") {
      abortedMidFile = true;
      convert->click();
    }
  });
  QSignalSpy ended(&w, &MainWindow::JobEnded);
  sinceTick.start();
  ticker.start(10);
  convert->click();
  QVERIFY(ended.wait(120000));
  ticker.stop();
  QVERIFY2(abortedMidFile, "the file's progress never showed a value between 0 and 100");
  QVERIFY2(longestGap < 500, qPrintable(QString("the window stood still for %1 ms").arg(longestGap)));
  QCOMPARE(b.prompts.MessageTexts().last(), QString("Job Aborted! Files Passed: 1 Failures: 0"));
  QVERIFY(fs::file_size(b.dir / "out" / "A_long_show.wav") > kAudio);  // the whole file, with its cart chunk
  QVERIFY(!fs::exists(b.dir / "out" / "B_jingle.wav"));
}

// Every file of a folder tree with its size, modification time and bytes.
std::map<std::string, std::string> TreeState(const fs::path& root) {
  std::map<std::string, std::string> state;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string what = e.is_directory() ? "folder" : "";
    if (e.is_regular_file()) {
      what = std::to_string(e.file_size()) + " " +
             std::to_string(e.last_write_time().time_since_epoch().count()) + " " + ReadFileBytes(e.path());
    }
    state[PathText(fs::relative(e.path(), root))] = what;
  }
  return state;
}

// A preview runs the whole job and writes nothing: no destination, no log line, no FAILED copy, no
// setting (the auto-increment template included), and the window keeps its own options. The list
// shows what each file would become.
void MainWindowTest::aPreviewWritesNothingAndListsWhatEachFileWouldBecome() {
  airfoldex::test::TempDir dir;
  MakeLibrary(dir / "lib");
  fs::create_directories(dir / "out");
  WriteFileBytes(dir / "out" / "OLD0001.wav", airfoldex::test::MakePcmWav("abcd"));
  WriteFileBytes(dir / "run.log", "SUCCESS,OLD0001.wav,OLD0001.wav\r\n\r\n");
  WindowBench b("Source=" + PathText(dir / "lib") + "\r\nDestination=" + PathText(dir / "out") +
                "\r\nLog=" + PathText(dir / "run.log") +
                "\r\nFormatFrom=6\r\nFormatTo=6\r\nErrorStops=1\r\nAutoIncrement=1\r\nAutoInc=NEW0001\r\n");
  MainWindow& w = b.Open();
  QTest::qWait(20);
  const auto folders = TreeState(dir.path());
  const std::string settings = ReadFileBytes(b.ini);

  auto* preview = b.Find<QPushButton>("cmdPreview");
  auto* convert = b.Find<QPushButton>("cmdProcess");
  auto* list = b.Find<QTreeView>("lstFiles");
  QStringList seen;
  QObject::connect(list->model(), &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) {
                     for (int row = first; row <= last; ++row) {
                       seen << QString("%1 %2").arg(
                           convert->text(), preview->isEnabled() ? "preview enabled" : "preview waits");
                     }
                   });
  QSignalSpy ended(&w, &MainWindow::JobEnded);
  preview->click();
  QVERIFY(w.JobRunning());
  QVERIFY(!preview->isEnabled());
  QVERIFY(ended.wait(60000));

  QCOMPARE(TreeState(dir.path()), folders);
  QCOMPARE(ReadFileBytes(b.ini), settings);
  QCOMPARE(seen.size(), 6);
  QCOMPARE(seen.front(), QString("&Abort preview waits"));
  QVERIFY(preview->isEnabled());
  QCOMPARE(convert->text(), QString("&Convert"));
  QCOMPARE(b.Find<QLineEdit>("txtCutNum")->text(), QString("NEW0001"));
  QCOMPARE(b.Find<QLineEdit>("txtLog")->text(), QString::fromStdString(PathText(dir / "run.log")));

  // Each file: "preview" with the names it would have, its record's values; the damaged one fails.
  QCOMPARE(list->model()->rowCount(), 6);
  QStringList results;
  for (int i = 0; i < list->model()->rowCount(); ++i) results << Cell(list, i, 2);
  QCOMPARE(results, (QStringList{"preview", "preview", "preview", "FAILED", "preview", "preview"}));
  QVERIFY2(Cell(list, 0, 3).startsWith("NEW0001.wav"), qPrintable(Cell(list, 0, 3)));
  QCOMPARE(Cell(list, 0, 5), QString("NEW0001"));
  QCOMPARE(Cell(list, 3, 1), QString("KILL0007.wav"));
  QVERIFY(!Cell(list, 3, 3).isEmpty());  // why it failed
  const int music = RowOf(list, "MUS1001.wav", 1);
  QVERIFY(music >= 0);
  QVERIFY(!Cell(list, music, 6).isEmpty());  // the title the cart chunk gives

  // A double-click shows the file's whole record in a dialog of its own.
  QString shown;
  b.prompts.onModal = [&](QDialog& d) {
    if (auto* text = d.findChild<QPlainTextEdit*>("txtRecord")) shown = text->toPlainText();
    return QDialog::Accepted;
  };
  list->scrollTo(list->model()->index(music, 0));
  const QPoint at = list->visualRect(list->model()->index(music, 1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);  // a double-click starts with a press
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  QCOMPARE(b.prompts.modals, QStringList{"frmRecord"});
  QVERIFY2(shown.contains("Would be written as:") && shown.contains(Cell(list, music, 3)), qPrintable(shown));
  QVERIFY2(shown.contains(Cell(list, music, 6)), qPrintable(shown));
}

// ---- closing and scripted runs ------------------------------------------------------------------

void MainWindowTest::closingAsksAndStoresTheTemplate() {
  WindowBench b;
  MainWindow& w = b.Open();
  Act(w, b.Find<QLineEdit>("txtCutNum"), "type:MUS0042");
  WriteFileBytes(b.ini, ReadFileBytes(b.ini) + "AutoInc=stale\r\n");
  b.prompts.answers = {MessageAnswer::No};
  QVERIFY(!w.close());
  QVERIFY(w.isVisible());
  QCOMPARE(b.prompts.messages.back().title, QString("Exit/Quit"));
  QCOMPARE(b.prompts.messages.back().text, QString("Exit Airfoldex?"));
  QCOMPARE(b.Stored("AutoInc"), std::string("MUS0042"));  // stored whatever the answer
  QCOMPARE(b.Stored("Geometry", "Window"), std::string("<none>"));
  w.resize(w.size() + QSize(40, 30));
  const QSize closed = w.size();
  b.prompts.answers = {MessageAnswer::Yes};
  QVERIFY(w.close());
  // The next start opens the window as it was closed.
  MainWindow& again = b.Open();
  QVERIFY(again.size() != closed);
  QVERIFY(again.RestoreGeometry());
  QCOMPARE(again.size(), closed);
}

void MainWindowTest::aScriptedRunConvertsAndClosesWithoutAQuestion() {
  WindowBench b;
  MakeLibrary(b.dir / "lib");
  fs::create_directories(b.dir / "out");
  WriteFileBytes(b.dir / "nightly.txt", "[Settings]\r\nSource=" + (b.dir / "lib").string() +
                                            "\r\nDestination=" + (b.dir / "out").string() +
                                            "\r\nLog=" + (b.dir / "night.log").string() +
                                            "\r\nFormatFrom=6\r\nFormatTo=1\r\nErrorStops=0\r\n");
  b.files->UseScript(b.dir.path(), "nightly");
  MainWindow& w = b.Open(true);
  QVERIFY(WindowBench::WaitFor([&] { return !w.isVisible(); }));
  QVERIFY(b.prompts.messages.empty());  // not even the damaged file's box, nor the summary
  QVERIFY(fs::is_regular_file(b.dir / "out" / "MUS1001.wav"));
  QCOMPARE(w.ExitStatus(), 1);  // one file failed
  QVERIFY(ReadFileBytes(b.dir / "night.log").find("FAILED,KILL0007.wav") != std::string::npos);
}

// The clock is fixed at a Friday: the weekday row starts its job with its own folders, without a
// summary box, and once only in its minute; the schedule clock runs again afterwards. A job the
// person started is never interrupted by a tick.
void MainWindowTest::aScheduleRowStartsItsJobOnceInTheMinuteItNames() {
  WindowBench b;
  MakeLibrary(b.dir / "lib");
  fs::create_directories(b.dir / "out");
  const std::string mine = (b.dir / "mine").string();
  const std::string mineLog = (b.dir / "mine.log").string();
  WriteFileBytes(b.ini, "[Settings]\r\nFormatFrom=6\r\nFormatTo=1\r\nErrorStops=1\r\nSource=" + mine +
                            "\r\nDestination=" + mine + "\r\nLog=" + mineLog +
                            "\r\n"
                            "[Schedule]\r\nEnabled=1\r\nUse0=1\r\nTime0=15:04\r\nDays0=2\r\nSource0=" +
                            (b.dir / "lib").string() + "\r\nDest0=" + (b.dir / "out").string() +
                            "\r\nLog0=" + (b.dir / "sched.log").string() +
                            "\r\nUse1=1\r\nTime1=15:04\r\nDays1=3\r\nSource1=/nowhere\r\n"
                            "Use2=1\r\nTime2=15:05\r\nDays2=1\r\nDest2=" +
                            (b.dir / "out2").string() + "\r\n");
  MainWindow& w = b.Open();
  auto* timer = b.Find<ticwell::TicwellWidget>("Timer1");
  QVERIFY(timer);
  QVERIFY(timer->Control().Enabled());
  b.clock.now = {2026, 12, 11, 15, 3, 0};  // a minute early: nothing
  w.OnScheduleTick();
  QVERIFY(!w.JobRunning());
  b.clock.now = {2026, 12, 11, 15, 4, 0};
  w.OnScheduleTick();
  QVERIFY(w.JobRunning());
  QCOMPARE(b.Find<QLineEdit>("txtSource")->text(), QString::fromStdString((b.dir / "lib").string()));
  QVERIFY(!timer->Control().Enabled());  // stopped while the scheduled job runs
  QVERIFY(WindowBench::WaitFor([&] { return !w.JobRunning(); }));
  QVERIFY(timer->Control().Enabled());
  QVERIFY(b.prompts.messages.empty());  // no summary box for a scheduled job
  QVERIFY(fs::is_regular_file(b.dir / "out" / "MUS1001.wav"));
  QVERIFY(ReadFileBytes(b.dir / "sched.log").find("SUCCESS,MUS1001.wav") != std::string::npos);
  // The row's folders and log were that run's only: the window shows the person's own again, and
  // the settings still hold them.
  QCOMPARE(b.Find<QLineEdit>("txtSource")->text(), QString::fromStdString(mine));
  QCOMPARE(b.Find<QLineEdit>("txtLog")->text(), QString::fromStdString(mineLog));
  QCOMPARE(b.Stored("Source"), mine);
  QCOMPARE(b.Stored("Destination"), mine);
  QCOMPARE(b.Stored("Log"), mineLog);
  QVERIFY(!fs::exists(mineLog));
  // A second tick in the same minute starts nothing.
  fs::remove_all(b.dir / "out");
  fs::create_directories(b.dir / "out");
  w.OnScheduleTick();
  QVERIFY(!w.JobRunning());
  QVERIFY(fs::is_empty(b.dir / "out"));
  // A row with a folder of its own for one box only: the others are the window's.
  b.clock.now = {2026, 12, 11, 15, 5, 0};
  w.OnScheduleTick();
  QCOMPARE(b.Find<QLineEdit>("txtDest")->text(), QString::fromStdString((b.dir / "out2").string()));
  QCOMPARE(b.Find<QLineEdit>("txtSource")->text(), QString::fromStdString(mine));
  QVERIFY(WindowBench::WaitFor([&] { return !w.JobRunning(); }));
  QCOMPARE(b.Find<QLineEdit>("txtDest")->text(), QString::fromStdString(mine));
}

void MainWindowTest::theProgramRunsAScriptFromTheCommandLine() {
  airfoldex::test::TempDir dir;
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "lib");
  fs::copy_file(fs::path(AIRFOLDEX_EXAMPLES) / "MUS1001.wav", dir / "lib" / "MUS1001.wav");
  WriteFileBytes(dir / "data" / "nightly.txt", "[Settings]\r\nSource=" + (dir / "lib").string() +
                                                   "\r\nDestination=" + (dir / "out").string() +
                                                   "\r\nFormatFrom=6\r\nFormatTo=9\r\n");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("AIRFOLDEX_DATA", QString::fromStdString((dir / "data").string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(AIRFOLDEX_GUI, {"/script", "nightly"});
  QVERIFY(p.waitForFinished(60000));
  QCOMPARE(p.exitCode(), 0);
  QVERIFY(fs::is_regular_file(dir / "out" / "MUS1001.wav"));
  // The log where the settings put it, and the positions written back to the script.
  QVERIFY(ReadFileBytes(dir / "data" / "Airfoldex.log").find("SUCCESS,MUS1001.wav") != std::string::npos);
  QCOMPARE(ReadIniValue(dir / "data" / "nightly.txt", "Settings", "FormatTo").value_or(""), std::string("9"));

  // A refused request closes the program too, with status 2: the same system twice is a question
  // that no one answers, and a script without a name is no request.
  WriteFileBytes(dir / "data" / "same.txt", "[Settings]\r\nSource=" + (dir / "lib").string() +
                                                "\r\nDestination=" + (dir / "out").string() +
                                                "\r\nFormatFrom=2\r\nFormatTo=0\r\n");
  // A source folder that is not there is refused as on the command line, and a script that is not
  // there (or no plain name) is named as missing: nothing is created for it.
  WriteFileBytes(dir / "data" / "gone.txt", "[Settings]\r\nSource=" + (dir / "nope").string() +
                                                "\r\nDestination=" + (dir / "out").string() +
                                                "\r\nFormatFrom=6\r\nFormatTo=1\r\n");
  for (const QStringList& args :
       {QStringList{"/script", "same"}, QStringList{"/script"}, QStringList{"/script", "gone"},
        QStringList{"/script", "missing"}, QStringList{"/script", "../data/nightly"}}) {
    QProcess refused;
    refused.setProcessEnvironment(env);
    refused.start(AIRFOLDEX_GUI, args);
    QVERIFY(refused.waitForFinished(30000));
    QCOMPARE(refused.exitCode(), 2);
  }
  QVERIFY(!fs::exists(dir / "data" / "missing.txt"));

  // --help and --version print without a display (a server, an ssh session, a package's check).
  QProcessEnvironment bare = env;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) bare.remove(name);
  for (const auto& [arg, expected] :
       {std::pair{"--help", "/script NAME, --script NAME"}, std::pair{"--version", "airfoldex "}}) {
    QProcess info;
    info.setProcessEnvironment(bare);
    info.start(AIRFOLDEX_GUI, {arg});
    QVERIFY(info.waitForFinished(30000));
    QCOMPARE(info.exitCode(), 0);
    QVERIFY2(info.readAllStandardOutput().contains(expected), arg);
  }
}

void MainWindowTest::theCommandLineIsReadAsTheProgramTakesIt() {
  struct Case {
    std::vector<std::string> args;
    bool unattended, manual, help, refused;
    std::string script;
  };
  const std::vector<Case> cases = {
      {{}, false, false, false, false, ""},
      {{"/script", "nightly"}, true, false, false, false, "nightly"},
      {{"/SCRIPT", "my", "job"}, true, false, false, false, "my job"},  // the rest of the line is the name
      {{"--script", "nightly"}, true, false, false, false, "nightly"},
      {{"/script"}, false, false, false, true, ""},
      {{"--manual"}, false, true, false, false, ""},  // the Start menu's "Airfoldex Manual"
      {{"--help"}, false, false, true, false, ""},
      {{"--bogus"}, false, false, false, true, ""},
      {{"\\SCRIPT:nightly"}, true, false, false, false, "nightly"},
      {{"/scripts-old/a.wav"}, false, false, false, true, ""},  // a path, and none that is there
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    const QString what = QString::fromStdString(c.args.empty() ? "(none)" : c.args.front());
    QVERIFY2(line.unattended == c.unattended && line.manual == c.manual && line.help == c.help &&
                 line.error.empty() != c.refused && line.scriptName == c.script,
             qPrintable(what));
  }

  // What the desktop's launcher passes for folders and files dropped on it: the folder becomes the
  // source (a file's own folder), made absolute.
  QTemporaryDir dir;
  const std::string scripts = (dir.path() + QStringLiteral("/scripts")).toStdString();
  QVERIFY(QDir().mkpath(QString::fromStdString(scripts)));
  QFile wav(QString::fromStdString(scripts + "/MUS1001.wav"));
  QVERIFY(wav.open(QIODevice::WriteOnly));
  wav.close();
  struct Opened {
    std::vector<std::string> args;
    std::string folder;
    bool refused;
  };
  const Opened opened[] = {
      {{scripts}, scripts, false},
      {{scripts + "/MUS1001.wav", "/elsewhere/other.wav"}, scripts, false},
      {{scripts + "/missing"}, "", true},
      {{"."}, QDir::currentPath().toStdString(), false},
  };
  for (const auto& o : opened) {
    const CommandLine line = ParseCommandLine(o.args);
    // The same folder, whichever separators the system writes.
    const auto same = [](const std::string& a, const std::string& b) {
      return QDir::cleanPath(QDir::fromNativeSeparators(QString::fromStdString(a))) ==
             QDir::cleanPath(QDir::fromNativeSeparators(QString::fromStdString(b)));
    };
    QVERIFY2(same(line.sourceFolder, o.folder) && line.sourceFolder.empty() == o.folder.empty() &&
                 line.error.empty() != o.refused && !line.unattended,
             (o.args.front() + " gave " + line.sourceFolder).c_str());
  }
}

void MainWindowTest::theLineBesideTheBarsEstimatesTheTimeLeft() {
  struct Case {
    int done, total;
    double fraction, elapsed;
    const char* text;
  };
  const Case cases[] = {
      {0, 6, 0, 0, "0 of 6 files"},                     // nothing done yet: no guess
      {0, 6, 0.5, 0.4, "0 of 6 files"},                 // under a second: no guess
      {2, 6, 0, 10, "2 of 6 files, 0:20 left"},         // 5 s a file, four to go
      {2, 6, 0.5, 10, "2 of 6 files, 0:14 left"},       // the file in hand counts by its part
      {1, 200, 0, 30, "1 of 200 files, 1:39:30 left"},  // hours
      {6, 6, 0, 30, "6 of 6 files"},                    // done
  };
  for (const auto& c : cases) {
    QCOMPARE(QString::fromStdString(ProgressText(c.done, c.total, c.fraction, c.elapsed)), QString(c.text));
  }
}

// ---- the file list -------------------------------------------------------------------------------

void MainWindowTest::theFileListTellsEachResultAndSortsAsItReads() {
  using R = FileReport::Result;
  struct Case {
    const char* what;
    R result;
    bool preview;
    std::vector<std::string> warnings;
    std::vector<std::string> files;
    FileLine line;
  };
  const std::vector<Case> cases = {
      {"ok, own name", R::Passed, false, {}, {"a.wav"}, {"ok", "", "", LineTone::Good}},
      {"ok, renamed with a sidecar",
       R::Passed,
       false,
       {},
       {"1001.wav", "1001.xml"},
       {"ok", "1001.wav, 1001.xml", "", LineTone::Good}},
      {"ok with warnings",
       R::Passed,
       false,
       {"title cut to 64 characters", "bext not carried"},
       {"a.wav"},
       {"ok with warnings", "", "title cut to 64 characters; bext not carried", LineTone::Warned}},
      {"preview names even its own name",
       R::Passed,
       true,
       {},
       {"a.wav"},
       {"preview", "a.wav", "", LineTone::Plain}},
      {"preview with warnings",
       R::Passed,
       true,
       {"artist not carried"},
       {"a.wav"},
       {"preview", "a.wav", "artist not carried", LineTone::Warned}},
      {"failed", R::Failed, false, {}, {}, {"FAILED", "Can't identify WAV file.", "", LineTone::Failed}},
      {"stopped", R::Skipped, false, {}, {}, {"not converted", "the job was stopped", "", LineTone::Plain}},
  };
  for (const auto& c : cases) {
    FileReport r;
    r.name = "a.wav";
    r.result = c.result;
    r.preview = c.preview;
    r.warnings = c.warnings;
    r.record.files = c.files;
    if (c.result == R::Failed) r.reason = "Can't identify WAV file.";
    const FileLine line = DescribeFile(r);
    QVERIFY2(line.result == c.line.result && line.details == c.line.details &&
                 line.warnings == c.line.warnings && line.tone == c.line.tone,
             c.what);
  }

  // The dialog's text: every value under its label, the warnings one a line, both chunk lists.
  FileReport r;
  r.name = "song.wav";
  r.result = R::Passed;
  r.verified = true;
  r.warnings = {"title cut to 64 characters"};
  r.record = {{"1001.wav", "1001.xml"},
              "1001",
              "Song",
              "Band",
              "0:08",
              "3:02",
              "3:12",
              "F",
              "2026/01/01",
              "2026/12/31",
              "rot A",
              {"fmt ", "cart", "data", "bext"},
              {"fmt ", "cart", "data"}};
  const std::string text = RecordText(r);
  for (const char* part :
       {"Result:               ok with warnings\n", "Written as:           1001.wav, 1001.xml\n",
        "Read back after writing", "  - title cut to 64 characters\n", "Cut:                  1001\n",
        "Ending:               F (fade)\n", "End date:             2026/12/31\n",
        "User defined:         rot A\n", "Source:               fmt, cart, data, bext\n",
        "Destination:          fmt, cart, data\n"}) {
    QVERIFY2(text.find(part) != std::string::npos,
             qPrintable(QString::fromStdString(text + "\nlacks: " + part)));
  }
  FileReport failed;
  failed.name = "bad.wav";
  failed.result = R::Failed;
  failed.reason = "Can't identify WAV file.";
  const std::string failedText = RecordText(failed);
  QVERIFY(failedText.find("Why it failed:        Can't identify WAV file.") != std::string::npos);
  QVERIFY(failedText.find("Cut:") == std::string::npos);  // no record was made

  // Sorted as a person reads: numbers by value, letters in any case.
  const std::pair<const char*, const char*> less[] = {
      {"9", "10"},
      {"3:12", "10:05"},
      {"0:08", "0:10"},
      {"MUS2.wav", "mus10.wav"},
      {"FAILED", "ok"},
      {"ok", "ok with warnings"},
      {"2026/01/31", "2026/12/01"},
      {"", "a"},
  };
  for (const auto& [a, b] : less) {
    QVERIFY2(NaturalLess(a, b) && !NaturalLess(b, a), qPrintable(QString("%1 < %2").arg(a, b)));
  }
  QVERIFY(!NaturalLess("MUS007", "mus7") && !NaturalLess("mus7", "MUS007"));

  // On the window: a click on a column's title sorts by it, and the "#" column by number.
  WindowBench b;
  MainWindow& w = b.Open();
  for (int i = 1; i <= 12; ++i) {
    FileReport f;
    f.index = i;
    f.name = "CUT" + std::to_string(13 - i) + ".wav";
    f.result = i == 5 ? R::Failed : R::Passed;
    w.FileFinished(f);
  }
  w.ShowPendingRows();
  auto* list = b.Find<QTreeView>("lstFiles");
  QTest::qWait(20);
  QCOMPARE(Cell(list, 11, 0), QString("12"));
  QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                    QPoint(list->header()->sectionViewportPosition(1) + 5, list->header()->height() / 2));
  QTest::qWait(20);
  QCOMPARE(Cell(list, 0, 1), QString("CUT1.wav"));
  QCOMPARE(Cell(list, 11, 1), QString("CUT12.wav"));
  // A failed line is tinted; its report opens from its line wherever the sort put it.
  const int failedLine = RowOf(list, "FAILED", 2);
  QVERIFY(failedLine >= 0 && list->model()->index(failedLine, 0).data(Qt::BackgroundRole).isValid());
  QVERIFY(!list->model()->index(failedLine, 2).data(Qt::DecorationRole).isNull());  // its icon too
  QString title;
  b.prompts.onModal = [&](QDialog& d) {
    title = d.windowTitle();
    return QDialog::Accepted;
  };
  Q_EMIT list->doubleClicked(list->model()->index(failedLine, 0));
  QCOMPARE(title, QString("File Details - CUT8.wav"));

  // The filter shows the failures alone, or the files with warnings (none here); Copy takes the rows
  // shown (or those selected) as text, a title line first.
  auto* filter = b.Find<QComboBox>("cboFilter");
  Act(w, filter, "choose:Failures");
  QCOMPARE(list->model()->rowCount(), 1);
  QCOMPARE(Cell(list, 0, 1), QString("CUT8.wav"));
  b.Find<QPushButton>("cmdCopy")->click();
  const QStringList copied = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  QCOMPARE(copied.size(), 2);
  QVERIFY(copied[0].startsWith("#\tFile\tResult\t"));
  QVERIFY(copied[1].startsWith("5\tCUT8.wav\tFAILED"));
  Act(w, filter, "choose:Warnings");
  QCOMPARE(list->model()->rowCount(), 0);
  Act(w, filter, "choose:All files");
  QCOMPARE(list->model()->rowCount(), 12);

  // The columns keep their widths from one start of the program to the next.
  list->header()->resizeSection(kColTitle, 333);
  b.prompts.answers = {MessageAnswer::Yes};  // "Exit Airfoldex?"
  QVERIFY(w.close());
  QVERIFY2(b.Stored("FileColumns", "Window") != "<none>", "the columns were not stored");
  MainWindow& again = b.Open();
  QCOMPARE(again.findChild<QTreeView*>("lstFiles")->header()->sectionSize(kColTitle), 333);
}

// ---- menus, keyboard, layout ----------------------------------------------------------------------

void MainWindowTest::logMenuViewsAndClearsTheLog() {
  WindowBench b;
  MainWindow& w = b.Open();
  const fs::path log = b.dir / "results.log";
  Act(w, b.Find<QLineEdit>("txtLog"), QString::fromStdString("type:" + log.string()));
  w.findChild<QAction*>("mnuView")->trigger();
  QVERIFY(b.prompts.opened.empty());
  QVERIFY(b.prompts.MessageTexts().last().startsWith("There is no results log at"));

  // F2 shows the log as a table, newest job first, its failures marked; the desktop's viewer is a
  // button away.
  WriteFileBytes(log,
                 "\r\nSUCCESS,a.wav,a.wav,A,,,,:00,0:01,0:02,C,12/1/2026 6:00:00 AM,\r\n"
                 "\r\nFAILED,b.wav,b.wav,b,,,,:00,0:00,0:00,,12/2/2026 6:00:00 AM,\"Can't identify WAV file. "
                 "(x, y)\"\r\n"
                 "SUCCESS,c.wav,c.wav,C,,,,:00,0:01,0:02,C,12/2/2026 6:00:01 AM,\r\n"
                 // A job whose files the system failed to write: its warning is no file of its own.
                 "\r\nSUCCESS,d.wav,d.wav,D,,,,:00,0:01,0:02,C,12/3/2026 6:00:00 AM,\r\n"
                 "WARNING,the system reported a failed write on the destination's disk (Input/output "
                 "error): check the written files before they are used,12/3/2026 6:00:01 AM\r\n");
  QStringList jobs;
  QString why;
  QStringList warning;
  b.prompts.onModal = [&](QDialog& d) {
    auto* tree = d.findChild<QTreeWidget*>("lstLog");
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
      jobs << tree->topLevelItem(i)->text(0) + " " + tree->topLevelItem(i)->text(1) + " " +
                  tree->topLevelItem(i)->text(11);
    }
    if (tree) {
      const QTreeWidgetItem* newest = tree->topLevelItem(0);
      warning << newest->child(0)->text(0) << newest->child(1)->text(1);
      why = tree->topLevelItem(1)->child(0)->text(12);
    }
    d.findChild<QPushButton*>("cmdOpenText")->click();
    return int(QDialog::Accepted);
  };
  w.findChild<QAction*>("mnuView")->trigger();
  QCOMPARE(b.prompts.modals.last(), QString("frmLogViewer"));
  QCOMPARE(jobs, (QStringList{"Job 3 1 files, 0 failed 12/3/2026 6:00:00 AM",
                              "Job 2 2 files, 1 failed 12/2/2026 6:00:01 AM",
                              "Job 1 1 files, 0 failed 12/1/2026 6:00:00 AM"}));
  QCOMPARE(warning,
           (QStringList{"WARNING (12/3/2026 6:00:01 AM): the system reported a failed write on the "
                        "destination's disk (Input/output error): check the written files before they "
                        "are used",
                        "d.wav"}));
  QCOMPARE(why, QString("Can't identify WAV file. (x, y)"));
  QCOMPARE(b.prompts.opened.back(), QUrl::fromLocalFile(QString::fromStdString(log.string())));
  b.prompts.onModal = nullptr;

  b.prompts.answers = {MessageAnswer::No};
  w.findChild<QAction*>("mnuClear")->trigger();
  QCOMPARE(b.prompts.messages.back().title, QString("Log File..."));
  QVERIFY(fs::exists(log));
  b.prompts.answers = {MessageAnswer::Yes};
  w.findChild<QAction*>("mnuClear")->trigger();
  QVERIFY(!fs::exists(log));

  w.findChild<QAction*>("mnuAbout")->trigger();
  QCOMPARE(b.prompts.messages.back().title, QString("About..."));
  QVERIFY(b.prompts.messages.back().text.startsWith("Airfoldex v0.10"));
  // Below the program's words: its libraries with their licences, where its settings and log are.
  for (const char* part : {"Qt ", "(LGPL 3)", "libmpg123", "(LGPL 2.1)", "Settings: ", "Results log: "}) {
    QVERIFY2(b.prompts.messages.back().text.contains(part), part);
  }
  QVERIFY(b.prompts.messages.back().text.contains(QString::fromStdString(log.string())));
  w.findChild<QAction*>("mnuHelp")->trigger();
  auto* help = w.findChild<QDialog*>("frmHelp");
  QVERIFY(help && help->isVisible());
  // The manual rendered: its contents beside it (every "## " heading), its pictures no wider than
  // a page, and a search that finds a message and says when a word is nowhere.
  auto* contents = help->findChild<QTreeWidget*>("lstContents");
  QVERIFY(contents && contents->topLevelItemCount() == 1);
  QStringList chapters;
  for (int i = 0; i < contents->topLevelItem(0)->childCount(); ++i)
    chapters << contents->topLevelItem(0)->child(i)->text(0);
  for (const char* chapter : {"A first conversion, in five steps", "What each system reads and writes",
                              "Troubleshooting: every message", "Glossary"}) {
    QVERIFY2(chapters.contains(chapter), chapter);
  }
  auto* text = help->findChild<QTextBrowser*>("txtManual");
  int pictures = 0;
  for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (!it.fragment().charFormat().isImageFormat()) continue;
      ++pictures;
      const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
      QVERIFY(image.width() <= help->fontMetrics().averageCharWidth() * 90 + 1);
    }
  }
  QVERIFY(pictures >= 5);
  auto* manual = static_cast<HelpWindow*>(help);
  QVERIFY(manual->FindNext("You haved picked the same TO and FROM formats."));
  QVERIFY(text->textCursor().selectedText().startsWith("You haved picked"));
  QVERIFY(!manual->FindNext("qqzzxx no such words"));
  QCOMPARE(help->findChild<QLabel*>("lblFound")->text(), QString("not found"));
  help->close();
}

void MainWindowTest::theKeyboardFollowsTheFrames() {
  WindowBench b;
  MainWindow& w = b.Open();
  QVERIFY(QTest::qWaitForWindowActive(&w));

  // Tab walks the frames top to bottom, the folders and formats first, then the renaming frames
  // (the database box is ENCO's: from MP3 it is passed over).
  const QStringList expected{
      "txtSource",    "cmdSource",     "txtDest",        "cmdDest",       "txtLog",        "cmdLog",
      "cboFrom",      "cboTo",         "chkKeepDates",   "chkKeepChunks", "cmdDBase",      "chkAutoInc",
      "txtCutNum",    "cmdQuestion",   "txtCSVFile",     "cmdCSVFile",    "chkFileRename", "chkCutRename",
      "chkCutID",     "chkFileNaming", "chkGetFilename", "chkErrors",     "chkVerify",     "chkOnlyNew",
      "chkRecursive", "cmdSchedule",   "cmdPreview",     "cmdProcess",    "txtWorking",    "lstFiles"};
  QStringList order;
  QWidget* start = b.Find<QLineEdit>("txtSource");
  start->setFocus();
  for (QWidget* f = start; order.size() < expected.size();) {
    if (!f->objectName().isEmpty()) order << f->objectName();
    QTest::keyClick(f, Qt::Key_Tab);
    f = QApplication::focusWidget();
    if (!f || f == start) break;
  }
  QCOMPARE(order, expected);

  // Mnemonics: Alt+D goes to the destination box, Alt+K clicks the dates box.
  QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), b.Find<QLineEdit>("txtDest"));
  QTest::keyClick(&w, Qt::Key_K, Qt::AltModifier);
  QTRY_VERIFY(!b.Find<QCheckBox>("chkKeepDates")->isChecked());
  QTRY_COMPARE(b.Stored("KeepDates"), std::string("0"));

  // In a text box, Ctrl+X cuts: it does not ask to exit.
  auto* dest = b.Find<QLineEdit>("txtDest");
  dest->setText("/srv/import");
  dest->setFocus();
  dest->selectAll();
  QTest::keyClick(dest, Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(dest->text(), QString());
  QVERIFY(b.prompts.messages.empty());
  // F2 views the log wherever the focus is.
  WriteFileBytes(b.dir / "Airfoldex.log", "x");
  QTest::keyClick(dest, Qt::Key_F2);
  QCOMPARE(b.prompts.modals, QStringList{"frmLogViewer"});
}

void MainWindowTest::theLayoutFitsLaptopAndFullHdScreens_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("1280x800") << QSize(1280, 740);  // what a 1280x800 screen leaves inside a window frame
  QTest::newRow("1920x1080") << QSize(1920, 1020);
}

void MainWindowTest::theLayoutFitsLaptopAndFullHdScreens() {
  QFETCH(QSize, size);
  WindowBench b;
  MainWindow& w = b.Open();
  b.Find<QLineEdit>("txtVolume")->show();  // the level box too
  b.Find<QLabel>("lblVolume")->show();
  QVERIFY(w.minimumSizeHint().width() <= 1280 && w.minimumSizeHint().height() <= 740);
  w.resize(size);
  QTest::qWait(50);
  QCOMPARE(w.size(), size);
  // No caption is cut and no two controls of one parent overlap.
  const auto controls = w.findChildren<QWidget*>();
  for (QWidget* c : controls) {
    if (!c->isVisible() || c->isWindow()) continue;
    const QString what = c->objectName() + " " + c->property("text").toString();
    if (auto* button = qobject_cast<QAbstractButton*>(c)) {
      const QString caption = button->text().remove('&');
      QVERIFY2(c->width() >= c->fontMetrics().horizontalAdvance(caption) + 8, qPrintable(what));
    } else if (qobject_cast<QLabel*>(c) || qobject_cast<QComboBox*>(c)) {
      QVERIFY2(c->width() >= c->minimumSizeHint().width(), qPrintable(what));
    }
    if (qobject_cast<QLabel*>(c) || qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c)) {
      QVERIFY2(c->height() >= c->minimumSizeHint().height(), qPrintable(what));
    }
  }
  for (QWidget* parent : controls) {
    QList<QWidget*> kids;
    for (QObject* o : parent->children()) {
      auto* k = qobject_cast<QWidget*>(o);
      if (k && k->isVisible() && !k->isWindow() &&
          (qobject_cast<QLabel*>(k) || qobject_cast<QAbstractButton*>(k) || qobject_cast<QLineEdit*>(k) ||
           qobject_cast<QComboBox*>(k))) {
        kids << k;
      }
    }
    for (int i = 0; i < kids.size(); ++i) {
      for (int j = i + 1; j < kids.size(); ++j) {
        QVERIFY2(!kids[i]->geometry().intersects(kids[j]->geometry()),
                 qPrintable(kids[i]->objectName() + " overlaps " + kids[j]->objectName()));
      }
    }
  }
}

}  // namespace airfoldex::gui::test

QTEST_MAIN(airfoldex::gui::test::MainWindowTest)
#include "main_window_test.moc"
