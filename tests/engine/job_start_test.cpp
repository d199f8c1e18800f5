/*
 * These tests check JobStarter::OnConvertClick, the Convert button's handler. Each refusal shows
 * one message and writes nothing. An accepted click stores the selections, locks the form, runs
 * the job and restores the caption. A click during a run is the abort, and an unattended run exits
 * after its job. StartHarness gives every case a temporary source folder holding one PCM WAV, an
 * empty destination and a log path, with the starter wired to a fake UI, in-memory settings and a
 * fixed clock.
 */
#include "engine/job_start.h"

#include <gtest/gtest.h>

#include "model/paths.h"
#include "support/fake_ui.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::FakeUi;
using test::FixedClock;
using test::MemorySettings;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// starter is declared after every member it is built from, so by member declaration order those
// members are all constructed before it.
struct StartHarness {
  TempDir dir;
  JobSettings settings;
  Session session;
  FakeUi ui;
  MemorySettings store;
  FixedClock clock;
  JobStarter starter{settings, session, ui, store, clock};

  StartHarness() {
    fs::create_directory(dir / "src");
    fs::create_directory(dir / "dst");
    settings.SourceFolder = (dir / "src").string();
    settings.DestinationFolder = (dir / "dst").string();
    settings.LogPath = (dir / "log.txt").string();
    WriteFileBytes(dir / "src" / "a.wav", test::MakePcmWav("abcd"));
  }
  // A format name that FindEntry does not find is passed as index -1, which is how the "none"
  // cases reach the starter with no selection.
  StartResult Click(std::string_view from, std::string_view to) {
    return starter.OnConvertClick(FindEntry(FormatList::From, from).value_or(-1),
                                  FindEntry(FormatList::To, to).value_or(-1));
  }
  // operator[] inserts an empty string for a key that was never stored, so an absent setting reads
  // as "".
  std::string Stored(std::string_view key) { return store.values[{"Settings", std::string(key)}]; }
};

// Table-driven: each case changes the fresh harness, clicks, and expects exactly one message whose
// text is also the result's Refusal.
TEST(JobStart, EachRefusalShowsItsMessageAndStartsNothing) {
  struct Case {
    std::string_view name;
    std::function<void(StartHarness&)> arrange;
    std::string_view from, to;
    std::string_view title, text;
    MessageButtons buttons;
    // True when the refusal comes after the request's empty line "\r\n" was logged; log-path
    // refusals come before any log write, so no log file exists.
    bool emptyLogLine;
  };
  const Case cases[] = {
      {"log folder missing",
       [](StartHarness& h) { h.settings.LogPath = (h.dir / "nope" / "log.txt").string(); }, "CART", "WAV/PCM",
       "Log path incorrect", "Please enter a correct 'Results Log' path and filename.", MessageButtons::Ok,
       false},
      // No log at all, blanks only, a folder: refused alike, and nothing is created.
      {"log box empty", [](StartHarness& h) { h.settings.LogPath.clear(); }, "CART", "WAV/PCM",
       "Log path incorrect", "Please enter a correct 'Results Log' path and filename.", MessageButtons::Ok,
       false},
      {"log box blanks", [](StartHarness& h) { h.settings.LogPath = "   "; }, "CART", "WAV/PCM",
       "Log path incorrect", "Please enter a correct 'Results Log' path and filename.", MessageButtons::Ok,
       false},
      {"log path a folder", [](StartHarness& h) { h.settings.LogPath = (h.dir / "dst").string(); }, "CART",
       "WAV/PCM", "Log path incorrect", "Please enter a correct 'Results Log' path and filename.",
       MessageButtons::Ok, false},
      {"no FROM", [](StartHarness&) {}, "none", "WAV/PCM", "Missing FROM format.",
       "You must pick a FROM format.", MessageButtons::Ok, true},
      {"no TO", [](StartHarness&) {}, "CART", "none", "Missing TO format.", "You must pick a TO format.",
       MessageButtons::Ok, true},
      {"same text", [](StartHarness&) {}, "DJB", "DJB", "Matching TO/FROM formats",
       "You haved picked the same TO and FROM formats.", MessageButtons::OkCancel, true},
      {"ENCO database missing",
       [](StartHarness& h) { h.settings.EncoDatabasePath = (h.dir / "x.dbf").string(); }, "ENCO", "WAV/PCM",
       "Enco Database", "Please try again. Database not found.", MessageButtons::OkCancel, true},
      {"auto increment without template", [](StartHarness& h) { h.settings.AutoIncrement = true; }, "CART",
       "WAV/PCM", "Auto Increment",
       "Auto Increment must have a starting number.\rExample: MUS0001 or 000001.", MessageButtons::OkCancel,
       true},
      {"rename and auto increment",
       [](StartHarness& h) {
         h.settings.AutoIncrement = true;
         h.settings.CutNumberTemplate = "MUS0001";
         h.settings.RenameCutId = true;
       },
       "CART", "WAV/PCM", "Auto Increment",
       "Can't both RENAME and AUTO INCREMENT.\rPlease select one or the other.", MessageButtons::OkCancel,
       true},
      // The same folder written another way.
      {"same folder", [](StartHarness& h) { h.settings.DestinationFolder = h.settings.SourceFolder + "/./"; },
       "CART", "WAV/PCM", "Source/Destination Error",
       "Source Folder and Destination Folders can't be the same.\rPlease select two different folder.",
       MessageButtons::OkCancel, true},
      // FAILED copies and converted files would replace each other.
      {"destination is the FAILED folder",
       [](StartHarness& h) {
         fs::create_directory(h.dir / "src" / "FAILED");
         h.settings.DestinationFolder = (h.dir / "src" / "FAILED").string();
       },
       "CART", "WAV/PCM", "Source/Destination Error",
       "The Destination Folder is the Source Folder's FAILED folder, where failed files are copied.\r"
       "Please select two different folder.",
       MessageButtons::OkCancel, true},
      // The log never goes into a file the job reads.
      {"log is a source", [](StartHarness& h) { h.settings.LogPath = (h.dir / "src" / "a.wav").string(); },
       "CART", "WAV/PCM", "Log path incorrect",
       "The 'Results Log' a.wav would be written into a file the job reads in the source folder.\r"
       "Please enter a correct 'Results Log' path and filename.",
       MessageButtons::Ok, false},
  };
  // A new harness per case keeps one arrangement from leaking into the next.
  for (const auto& c : cases) {
    StartHarness h;
    c.arrange(h);
    const auto result = h.Click(c.from, c.to);
    EXPECT_FALSE(result.Started) << c.name;
    ASSERT_EQ(h.ui.messages.size(), 1u) << c.name;
    EXPECT_EQ(h.ui.messages[0].title, c.title) << c.name;
    EXPECT_EQ(h.ui.messages[0].text, c.text) << c.name;
    EXPECT_EQ(h.ui.messages[0].buttons, c.buttons) << c.name;
    EXPECT_EQ(result.Refusal, c.text) << c.name;
    EXPECT_FALSE(fs::exists(h.dir / "dst" / "a.wav")) << c.name;
    // The log is either absent or holds only the single empty line, never a file line.
    EXPECT_EQ(fs::exists(h.dir / "log.txt") && ReadFileBytes(h.dir / "log.txt") == "\r\n", c.emptyLogLine)
        << c.name;
    EXPECT_EQ(h.starter.Caption(), "&Convert") << c.name;
    // The "log box blanks" case must not create a file named by the blanks relative to the working
    // folder.
    EXPECT_FALSE(fs::exists("   ")) << c.name;  // no file named by the blanks in the working folder
    // The source WAV is byte-for-byte the one the harness wrote, so even the "log is a source"
    // case left it untouched.
    EXPECT_EQ(ReadFileBytes(h.dir / "src" / "a.wav"), test::MakePcmWav("abcd")) << c.name;
  }
}

// Choosing AudioVault11 also sets AudioVault11Mode and the AudioVault target code in the settings.
TEST(JobStart, StoresTheSelectionsAndRunsTheJobBetweenLockAndUnlock) {
  StartHarness h;
  const auto result = h.Click("CART", "AudioVault11");
  EXPECT_TRUE(result.Started);
  EXPECT_EQ(h.Stored("FormatFrom"), "6");
  EXPECT_EQ(h.Stored("FormatTo"), "12");
  EXPECT_TRUE(h.settings.AudioVault11Mode);
  EXPECT_EQ(h.settings.ToCode, code::kAudioVault);
  // The caption reads "&Abort" while the job runs and "&Convert" after it, and the form is locked
  // then unlocked, in that order.
  EXPECT_EQ(h.ui.captions, (std::vector<std::string>{"&Abort", "&Convert"}));
  EXPECT_EQ(h.ui.locks, (std::vector<bool>{true, false}));
  EXPECT_EQ(h.starter.Caption(), "&Convert");
  // The log holds the request's empty line, the file's line and the job's empty line.
  const std::string log = ReadFileBytes(h.dir / "log.txt");
  // The log starts with the request's empty line and ends with the job's.
  EXPECT_EQ(log.substr(0, 2), "\r\n");
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

// Folders are compared by what they are: two folders whose names differ in letter case only are
// two folders where the file system says so (and one where it ignores letter case, as Windows
// does), and a destination inside the source folder is fine.
TEST(JobStart, FoldersThatDifferOnlyInLetterCaseAreTwoFolders) {
  // "SRC" next to "src": where the file system ignores letter case, SRC/a.wav exists, so it is one
  // folder, the click is refused and nothing passes. "src/converted" is always a separate folder
  // and converts the one file.
  for (const char* dest : {"SRC", "src/converted"}) {
    StartHarness h;
    h.settings.DestinationFolder = (h.dir / dest).string();
    fs::create_directories(h.settings.DestinationFolder);
    const bool oneFolder = fs::exists(h.dir / dest / "a.wav");
    const auto result = h.Click("CART", "WAV/PCM");
    EXPECT_EQ(result.Started, !oneFolder) << dest << result.Refusal;
    EXPECT_EQ(result.Outcome.Passed, oneFolder ? 0 : 1) << dest;
  }
}

TEST(JobStart, SameTextAnsweredOkGoesOnAndFileOptionsSkipTheQuestion) {
  {
    StartHarness h;
    // The queued Ok answers the "Matching TO/FROM formats" question, so the same-format job goes
    // on.
    h.ui.answers = {MessageAnswer::Ok};
    EXPECT_TRUE(h.Click("WAV/PCM", "WAV/PCM").Started);
    EXPECT_TRUE(fs::exists(h.dir / "dst" / "a.wav"));
  }
  {
    StartHarness h;
    h.settings.GetDataFromFileName = true;
    // With GetDataFromFileName set, the same formats are not questioned, so the first message
    // shown is some later one.
    EXPECT_TRUE(h.Click("DJB", "DJB").Started);
    EXPECT_NE(h.ui.messages.front().title, "Matching TO/FROM formats");
  }
}

TEST(JobStart, AClickWhileAJobRunsIsTheAbort) {
  StartHarness h;
  for (const char* name : {"b.wav", "c.wav"}) WriteFileBytes(h.dir / "src" / name, test::MakePcmWav("abcd"));
  StartResult inner;
  // The UI yields during the job; once a.wav is in the destination, a second click is made from
  // inside the run. The AbortRequested guard makes that click happen only once.
  h.ui.onYield = [&](int) {
    if (!inner.AbortRequested && fs::exists(h.dir / "dst" / "a.wav")) inner = h.Click("CART", "WAV/PCM");
  };
  const auto outer = h.Click("CART", "WAV/PCM");
  EXPECT_TRUE(inner.AbortRequested);
  EXPECT_FALSE(inner.Started);
  // The outer job stops after the file in hand: a.wav passed, and c.wav was never written.
  EXPECT_EQ(outer.Outcome.end, JobOutcome::End::Aborted);
  EXPECT_EQ(outer.Outcome.Passed, 1);
  EXPECT_FALSE(fs::exists(h.dir / "dst" / "c.wav"));
}

TEST(JobStart, AnUnattendedRunExitsAfterItsJob) {
  StartHarness h;
  h.settings.Unattended = true;
  const auto result = h.Click("CART", "WAV/PCM");
  EXPECT_TRUE(result.Started);
  EXPECT_TRUE(result.ExitProgram);
  EXPECT_EQ(h.ui.exits, 1);
  // An unattended run signals program exit once and shows no summary box.
  EXPECT_TRUE(h.ui.messages.empty());  // no summary box
}

TEST(JobStart, LogFolderPart) {
  // Both '/' and '\\' separate folders, a drive prefix such as "C:" is kept as the folder part,
  // and a bare file name has an empty folder part.
  EXPECT_EQ(LogFolderPart("/var/log/air.txt"), "/var/log");
  EXPECT_EQ(LogFolderPart("C:\\Logs\\air.txt"), "C:\\Logs");
  EXPECT_EQ(LogFolderPart("C:air.txt"), "C:");
  EXPECT_EQ(LogFolderPart("air.txt"), "");
}

}  // namespace
}  // namespace airfoldex
