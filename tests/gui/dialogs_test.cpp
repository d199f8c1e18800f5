// The dialogs: the two naming dialogs, the CSV field rules, the database location and the schedule,
// each with what it stores and when; and the two a job opens from its own thread.

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

#include "gui/csv_rules_dialog.h"
#include "gui/database_dialog.h"
#include "gui/naming_dialog.h"
#include "gui/schedule_dialog.h"
#include "gui/window_bench.h"

namespace airfoldex::gui::test {

namespace fs = std::filesystem;

namespace {

// Looks up a child control by its object name and stops the whole run with qFatal if none exists,
// so a renamed control fails at once rather than as a null dereference further on.
template <typename W>
W* In(QWidget& dialog, const char* name) {
  auto* w = dialog.findChild<W*>(QString::fromLatin1(name));
  if (!w) qFatal("no control %s", name);
  return w;
}

// Clears the box, then types the text key by key, so the signals raised by each keystroke fire as
// they would for a person; this is why the source separator is found stored with no Ok pressed.
void Type(QLineEdit* edit, const QString& text) {
  edit->clear();
  QTest::keyClicks(edit, text);
}

}  // namespace

// Each private slot is one QtTest case, run in declaration order by QTEST_MAIN.
class DialogsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void destinationNamingStoresOnOkOnly();
  void sourceNamingKeepsTheTypedSeparatorAtOnce();
  void namingHelpersShowWhatTheNameWillBe();
  void csvRulesAreStoredByOkSave();
  void databaseLocationStoresEachChange();
  void scheduleStoresTheSwitchAtOnceAndTheRowsOnSave();
  void aJobAsksForTheDatabaseAndTheCsvRulesThroughTheWindow();
};

void DialogsTest::destinationNamingStoresOnOkOnly() {
  // The stored order "12" is shorter than six positions and the stored separator is "/-/", which
  // the dialog shows as " - ".
  WindowBench b(std::string("Filenaming=12\r\nSeparatorD=/-/\r\nSepUserD=~\r\n"));
  b.Open();
  // Both dialogs below open from this one copy, so the second starts from the loaded rules and not
  // from anything the cancelled first one changed.
  NamingRules rules = b.window->Options().Job.DestinationNaming;
  {
    NamingDialog d(NamingSide::Destination, rules, *b.store);
    QCOMPARE(d.windowTitle(), QString("Destination Filenaming"));
    QVERIFY(In<QRadioButton>(d, "optSep0")->isChecked());
    QCOMPARE(In<QLabel>(d, "lblSep")->text(), QString("\" - \""));
    QCOMPARE(In<QLabel>(d, "lblExample")->text(), QString("Artist - Title.wav"));
    In<QComboBox>(d, "cbo3")->setCurrentIndex(7);  // CutID third
    In<QRadioButton>(d, "optSep2")->click();
    In<QCheckBox>(d, "chkStrip5")->click();
    QCOMPARE(In<QLabel>(d, "lblExample")->text(), QString("Artist_Title_CutID.wav"));
    In<QPushButton>(d, "cmdCancel")->click();
    // Cancel must write neither key: the order keeps its "12" and StripD5 stays absent.
    QCOMPARE(b.Stored("Filenaming"), std::string("12"));  // nothing stored
    QCOMPARE(b.Stored("StripD5"), std::string("<none>"));
  }
  {
    NamingDialog d(NamingSide::Destination, rules, *b.store);
    In<QComboBox>(d, "cbo3")->setCurrentIndex(7);
    In<QRadioButton>(d, "optSep2")->click();
    In<QCheckBox>(d, "chkStrip5")->click();
    In<QCheckBox>(d, "chkTrackNos")->click();
    // Track numbers add the "01 " prefix; the rest of the name is the same as in the cancelled
    // dialog.
    QCOMPARE(In<QLabel>(d, "lblExample")->text(), QString("01 Artist_Title_CutID.wav"));
    In<QPushButton>(d, "cmdOk")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The short stored order grows to six positions: no choice of the person is dropped.
    QCOMPARE(b.Stored("Filenaming"), std::string("127000"));
    // Separator option 2 is stored as "_", the same mapping SeparatorOption("_") == 2 checks
    // below.
    QCOMPARE(b.Stored("SeparatorD"), std::string("_"));
    QCOMPARE(b.Stored("StripD5"), std::string("1"));
    QCOMPARE(b.Stored("AddTrackNo"), std::string("1"));
    QCOMPARE(d.Rules().FieldOrder, std::string("127000"));
  }
  {
    // "&Default": the field order the dialog opened with comes back; the rest (track numbers
    // too) stays as shown.
    NamingDialog d(NamingSide::Destination, LoadNamingRules(*b.store, NamingSide::Destination), *b.store);
    // The example as loaded from the store is captured, so Reset can be checked against it as well
    // as against the literal name.
    const QString opened = In<QLabel>(d, "lblExample")->text();
    In<QComboBox>(d, "cbo1")->setCurrentIndex(2);  // Title first
    QVERIFY(In<QLabel>(d, "lblExample")->text() != opened);
    In<QPushButton>(d, "cmdReset")->click();
    QCOMPARE(In<QLabel>(d, "lblExample")->text(), QString("01 Artist_Title_CutID.wav"));
    QCOMPARE(In<QLabel>(d, "lblExample")->text(), opened);
    // Reset restores only the field order; the checked strip option survives it.
    QVERIFY(In<QCheckBox>(d, "chkStrip5")->isChecked());
  }
}

void DialogsTest::sourceNamingKeepsTheTypedSeparatorAtOnce() {
  // A seven-digit stored order: this side opens it as six positions, and Ok then stores "123456".
  WindowBench b(std::string("NameReading=1234567\r\n"));
  b.Open();
  {
    NamingDialog d(NamingSide::Source, b.window->Options().Job.SourceNaming, *b.store);
    QCOMPARE(d.windowTitle(), QString("Source Filenaming"));
    QCOMPARE(In<QComboBox>(d, "cbo1")->count(), 7);  // no CutID on this side
    // An order longer than six positions opens as 123456.
    QCOMPARE(In<QLabel>(d, "lblExample")->text(),
             QString("Artist - Title - Intro - Segue - Length - Ending.wav"));
    // Option 3 is the typed separator; what goes into txtSep lands in SepUserS on every keystroke.
    In<QRadioButton>(d, "optSep3")->click();
    Type(In<QLineEdit>(d, "txtSep"), "~");
    QCOMPARE(b.Stored("SepUserS"), std::string("~"));  // stored while typing
    QCOMPARE(In<QLabel>(d, "lblExample")->text(), QString("Artist~Title~Intro~Segue~Length~Ending.wav"));
    In<QPushButton>(d, "cmdOk")->click();
  }
  // SeparatorS itself gets "~" only once Ok has run.
  QCOMPARE(b.Stored("SeparatorS"), std::string("~"));
  QCOMPARE(b.Stored("NameReading"), std::string("123456"));
  // Reopening from the store checks that option 3 and the typed text come back as they were
  // stored.
  NamingDialog again(NamingSide::Source, LoadNamingRules(*b.store, NamingSide::Source), *b.store);
  QVERIFY(In<QRadioButton>(again, "optSep3")->isChecked());
  QCOMPARE(In<QLineEdit>(again, "txtSep")->text(), QString("~"));
}

void DialogsTest::namingHelpersShowWhatTheNameWillBe() {
  struct Case {
    std::string order;
    std::array<int, 6> fields;
    std::string after;
  };
  // The six combo codes replace the first six characters of the order and anything after them is
  // kept. For example, "1234567" with {2,1,0,0,0,0} becomes "210000" plus the kept "7"; an empty
  // order is simply padded to six.
  const Case cases[] = {
      {"1234567", {2, 1, 0, 0, 0, 0}, "2100007"},  // a seventh position stays
      {"", {1, 2, 0, 0, 0, 0}, "120000"},
      {"21", {2, 1, 3, 0, 0, 0}, "213000"},
  };
  for (const auto& c : cases) QCOMPARE(FieldOrderAfterOk(c.order, c.fields), c.after);
  // Zero codes are skipped, so {1,0,2,…} gives Artist, then Title, joined by the shown " - ". All
  // zeros leave only the extension.
  QCOMPARE(NamingExample(NamingSide::Destination, {1, 0, 2, 0, 0, 0}, "/-/"),
           std::string("Artist - Title.wav"));
  QCOMPARE(NamingExample(NamingSide::Destination, {0, 0, 0, 0, 0, 0}, "-"), std::string(".wav"));
  QCOMPARE(SeparatorOption(" - "), 0);  // the default, stored with its spaces
  QCOMPARE(SeparatorOption("/-/"), 0);
  QCOMPARE(SeparatorOption("_"), 2);
  QCOMPARE(SeparatorOption("~"), 3);
  // Code 7 at index 1 of "1729" reads as 0 on the source side.
  QCOMPARE(FieldAt(NamingSide::Source, "1729", 1), 0);  // the source side has no code 7
  QCOMPARE(SourceFieldOrderOnOpen("  "), std::string("123456"));
}

void DialogsTest::csvRulesAreStoredByOkSave() {
  WindowBench b(std::string(""));
  // Flag2=3 and Flag5=9 are written straight into the INI before the dialog reads them.
  airfoldex::test::WriteFileBytes(b.ini, "[CSV]\r\nFlag2=3\r\nFlag5=9\r\n");
  {
    CsvRulesDialog d(*b.store);
    QCOMPARE(d.windowTitle(), QString("CSV Import Field Behavior"));
    QCOMPARE(In<QComboBox>(d, "cboCSV2")->currentText(), QString("Insert Data If Not Empty!"));
    // The stored value 3 maps to "Insert Data If Not Empty!", the same rule that cmdNotEmpty
    // stores as 3 in the last test.
    QCOMPARE(In<QComboBox>(d, "cboCSV5")->currentText(), QString("Not Used"));  // 9 is no rule
    QVERIFY(In<QComboBox>(d, "cboCSV0")->isHidden());
    In<QPushButton>(d, "cmdAlways")->click();
    // Close discards the Always button's change: Flag1 is still absent afterwards.
    In<QPushButton>(d, "cmdClose")->click();
    QCOMPARE(b.Stored("Flag1", "CSV"), std::string("<none>"));
  }
  CsvRulesDialog d(*b.store);
  In<QPushButton>(d, "cmdEmpty")->click();
  In<QComboBox>(d, "cboCSV8")->setCurrentIndex(1);
  In<QPushButton>(d, "cmdOk")->click();
  // Empty sets every rule, including the hidden Flag0, to 2. Combo 8's index 1 is stored as 1, so
  // a combo index is also the stored rule.
  for (int n = 0; n < 8; ++n) QCOMPARE(b.Stored("Flag" + std::to_string(n), "CSV"), std::string("2"));
  QCOMPARE(b.Stored("Flag8", "CSV"), std::string("1"));
  QCOMPARE(d.Rules()[8], int16_t{1});
}

void DialogsTest::databaseLocationStoresEachChange() {
  // The label and box start disabled for this source; the button stays enabled so that it can
  // explain why.
  WindowBench b(std::string("FormatFrom=2\r\n"));  // WAV/PCM
  b.Open();
  // The label and the box are ENCO's; the button stays to say so.
  const auto databaseBox = [&] {
    return b.Find<QLabel>("lblDBase")->isEnabled() && b.Find<QLineEdit>("txtDBase")->isEnabled();
  };
  QVERIFY(!b.Find<QLabel>("lblDBase")->isEnabled());
  QVERIFY(!b.Find<QLineEdit>("txtDBase")->isEnabled());
  auto* find = b.Find<QPushButton>("cmdDBase");
  QVERIFY(find->isEnabled());
  find->click();
  QCOMPARE(b.prompts.messages.back().title, QString("Database"));
  QCOMPARE(b.prompts.messages.back().text, QString("Database find only needed if ENCO is selected."));

  auto* from = b.Find<QComboBox>("cboFrom");
  from->setCurrentIndex(from->findText("ENCO"));
  // In Qt, setCurrentIndex does not raise activated, which only a person's choice emits, so the
  // signal is raised by hand to make the window react.
  Q_EMIT from->activated(from->currentIndex());
  QVERIFY(databaseBox());
  // The modal hook plays the database dialog: it types a path and accepts, and the path then goes
  // both to DBFFile and to the window's box.
  b.prompts.onModal = [&](QDialog& d) {
    Type(In<QLineEdit>(d, "txtDBF"), "/srv/enco/cuts.dbf");
    return int(QDialog::Accepted);
  };
  find->click();
  QCOMPARE(b.prompts.modals, QStringList{"frmDatabase"});
  QCOMPARE(b.Stored("DBFFile"), std::string("/srv/enco/cuts.dbf"));
  QCOMPARE(b.Find<QLineEdit>("txtDBase")->text(), QString("/srv/enco/cuts.dbf"));
  // Opening again reads the stored source back, and with ENCO restored the box is enabled once
  // more.
  b.Open();  // the next start restores ENCO, and with it the box
  QVERIFY(databaseBox());

  // "...": Cancel says so and changes nothing; a chosen file is stored.
  DatabaseDialog d("/srv/enco/cuts.dbf", *b.store, b.prompts);
  // An empty file answer counts as cancelling: a message appears and Path keeps the path the
  // dialog opened with.
  b.prompts.files = {""};
  In<QPushButton>(d, "cmdFind")->click();
  QCOMPARE(b.prompts.messages.back().text, QString("No file selected. You cancelled the dialog box"));
  QCOMPARE(b.prompts.fileRequests.back().title, QString("DBF file:"));
  QCOMPARE(d.Path(), QString("/srv/enco/cuts.dbf"));
  b.prompts.files = {"/srv/enco/other.dbf"};
  In<QPushButton>(d, "cmdFind")->click();
  QCOMPARE(b.Stored("DBFFile"), std::string("/srv/enco/other.dbf"));
}

void DialogsTest::scheduleStoresTheSwitchAtOnceAndTheRowsOnSave() {
  WindowBench b(std::string(""));
  airfoldex::test::WriteFileBytes(b.ini, "[Schedule]\r\nUse0=1\r\nTime0=06:00\r\nDays0=2\r\nSource0=/in\r\n");
  ScheduleSettings schedule = LoadScheduleSettings(*b.store);
  ScheduleDialog d(schedule, *b.store, b.prompts, b.clock);
  d.show();
  QVERIFY(In<QCheckBox>(d, "chkUse0")->isChecked());
  // Days0=2 is shown as "Daily (M-F)".
  QCOMPARE(In<QComboBox>(d, "cboDays0")->currentText(), QString("Daily (M-F)"));
  // Each active row shows its next start (the clock says Friday 11 December, 15:04); while the
  // schedule is off, that it is off. What the clock does not use says so.
  QCOMPARE(In<QLabel>(d, "lblNext0")->text(), QString("schedule off"));
  QCOMPARE(In<QLabel>(d, "lblNext1")->text(), QString());
  QVERIFY(In<QCheckBox>(d, "chkRepeat0")->toolTip().contains("the schedule clock does not use it"));
  QVERIFY(In<QLineEdit>(d, "txtDelay")->toolTip().contains("the schedule clock does not use it"));
  QVERIFY(In<QToolButton>(d, "cmdFolders0")->toolTip().contains("Source: /in"));

  In<QCheckBox>(d, "chkEnabled")->click();
  QCOMPARE(b.Stored("Enabled", "Schedule"), std::string("1"));
  // With the clock at Friday 15:04, "Daily (M-F)" at 06:00 skips Saturday and Sunday, so the next
  // start is Monday 14 Dec 06:00.
  QCOMPARE(In<QLabel>(d, "lblNext0")->text(), QString("Mon 14 Dec 06:00"));
  // Each delay is committed with Return and stored at once. A typed "5" comes back as 30, the same
  // value Clear restores, while 150 and 999 are kept as typed.
  for (const auto& [typed, kept] : {std::pair{"5", "30"}, std::pair{"150", "150"}, std::pair{"999", "999"}}) {
    auto* delay = In<QLineEdit>(d, "txtDelay");
    Type(delay, typed);
    QTest::keyClick(delay, Qt::Key_Return);
    QCOMPARE(delay->text(), QString(kept));
    QCOMPARE(b.Stored("XferDelay", "Schedule"), std::string(kept));
  }

  // cmdCheck toggles every row's check; rows go up to 19.
  In<QPushButton>(d, "cmdCheck")->click();  // checks all
  QVERIFY(In<QCheckBox>(d, "chkUse19")->isChecked());
  In<QPushButton>(d, "cmdCheck")->click();  // clears all
  QVERIFY(!In<QCheckBox>(d, "chkUse0")->isChecked());
  // Row checks reach the store only through Ok/Save.
  QCOMPARE(b.Stored("Use0", "Schedule"), std::string("1"));  // nothing stored yet

  // Queues the Yes answer for Clear's confirmation question.
  b.prompts.answers = {MessageAnswer::Yes};
  In<QPushButton>(d, "cmdClear")->click();
  QCOMPARE(b.prompts.messages.back().text, QString("Are you sure you want clear all?"));
  QCOMPARE(In<QLineEdit>(d, "txtTime0")->text(), QString("00:00"));
  QCOMPARE(In<QLineEdit>(d, "txtDelay")->text(), QString("30"));
  In<QPushButton>(d, "cmdCancel")->click();
  // After Cancel, the caller's settings hold the file's 06:00 again, not the cleared 00:00.
  QCOMPARE(schedule.Rows[0].Time, std::string("06:00"));  // Cancel reads the file back

  // Cancel hid the dialog, so it is shown again before it is used further.
  d.show();
  In<QCheckBox>(d, "chkUse7")->click();
  // A time is hours and minutes of a day: "9:05" becomes "09:05"; "25:99" is refused at Ok/Save,
  // which then stores nothing.
  Type(In<QLineEdit>(d, "txtTime7"), "9:05");
  // The hours are padded only when editing finishes, not while typing.
  Q_EMIT In<QLineEdit>(d, "txtTime7")->editingFinished();  // the box loses the focus
  QCOMPARE(In<QLineEdit>(d, "txtTime7")->text(), QString("09:05"));
  In<QComboBox>(d, "cboDays7")->setCurrentIndex(1);
  // At Friday 15:04 today's 09:05 has already passed, so the next start named is tomorrow's.
  QCOMPARE(In<QLabel>(d, "lblNext7")->text(), QString("tomorrow 09:05"));
  Type(In<QLineEdit>(d, "txtTime3"), "25:99");
  In<QPushButton>(d, "cmdOk")->click();
  // The refusal counts rows from 1, so txtTime3 is reported as row 4.
  QVERIFY(b.prompts.messages.back().text.endsWith("row 4: \"25:99\""));
  // A refused Ok keeps the dialog open and stores nothing, which is why Use7 is still not "1".
  QVERIFY(d.isVisible());
  QVERIFY(b.Stored("Use7", "Schedule") != "1");
  Type(In<QLineEdit>(d, "txtTime3"), "00:00");
  // A row's own folders: shown behind its button, edited there, stored with the row.
  b.prompts.onModal = [](QDialog& dialog) {
    auto* dest = dialog.findChild<QLineEdit*>("txtRowDest");
    if (!dest || dialog.findChild<QLineEdit*>("txtRowSource")->text() != "/in") return int(QDialog::Rejected);
    dest->setText("/out");
    return int(QDialog::Accepted);
  };
  In<QToolButton>(d, "cmdFolders0")->click();
  QVERIFY(In<QToolButton>(d, "cmdFolders0")->toolTip().contains("Destination: /out"));
  Type(In<QLineEdit>(d, "txtTime7"), "23:15");
  In<QComboBox>(d, "cboDays7")->setCurrentIndex(10);
  // Only the number of "15 min" is stored as the interval.
  Type(In<QLineEdit>(d, "txtInterval7"), "15 min");
  In<QPushButton>(d, "cmdOk")->click();
  QCOMPARE(b.Stored("Use7", "Schedule"), std::string("1"));
  QCOMPARE(b.Stored("Time7", "Schedule"), std::string("23:15"));
  QCOMPARE(b.Stored("Days7", "Schedule"), std::string("10"));
  QCOMPARE(b.Stored("Interval7", "Schedule"), std::string("15"));
  // The row's source is kept as it was and the destination edited behind its button is stored
  // along with the row.
  QCOMPARE(b.Stored("Source0", "Schedule"), std::string("/in"));
  QCOMPARE(b.Stored("Dest0", "Schedule"), std::string("/out"));
  // After Ok the caller's ScheduleSettings hold the saved rows, just as after Cancel they held the
  // file's.
  QCOMPARE(schedule.Rows[7].Time, std::string("23:15"));
}

void DialogsTest::aJobAsksForTheDatabaseAndTheCsvRulesThroughTheWindow() {
  // ErrorStops=1 is set in the INI for this run.
  WindowBench b(std::string("ErrorStops=1\r\n"));
  MakeLibrary(b.dir / "lib");
  fs::create_directories(b.dir / "out");
  MainWindow& w = b.Open();
  // Types a path into a box and commits it with Return, the way the window's folders are set.
  const auto type = [&](const char* box, const fs::path& p) {
    auto* e = b.Find<QLineEdit>(box);
    Type(e, QString::fromStdString(p.string()));
    QTest::keyClick(e, Qt::Key_Return);
  };
  type("txtSource", b.dir / "lib");
  type("txtDest", b.dir / "out");
  auto* from = b.Find<QComboBox>("cboFrom");
  // The job runs on its own thread; the spy records JobEnded so each run can be awaited.
  QSignalSpy ended(&w, &MainWindow::JobEnded);

  // From ENCO: the database dialog opens on the window; the path typed there reaches the job,
  // which refuses a file that does not exist.
  from->setCurrentIndex(from->findText("ENCO"));
  b.prompts.onModal = [&](QDialog& d) {
    Type(In<QLineEdit>(d, "txtDBF"), QString::fromStdString((b.dir / "missing.dbf").string()));
    return int(QDialog::Accepted);
  };
  b.Find<QPushButton>("cmdProcess")->click();
  // QSignalSpy::wait runs an event loop for up to 30 s, so the window can serve the dialogs the
  // job asks for while the test waits.
  QVERIFY(ended.wait(30000));
  QCOMPARE(b.prompts.modals, QStringList{"frmDatabase"});
  QCOMPARE(b.prompts.messages.back().text, QString("Please try again. Database not found."));
  QCOMPARE(b.Find<QLineEdit>("txtDBase")->text(), QString::fromStdString((b.dir / "missing.dbf").string()));
  // A database path that does not exist ends the job with exit status 2 after the "Database not
  // found." message, yet the typed path stays in the box.
  QCOMPARE(w.ExitStatus(), 2);

  // From a CSV file: the field rules first, and what is saved there is the window's from then on.
  from->setCurrentIndex(from->findText("Use CSV file to populate Meta-Data"));
  b.prompts.onModal = [&](QDialog& d) {
    In<QPushButton>(d, "cmdNotEmpty")->click();
    In<QPushButton>(d, "cmdOk")->click();
    // Returns the dialog's own result, so the job sees it as accepted only because Ok was pressed.
    return d.result();
  };
  b.Find<QPushButton>("cmdProcess")->click();
  QVERIFY(ended.wait(30000));
  QCOMPARE(b.prompts.modals.last(), QString("frmCSV"));
  QCOMPARE(b.Stored("Flag4", "CSV"), std::string("3"));
  // The saved rule reaches the store and also the window's job options, so later jobs use it
  // without reloading.
  QCOMPARE(w.Options().Job.CsvFieldRules[4], int16_t{3});
}

}  // namespace airfoldex::gui::test

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(airfoldex::gui::test::DialogsTest)
#include "dialogs_test.moc"
