#include "engine/results_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/job.h"
#include "sidecars/csv_metadata.h"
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

struct Harness {
  JobSettings settings;
  Session session;
  FakeUi ui;
  MemorySettings store;
  FixedClock clock;
  JobContext ctx{settings, session, ui, store, clock};

  Harness() {
    session.BeginFile();
    session.File.FileName = "abc.wav";
    session.File.SourcePath = "/src/abc.wav";
    session.File.DestinationPath = "/dst/abc.wav";
    // 44.1 kHz 16-bit stereo: one second is 44100 frames.
    session.Format = WaveFormat{1, 2, 44100, 176400, 4, 16};
  }
  void SetTimer(int slot, std::string_view id, int32_t frames) {
    SetFixedTextNulPadded(session.Cart.PostTimers[slot].Id, id);
    session.Cart.PostTimers[slot].Value = frames;
  }
};

TEST(ResultsLog, AppendWritesCleanTextWithCrLf) {
  TempDir dir;
  FakeUi ui;
  const auto log = dir / "log.txt";
  AppendLogLine(log, std::string("  one\0two  ", 11), ui);
  AppendLogLine(log, "", ui);
  EXPECT_EQ(ReadFileBytes(log), "onetwo\r\n\r\n");
  EXPECT_TRUE(ui.messages.empty());
}

TEST(ResultsLog, UnwritableLogShowsTheWriteProblemAndReturns) {
  TempDir dir;
  FakeUi ui;
  AppendLogLine(dir / "missing-folder" / "log.txt", "line", ui);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "Airfoldex-Write Log Problem");
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(ui.messages[0].text.rfind("Error:75 ", 0), 0u) << ui.messages[0].text;
}

TEST(ResultsLog, GeneralDateText) {
  EXPECT_EQ(GeneralDateText({2026, 12, 11, 15, 4, 5}), "12/11/2026 3:04:05 PM");
  EXPECT_EQ(GeneralDateText({2026, 1, 2, 0, 30, 0}), "1/2/2026 12:30:00 AM");
  EXPECT_EQ(GeneralDateText({2026, 1, 2, 12, 0, 9}), "1/2/2026 12:00:09 PM");
  EXPECT_EQ(GeneralDateText({2026, 1, 2, 0, 0, 0}), "1/2/2026");
}

TEST(ResultsLog, SuccessLineFormatsTimesAndCleansFields) {
  Harness h;
  h.settings.FromCode = code::kCartChunk;
  h.settings.ToCode = code::kCartChunk;
  h.session.Flags.CartFound = true;
  SetFixedTextNulPadded(h.session.Cart.Title, "Caf\xE9, Live");
  SetFixedText(h.session.Cart.Artist, "The Band, Inc");
  SetFixedTextNulPadded(h.session.Cart.CutID, "C,100");
  SetFixedTextNulPadded(h.session.Cart.UserDef, "0:07/3:02/C");
  h.SetTimer(0, "INT ", 7 * 44100);
  h.SetTimer(1, "SEGs", 182 * 44100);
  h.SetTimer(2, "AUDe", 190 * 44100 + 22050);  // 190.5 s rounds to 190 (ties to even)

  ComputeLogValues(h.ctx);
  EXPECT_EQ(h.session.Log.LogIntro, "7");
  EXPECT_EQ(h.session.Log.LogSegue, "182");
  EXPECT_EQ(h.session.Log.LogLength, "190.5");
  EXPECT_EQ(h.session.Log.LogEnding, "C");
  EXPECT_EQ(BuildOutcomeLine(h.ctx, true),
            "SUCCESS,abc.wav,abc.wav,C100,Caf\xC3\xA9 Live,The Band Inc,0:07/3:02/C,:07,3:02,3:10,C,"
            "12/11/2026 3:04:05 PM,");
}

// One file is one line with thirteen columns, whatever its texts, its name and its warnings hold.
TEST(ResultsLog, RegressionOneFileIsOneLineOfThirteenColumns) {
  Harness h;
  h.settings.FromCode = code::kBsiSimian;  // raw times, as a LIST/INFO reader left them
  h.session.Flags.CartFound = true;
  SetFixedTextNulPadded(h.session.Cart.Title, "Two\r\nLines");
  SetFixedTextNulPadded(h.session.Cart.Artist, "Tab\tand\x01junk");
  SetFixedTextNulPadded(h.session.Cart.CutID, "C,1");
  SetFixedTextNulPadded(h.session.Cart.UserDef, ":05/3:00/C,x");
  h.session.Log = {"7\n", "1,5", "190", "C"};
  h.session.File.FileName = "Song, \"live\"\xFF.wav";
  h.session.File.SourcePath = "/src/Song, \"live\"\xFF.wav";
  h.session.File.DestinationPath = "/dst/Song, \"live\"\xFF.wav";
  const std::string line = BuildOutcomeLine(h.ctx, true);
  EXPECT_EQ(line,
            "SUCCESS,\"Song, \"\"live\"\"\xC3\xBF.wav\",\"Song, \"\"live\"\"\xC3\xBF.wav\",C1,Two  Lines,"
            "Tab and junk,:05/3:00/Cx,7 ,15,190,C,12/11/2026 3:04:05 PM,");
  // The warnings are one field: quoted where they hold a comma or a quote, one line whatever
  // else they hold; a failure's reason comes first.
  h.session.FileDiagnostics.push_back(
      {"chunk-clamped", "cart", 12, "claims 2147483647 bytes, \"only\"\n100"});
  h.session.FileDiagnostics.push_back({"list-id-case", "", 0, "not a warning"});
  h.session.File.FailureReason = "Can't identify WAV file.";
  const std::string failed = BuildOutcomeLine(h.ctx, false);
  EXPECT_EQ(failed.substr(failed.find("PM,") + 3),
            "\"Can't identify WAV file.; cart chunk: claims 2147483647 bytes, \"\"only\"\" 100\"");
  // A text that holds a quote stays one field for a CSV reader.
  SetFixedTextNulPadded(h.session.Cart.Artist, "\"Weird Al\" Yankovic");
  const auto fields = SplitCsvLine(BuildOutcomeLine(h.ctx, false));
  ASSERT_EQ(fields.size(), 13u);
  EXPECT_EQ(fields[5], "\"Weird Al\" Yankovic");
  EXPECT_EQ(fields[12], "Can't identify WAV file.; cart chunk: claims 2147483647 bytes, \"only\" 100");
}

TEST(ResultsLog, RawTimesForSystemsThatLogThemAsRead) {
  Harness h;
  h.settings.FromCode = code::kBsiSimian;
  h.session.Log = {"7.5", "182", "190.25", "F"};
  EXPECT_EQ(BuildOutcomeLine(h.ctx, true),
            "SUCCESS,abc.wav,abc.wav,abc,,,,7.5,182,190.25,F,12/11/2026 3:04:05 PM,");
  // A failure always formats.
  EXPECT_EQ(
      BuildOutcomeLine(h.ctx, false),
      "FAILED,abc.wav,abc.wav,abc,,,,:08,3:02,3:10,F,12/11/2026 3:04:05 PM,the conversion did not finish");
}

TEST(ResultsLog, EndingAndUserDefRules) {
  Harness h;
  h.settings.FromCode = code::kCartChunk;
  h.session.Flags.CartFound = true;
  // Two characters before the timing notation are dropped from the log; the record keeps them.
  SetFixedTextNulPadded(h.session.Cart.UserDef, "xx:05/3:00/F");
  ComputeLogValues(h.ctx);
  EXPECT_EQ(CleanText(h.session.Cart.UserDef), "xx:05/3:00/F");
  EXPECT_EQ(h.session.Log.LogEnding, "F");
  EXPECT_NE(BuildOutcomeLine(h.ctx, true).find(",abc,,,:05/3:00/F,"), std::string::npos);
  // No timers: the length falls back to the length of the audio.
  h.session.Layout.AudioBytes = 185u * 176400u;
  EXPECT_EQ(h.session.Log.LogLength, "0");
  ComputeLogValues(h.ctx);
  EXPECT_EQ(h.session.Log.LogLength, "185");

  // A Storq/Air Force WAV/PCM source reads its ending the other way round.
  Harness air;
  air.settings.FromCode = code::kWavPcm;
  air.session.Flags.AirForceFound = true;
  ComputeLogValues(air.ctx);
  EXPECT_EQ(air.session.Log.LogEnding, "C");
}

TEST(ResultsLog, LogFailuresOnlyKeepsTheFailures) {
  Harness h;
  h.settings.LogFailuresOnly = true;
  EXPECT_EQ(BuildOutcomeLine(h.ctx, true), "");
  EXPECT_EQ(BuildOutcomeLine(h.ctx, false).rfind("FAILED,abc.wav,abc.wav,abc,", 0), 0u);
}

TEST(ResultsLog, TheLineLeavesTheRecordAndTheDestinationAsTheyWere) {
  Harness h;
  h.settings.FromCode = code::kMp3;
  h.session.File.DestinationPath = "/dst/abc.mp3";
  const CartRecord before = h.session.Cart;
  // A record without a cut number logs the source name without its extension.
  EXPECT_EQ(BuildOutcomeLine(h.ctx, true).rfind("SUCCESS,abc.wav,abc.wav,abc,", 0), 0u);
  EXPECT_EQ(h.session.Cart, before);
  EXPECT_EQ(h.session.File.DestinationPath, "/dst/abc.mp3");
}

TEST(ResultsLog, Mp3DestinationIsLoggedAsWav) {
  Harness h;
  h.settings.FromCode = code::kMp3;
  h.session.File.FileName = "song.mp3";
  h.session.File.SourcePath = "/src/song.mp3";
  h.session.File.DestinationPath = "/dst/song.mp3";
  EXPECT_EQ(BuildOutcomeLine(h.ctx, true).substr(0, 26), "SUCCESS,song.wav,song.mp3,");
}

// Links planted in the source folder never take a FAILED copy elsewhere: a link in the place of the
// copy is replaced by the copy, and a FAILED that is a link (or a file) gets nothing.
TEST(ResultsLog, FailedCopiesNeverGoThroughALink) {
  TempDir dir;
  fs::create_directories(dir / "in" / "FAILED");
  fs::create_directories(dir / "elsewhere");
  test::WriteFileBytes(dir / "in" / "x.wav", "failed source");
  test::WriteFileBytes(dir / "elsewhere" / "precious.txt", "keep me");
  std::error_code ec;
  fs::create_symlink(dir / "elsewhere" / "precious.txt", dir / "in" / "FAILED" / "x.wav", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  EXPECT_EQ(CopyToFailedFolder(dir / "in", "x.wav"), "");
  EXPECT_EQ(ReadFileBytes(dir / "elsewhere" / "precious.txt"), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir / "in" / "FAILED" / "x.wav"));
  EXPECT_EQ(ReadFileBytes(dir / "in" / "FAILED" / "x.wav"), "failed source");

  fs::remove_all(dir / "in" / "FAILED");
  fs::create_directory_symlink(dir / "elsewhere", dir / "in" / "FAILED");
  EXPECT_NE(CopyToFailedFolder(dir / "in", "x.wav").find("not a folder"), std::string::npos);
  EXPECT_EQ(test::FolderNames(dir / "elsewhere"), std::vector<std::string>{"precious.txt"});

  fs::remove(dir / "in" / "FAILED");
  test::WriteFileBytes(dir / "in" / "FAILED", "a file");
  EXPECT_NE(CopyToFailedFolder(dir / "in", "x.wav"), "");
  EXPECT_EQ(ReadFileBytes(dir / "in" / "FAILED"), "a file");
}

TEST(ResultsLog, FailedFolderHoldsCopiesAndGoesWhenEmpty) {
  TempDir dir;
  test::WriteFileBytes(dir / "abc.wav", "not audio");
  EXPECT_EQ(CopyToFailedFolder(dir.path(), "abc.wav"), "");
  EXPECT_EQ(CopyToFailedFolder(dir.path(), "abc.wav"), "");  // replaces the earlier copy
  EXPECT_EQ(ReadFileBytes(dir / "FAILED" / "abc.wav"), "not audio");
  EXPECT_TRUE(fs::exists(dir / "abc.wav"));
  EXPECT_NE(CopyToFailedFolder(dir.path(), "missing.wav"), "");

  RemoveEmptyFailedFolder(dir.path());
  EXPECT_TRUE(fs::exists(dir / "FAILED"));  // not empty
  fs::remove(dir / "FAILED" / "abc.wav");
  RemoveEmptyFailedFolder(dir.path());
  EXPECT_FALSE(fs::exists(dir / "FAILED"));
}

TEST(ResultsLog, ProcessErrorReportNamesTheStepUnlessErrorStopsOff) {
  Harness h;
  EXPECT_FALSE(h.ctx.Guard(7, [] { throw OverflowError(); }));
  EXPECT_TRUE(h.ctx.Guard(8, [] {}));
  ASSERT_EQ(h.ui.messages.size(), 1u);
  EXPECT_EQ(h.ui.messages[0].title, "Airfoldex-Process Error");
  EXPECT_EQ(h.ui.messages[0].text, "Error Line:7 Err#6 Overflow");

  h.settings.ErrorStopsOff = true;
  EXPECT_FALSE(h.ctx.Guard(9, [] { throw std::runtime_error("boom"); }));
  EXPECT_EQ(h.ui.messages.size(), 1u);
}

}  // namespace
}  // namespace airfoldex

namespace airfoldex {
namespace {

// A flush the system failed comes first in the summary's second line, with its reason, whatever
// else the line says.
TEST(ResultsLog, TheSummarySaysFirstWhenTheWrittenFilesDidNotReachTheDisk) {
  JobSettings settings;
  JobOutcome outcome;
  outcome.Warned = 2;
  EXPECT_EQ(SummaryDetails(outcome, settings), "2 of the passed files with warnings");
  outcome.FlushFailed = "Input/output error";
  EXPECT_EQ(SummaryDetails(outcome, settings),
            "the system reported a failed write on the destination's disk (Input/output error): check the "
            "written files before they are used; 2 of the passed files with warnings");
}

}  // namespace
}  // namespace airfoldex
