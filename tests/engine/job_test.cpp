#include "engine/job.h"

#include <gtest/gtest.h>

#include <map>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "engine/results_log.h"
#include "model/paths.h"
#include "support/job_bench.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::FakeUi;
using test::FixedClock;
using test::MemorySettings;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

using JobHarness = test::JobBench;

constexpr std::string_view kNow = "12/11/2026 3:04:05 PM";

TEST(Job, ConvertsGoodFilesAndFailsTheOthersWithoutStopping) {
  JobHarness h;
  const std::string audio = test::PatternAudio(4099);  // odd on purpose
  WriteFileBytes(h.src() / "b-good.wav", test::MakePcmWav(audio));
  WriteFileBytes(h.src() / "A-text.WAV", "this is not a RIFF file at all");
  WriteFileBytes(h.src() / "c-empty.wav", "");
  WriteFileBytes(h.src() / "notes.txt", "not listed");

  const auto outcome = h.job.RunJob();

  EXPECT_EQ(h.job.Listing(), (std::vector<std::string>{"A-text.WAV", "b-good.wav", "c-empty.wav"}));
  EXPECT_EQ(outcome.end, JobOutcome::End::Completed);
  EXPECT_EQ(outcome.Passed, 1);
  EXPECT_EQ(outcome.Failed, 2);
  EXPECT_EQ(outcome.Message, "Job Completed! Files Passed: 1 Failures: 2");

  // The audio arrives unchanged.
  const std::string written = ReadFileBytes(h.dst() / "b-good.wav");
  ASSERT_GE(written.size(), 44u + audio.size());
  EXPECT_EQ(written.substr(44, audio.size()), audio);
  EXPECT_FALSE(fs::exists(h.dst() / "A-text.WAV"));

  // A failed line says why; a clean success leaves the last field empty.
  EXPECT_EQ(h.LogText(), "FAILED,A-text.WAV,A-text.WAV,A-text,,,,:00,0:00,0:00,," + std::string(kNow) +
                             ",Can't identify WAV file. (the file does not start with a RIFF WAVE header)\r\n"
                             "SUCCESS,b-good.wav,b-good.wav,b-good,,,:00/0:01/C,:00,0:00,0:00,C," +
                             std::string(kNow) +
                             ",\r\n"
                             "FAILED,c-empty.wav,c-empty.wav,c-empty,,,,:00,0:00,0:00,," +
                             std::string(kNow) +
                             ",Can't identify WAV file. (the file is too short for a RIFF header)\r\n\r\n");

  EXPECT_EQ(ReadFileBytes(h.src() / "FAILED" / "A-text.WAV"), "this is not a RIFF file at all");
  EXPECT_TRUE(fs::exists(h.src() / "FAILED" / "c-empty.wav"));

  std::vector<std::string> expected = {"Can't identify WAV file.", "Can't identify WAV file.",
                                       "Job Completed! Files Passed: 1 Failures: 2"};
  EXPECT_EQ(h.ui.MessageTexts(), expected);
  EXPECT_EQ(h.ui.messages[0].title, "WARNING!");
  EXPECT_EQ(h.ui.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(h.ui.statuses.back(), "Conversion(s) completed. Passed: 1 Fail: 2");
  // Every file is done: both bars are full.
  EXPECT_EQ(h.ui.filePercent, 100);
  EXPECT_EQ(h.ui.overall, h.ui.overallMaximum);
  EXPECT_GT(h.ui.overall, 0);
}

TEST(Job, ErrorStopsOffSilencesPerFileBoxesButNotTheSummary) {
  JobHarness h;
  h.settings.ErrorStopsOff = true;
  WriteFileBytes(h.src() / "bad.wav", "garbage");
  h.job.RunJob();
  EXPECT_EQ(h.ui.MessageTexts(), std::vector<std::string>{"Job Completed! Files Passed: 0 Failures: 1"});
  EXPECT_NE(h.LogText().find("FAILED,bad.wav"), std::string::npos);
}

TEST(Job, NoFailuresLeavesNoFailedFolder) {
  JobHarness h;
  WriteFileBytes(h.src() / "one.wav", test::MakePcmWav(test::PatternAudio(400)));
  EXPECT_EQ(h.job.RunJob().Failed, 0);
  EXPECT_FALSE(fs::exists(h.src() / "FAILED"));
}

// A folder without files for the chosen system: the message says what it holds and which entry
// would take it.
TEST(Job, AFolderWithoutAudioForTheSystemSaysWhatItHolds) {
  struct Case {
    std::vector<const char*> files;
    bool subfolder;
    const char* said;
  };
  const Case cases[] = {
      {{"a.mp3", "b.MP3", "notes.txt"},
       true,
       "The folder holds 2 .mp3 files: \"MP3\" takes them, and 1 subfolder (\"Include Subfolders\" takes "
       "their files)."},
      {{"x.daf", "y.mts"},
       false,
       "The folder holds 1 .daf file: \"Maestro\" takes it; 1 .mts file: \"Use CSV file to populate "
       "Meta-Data\" takes it."},
      {{"readme.txt", "cover.jpg"},
       false,
       "The folder holds 2 files, none of them audio that a system of this program reads."},
  };
  for (const auto& c : cases) {
    JobHarness h;  // a CART job
    for (const char* name : c.files) WriteFileBytes(h.src() / name, "x");
    if (c.subfolder) fs::create_directory(h.src() / "more");
    h.job.RunJob();
    ASSERT_FALSE(h.ui.messages.empty());
    EXPECT_EQ(h.ui.messages.front().text,
              std::string("No audio files were found in the SOURCE folder.\r\n") + c.said);
  }
}

TEST(Job, EndsEarlyWithTheZeroSummary) {
  {
    JobHarness h;  // empty source folder
    const auto outcome = h.job.RunJob();
    EXPECT_EQ(
        h.ui.MessageTexts(),
        (std::vector<std::string>{"No audio files were found in the SOURCE folder.\r\nThe folder is empty.",
                                  "Job Completed! Files Passed: 0 Failures: 0"}));
    EXPECT_EQ(outcome.end, JobOutcome::End::Completed);
    EXPECT_FALSE(outcome.Declined);
    EXPECT_EQ(h.LogText(), "\r\n");
  }
  {
    JobHarness h;  // the destination is missing and the answer is No
    WriteFileBytes(h.src() / "one.wav", test::MakePcmWav("abcd"));
    fs::remove(h.dst());
    const auto outcome = h.job.RunJob();
    ASSERT_EQ(h.ui.messages.size(), 2u);
    EXPECT_EQ(h.ui.messages[0].text, "Destination folder does not exist.\r\nDo you want me to create it?");
    EXPECT_EQ(h.ui.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(h.ui.messages[1].text, "Job Completed! Files Passed: 0 Failures: 0");
    EXPECT_FALSE(fs::exists(h.dst()));
    EXPECT_TRUE(outcome.Declined);
  }
}

TEST(Job, CreatesTheDestinationWhenTheAnswerIsYes) {
  JobHarness h;
  WriteFileBytes(h.src() / "one.wav", test::MakePcmWav("abcd"));
  fs::remove(h.dst());
  h.ui.answers = {MessageAnswer::Yes};
  EXPECT_EQ(h.job.RunJob().Passed, 1);
  EXPECT_TRUE(fs::exists(h.dst() / "one.wav"));
}

TEST(Job, AnEmptyFormIsRefusedAndNothingElseHappens) {
  JobHarness h;
  h.settings.SourceFolder = "   ";
  const auto outcome = h.job.RunJob();
  EXPECT_EQ(outcome.end, JobOutcome::End::NotStarted);
  EXPECT_EQ(h.ui.MessageTexts(), std::vector<std::string>{"Please fill out the form."});
  EXPECT_FALSE(fs::exists(h.log()));
}

TEST(Job, AbortStopsAfterTheCurrentFileWithTheCountsSoFar) {
  JobHarness h;
  for (const char* name : {"1.wav", "2.wav", "3.wav", "4.wav"}) {
    WriteFileBytes(h.src() / name, test::MakePcmWav("abcd"));
  }
  // The yield at the end of the second file carries the Abort click.
  h.ui.onYield = [&](int) {
    if (fs::exists(h.dst() / "2.wav")) h.job.RequestAbort();
  };
  const auto outcome = h.job.RunJob();
  EXPECT_EQ(outcome.end, JobOutcome::End::Aborted);
  EXPECT_EQ(outcome.Passed, 2);
  EXPECT_FALSE(fs::exists(h.dst() / "3.wav"));
  ASSERT_FALSE(h.ui.messages.empty());
  EXPECT_EQ(h.ui.messages.back().text, "Job Aborted! Files Passed: 2 Failures: 0");
  EXPECT_EQ(h.ui.messages.back().icon, MessageIcon::Exclamation);
  // The status and the overall bar say where the job stopped.
  EXPECT_EQ(h.ui.statuses.back(), "Job aborted after 2 of 4 files. Passed: 2 Fail: 0");
  EXPECT_EQ(h.ui.overall, 2);
  EXPECT_EQ(h.ui.overallMaximum, 4);
}

// Abort with MP3s decoding ahead: the job stops after the file in hand, and what the workers had
// decoded or begun for the files after it is gone from the destination.
TEST(Job, AbortLeavesNothingOfTheDecodingAhead) {
  JobHarness h("MP3", "CART Chunk");
  h.settings.WorkersAhead = 3;
  for (int i = 0; i < 8; ++i) {
    fs::copy_file(test::CorpusDir() / "mutagen" / "silence-44-s.mp3", h.src() / (std::to_string(i) + ".mp3"));
  }
  h.ui.onYield = [&](int) {
    if (fs::exists(h.dst() / "0.wav")) h.job.RequestAbort();
  };
  const auto outcome = h.job.RunJob();
  EXPECT_EQ(outcome.end, JobOutcome::End::Aborted);
  EXPECT_EQ(outcome.Passed, 1);
  EXPECT_EQ(test::FolderNames(h.dst()), std::vector<std::string>{"0.wav"});
  // The next job decodes ahead again, and finds every file.
  h.ui.onYield = nullptr;
  fs::remove(h.dst() / "0.wav");
  EXPECT_EQ(h.job.RunJob().Passed, 8);
  EXPECT_EQ(test::FolderNames(h.dst()).size(), 8u);
}

// The job opens WAV sources a few files ahead, while the system reads them. A source replaced
// under its name, or rewritten, after that is converted as it is when the job comes to it; the
// outcomes are those of a job that opens each file when it comes to it (--jobs 1).
TEST(Job, ASourceChangedAfterItWasOpenedAheadIsConvertedAsItIsNow) {
  const auto audio = [](char fill, std::size_t n) { return std::string(n, fill); };
  std::map<int, std::string> results;
  for (const int workers : {1, 2}) {
    SCOPED_TRACE(workers);
    JobHarness h;
    h.settings.WorkersAhead = workers;
    for (int i = 0; i < 12; ++i) {
      WriteFileBytes(h.src() / (std::to_string(10 + i) + ".wav"), test::MakePcmWav(audio('a', 4000)));
    }
    bool changed = false;
    h.ui.onYield = [&](int) {
      if (changed || !fs::exists(h.dst() / "10.wav")) return;
      changed = true;
      // Replaced under its name (as an editor saves), rewritten in place, removed.
      WriteFileBytes(h.src() / "new.tmp", test::MakePcmWav(audio('b', 4000)));
      fs::rename(h.src() / "new.tmp", h.src() / "12.wav");
      WriteFileBytes(h.src() / "13.wav", test::MakePcmWav(audio('c', 6000)));
      fs::remove(h.src() / "14.wav");
    };
    const auto outcome = h.job.RunJob();
    EXPECT_TRUE(changed);
    EXPECT_EQ(outcome.Passed, 11);
    EXPECT_EQ(outcome.Failed, 1);
    const auto dataOf = [&](const char* name) {
      const std::string bytes = ReadFileBytes(h.dst() / name);
      return bytes.substr(bytes.find("data") + 8);
    };
    EXPECT_EQ(dataOf("12.wav"), audio('b', 4000));
    EXPECT_EQ(dataOf("13.wav"), audio('c', 6000));
    EXPECT_EQ(dataOf("15.wav"), audio('a', 4000));
    results[workers] = h.LogText();
  }
  // The log lines (their times aside: the clock is fixed) are the same either way.
  EXPECT_EQ(results[1], results[2]);
}

TEST(Job, ScheduledAndUnattendedRunsShowNoSummary) {
  {
    JobHarness h;
    h.ui.timerEnabled = false;  // the scheduler stopped its timer for this run
    WriteFileBytes(h.src() / "one.wav", test::MakePcmWav("abcd"));
    h.job.RunJob();
    EXPECT_TRUE(h.ui.messages.empty());
    EXPECT_EQ(h.ui.timerStarts, 1);
  }
  {
    JobHarness h;
    h.settings.Unattended = true;
    WriteFileBytes(h.src() / "one.wav", test::MakePcmWav("abcd"));
    EXPECT_EQ(h.job.RunJob().Passed, 1);
    EXPECT_TRUE(h.ui.messages.empty());
  }
}

// A flush of the destination that the system failed is said with the summary (a warning sign on
// the box, the status line of a scheduled run) and in the log; the next job of the same window
// starts clean; a preview flushes nothing, nor does a job where nothing passed.
TEST(Job, AFailedFlushOfTheWrittenFilesIsSaidWithTheSummary) {
  JobHarness h;
  int flushes = 0;
  std::string failure = "Input/output error";
  h.job.FlushWith([&] {
    ++flushes;
    return failure;
  });
  WriteFileBytes(h.src() / "one.wav", test::MakePcmWav("abcd"));
  WriteFileBytes(h.src() / "two.wav", test::MakePcmWav("efgh"));

  JobOutcome outcome = h.job.RunJob();
  EXPECT_EQ(outcome.Passed, 2);
  EXPECT_EQ(outcome.FlushFailed, "Input/output error");
  EXPECT_EQ(outcome.Details,
            "the system reported a failed write on the destination's disk (Input/output error): check the "
            "written files before they are used");
  ASSERT_FALSE(h.ui.messages.empty());
  EXPECT_EQ(h.ui.messages.back().text, outcome.Message + "\r\n" + outcome.Details);
  EXPECT_EQ(h.ui.messages.back().icon, MessageIcon::Exclamation);
  // The log says it too, after the lines of the files that it had called a success.
  const std::string warning =
      "WARNING,the system reported a failed write on the destination's disk "
      "(Input/output error): check the written files before they are used," +
      GeneralDateText(h.clock.now) + "\r\n\r\n";
  std::string log = h.LogText();
  ASSERT_GE(log.size(), warning.size());
  EXPECT_EQ(log.substr(log.size() - warning.size()), warning);
  EXPECT_EQ(log.find("SUCCESS,two.wav"), log.rfind("SUCCESS,", log.size() - warning.size()));

  failure.clear();
  outcome = h.job.RunJob();
  EXPECT_EQ(h.LogText().find("WARNING,", log.size()), std::string::npos);
  EXPECT_EQ(outcome.FlushFailed, "");
  EXPECT_EQ(outcome.Details, "");
  EXPECT_EQ(h.ui.messages.back().icon, MessageIcon::None);

  failure = "No space left on device";
  h.ui.timerEnabled = false;  // a scheduled run
  outcome = h.job.RunJob();
  EXPECT_EQ(h.ui.statuses.back(), outcome.Message + ": " + outcome.Details);

  const int before = flushes;
  h.ui.timerEnabled = true;
  h.settings.DryRun = true;
  EXPECT_EQ(h.job.RunJob().FlushFailed, "");
  h.settings.DryRun = false;
  fs::remove(h.src() / "one.wav");
  fs::remove(h.src() / "two.wav");
  WriteFileBytes(h.src() / "bad.wav", "not a RIFF file");
  outcome = h.job.RunJob();
  EXPECT_EQ(outcome.Passed, 0);
  EXPECT_EQ(outcome.FlushFailed, "");
  EXPECT_EQ(flushes, before);
}

TEST(Job, LogFailuresOnlyLogsTheFailuresAndTheJobEndLine) {
  JobHarness h;
  h.settings.LogFailuresOnly = true;
  WriteFileBytes(h.src() / "one.wav", test::MakePcmWav("abcd"));
  WriteFileBytes(h.src() / "two.wav", "not a wav");
  h.job.RunJob();
  const std::string log = h.LogText();
  EXPECT_EQ(log.rfind("FAILED,two.wav,two.wav,two,", 0), 0u) << log;
  EXPECT_EQ(log.find("SUCCESS"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 4), "\r\n\r\n");
}

// A destination that cannot be written is not the sources' fault: the job stops at the first
// file with the system's reason, and no source is copied into FAILED.
TEST(Job, RegressionADestinationThatCannotBeWrittenStopsTheJob) {
  JobHarness h;
  for (const char* name : {"a.wav", "b.wav", "c.wav"})
    WriteFileBytes(h.src() / name, test::MakePcmWav("abcd"));
  fs::remove(h.dst());
  WriteFileBytes(h.dst(), "a file where the destination folder should be");
  h.ui.answers = {MessageAnswer::Yes};  // create it: that fails, and so does every write
  const JobOutcome outcome = h.job.RunJob();
  EXPECT_EQ(outcome.end, JobOutcome::End::Aborted);
  EXPECT_EQ(outcome.Failed, 1);
  EXPECT_EQ(outcome.Passed, 0);
  EXPECT_NE(outcome.Stopped.find("cannot create a file in " + h.dst().string() + ": "), std::string::npos)
      << outcome.Stopped;
  EXPECT_FALSE(fs::exists(h.src() / "FAILED"));
  for (const auto& m : h.ui.MessageTexts())
    EXPECT_EQ(m.find("Likely Error in Source file"), std::string::npos) << m;
  const std::string log = h.LogText();
  EXPECT_NE(log.find("FAILED,a.wav"), std::string::npos) << log;
  EXPECT_EQ(log.find("b.wav"), std::string::npos) << log;
}

// Entries of the source folder that look like audio but are no files each get a FAILED line that
// says what they are; nothing waits on a named pipe, and nothing is copied into FAILED.
TEST(Job, RegressionEntriesThatAreNoFilesAreLoggedWithWhatTheyAre) {
#ifdef _WIN32
  GTEST_SKIP() << "named pipes and symbolic links in a folder are POSIX kinds of entry";
#else
  JobHarness h;
  WriteFileBytes(h.src() / "a-good.wav", test::MakePcmWav("abcd"));
  fs::create_directory(h.src() / "b-folder.wav");
  fs::create_symlink(h.src() / "nowhere", h.src() / "c-dangling.wav");
  fs::create_symlink(h.src() / "d-loop.wav", h.src() / "d-loop.wav");
  ASSERT_EQ(mkfifo((h.src() / "e-pipe.wav").c_str(), 0600), 0);
  const JobOutcome outcome = h.job.RunJob();
  EXPECT_EQ(outcome.Passed, 1);
  EXPECT_EQ(outcome.Failed, 4);
  const std::string log = h.LogText();
  for (const char* name : {"b-folder.wav", "c-dangling.wav", "d-loop.wav", "e-pipe.wav"}) {
    EXPECT_NE(log.find(std::string("FAILED,") + name + "," + name), std::string::npos) << name << "\n" << log;
  }
  std::vector<std::string> reasons;
  for (const auto& r : h.ui.reports) reasons.push_back(r.reason);
  EXPECT_EQ(reasons, (std::vector<std::string>{"", "not a regular file but a folder",
                                               "not a regular file but a link that leads nowhere",
                                               "not a regular file but a link that leads round in a loop",
                                               "not a regular file but a named pipe"}));
  EXPECT_FALSE(fs::exists(h.src() / "FAILED"));
#endif
}

TEST(Job, ListsTheFilesOfTheSourceSystemInNameOrder) {
  struct Case {
    std::string_view from;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"MP3", {"a.MP3", "b.mp3"}},
      {"Maestro", {"c.DAF"}},
      // A folder named like a WAV is listed too, to be logged as what it is.
      {"Use CSV file to populate Meta-Data", {"b.mts", "D.wav", "e.WAV", "sub.wav"}},
      {"CART", {"D.wav", "e.WAV", "sub.wav"}},
  };
  for (const auto& c : cases) {
    JobHarness h(c.from, "WAV/PCM");
    for (const char* name : {"e.WAV", "b.mp3", "a.MP3", "c.DAF", "D.wav", "b.mts", "x.wav.txt"}) {
      WriteFileBytes(h.src() / name, "");
    }
    fs::create_directory(h.src() / "sub.wav");
    EXPECT_EQ(h.job.ListSourceFiles(), static_cast<int>(c.listed.size())) << c.from;
    EXPECT_EQ(h.job.Listing(), c.listed) << c.from;
  }
  EXPECT_EQ(BaseKeyOf("Song.Wav"), "SONG");
  EXPECT_EQ(BaseKeyOf("song.wave.wav"), "SONGE");
}

TEST(Job, CsvSourceNeedsACsvFileInTheSourceFolder) {
  JobHarness h("Use CSV file to populate Meta-Data", "WAV/PCM");
  WriteFileBytes(h.src() / "one.wav", test::MakePcmWav("abcd"));
  h.ui.csvRulesChosen = std::array<int16_t, 9>{0, 1, 2, 3, 0, 0, 0, 0, 1};
  h.job.RunJob();
  // The field rules come first, and what the person chose there is what the job runs with.
  EXPECT_EQ(h.ui.csvRuleDialogs, 1);
  EXPECT_EQ(h.settings.CsvFieldRules, *h.ui.csvRulesChosen);
  EXPECT_EQ(h.ui.MessageTexts(), (std::vector<std::string>{"CSV file not found in the source folder.",
                                                           "Job Completed! Files Passed: 0 Failures: 0"}));

  // A scripted run asks nothing; neither does a job from another source.
  h.settings.Unattended = true;
  h.job.RunJob();
  EXPECT_EQ(h.ui.csvRuleDialogs, 1);
  JobHarness other("WAV/PCM", "WAV/PCM");
  WriteFileBytes(other.src() / "one.wav", test::MakePcmWav("abcd"));
  other.job.RunJob();
  EXPECT_EQ(other.ui.csvRuleDialogs, 0);
}

}  // namespace
}  // namespace airfoldex

namespace airfoldex {
namespace {

// "Only new": a run after a run converts nothing and says so; a source touched since is converted
// again; a record cut off by a killed run still counts what it holds.
TEST(Job, OnlyNewConvertsWhatChangedSinceTheLastRun) {
  JobHarness h("CART", "CART Chunk");
  h.settings.OnlyNew = true;
  for (const char* name : {"a.wav", "b.wav", "c.wav"})
    WriteFileBytes(h.src() / name, test::MakePcmWav("abcd"));
  EXPECT_EQ(h.job.RunJob().Passed, 3);
  JobOutcome again = h.job.RunJob();
  EXPECT_EQ(again.Passed, 0);
  EXPECT_EQ(again.Unchanged, 3);
  EXPECT_EQ(again.Message, "Job Completed! Files Passed: 0 Failures: 0");
  EXPECT_EQ(again.Details, "3 files unchanged since converted into this destination: not converted again");

  fs::last_write_time(h.src() / "b.wav", fs::last_write_time(h.src() / "b.wav") + std::chrono::hours(1));
  // A preview tells the same and writes nothing, not even the record anew.
  const std::string record = test::ReadFileBytes(h.dst() / ".airfoldex-converted");
  std::FILE* tail = std::fopen((h.dst() / ".airfoldex-converted").string().c_str(), "ab");
  ASSERT_NE(tail, nullptr);
  std::fputs("\n", tail);  // an empty line: a compaction would drop it
  std::fclose(tail);
  h.settings.DryRun = true;
  EXPECT_EQ(h.job.RunJob().Unchanged, 2);
  EXPECT_EQ(test::ReadFileBytes(h.dst() / ".airfoldex-converted"), record + "\n");
  h.settings.DryRun = false;
  std::FILE* cut = std::fopen((h.dst() / ".airfoldex-converted").string().c_str(), "ab");
  ASSERT_NE(cut, nullptr);
  std::fputs("12\t34", cut);  // a line a killed run never finished
  std::fclose(cut);
  again = h.job.RunJob();
  EXPECT_EQ(again.Passed, 1);
  EXPECT_EQ(again.Unchanged, 2);
  EXPECT_EQ(h.ui.sourceCount, 1);  // the count (and the progress) is of what this job converts
  // Without the option every file is converted again.
  h.settings.OnlyNew = false;
  EXPECT_EQ(h.job.RunJob().Passed, 3);
}

// What a killed run left behind (a destination in the making, a FAILED copy in the making) goes
// at the start of the next run, also when that run finds nothing to convert.
TEST(Job, LeftoversOfAKilledRunGoEvenWhenThereIsNoWork) {
  JobHarness h("CART", "CART Chunk");
  fs::create_directories(h.src() / "FAILED");
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const fs::path& p :
       {h.dst() / ".afx-0123456789abcdef.tmp", h.src() / "FAILED" / ".afx-fedcba9876543210.tmp"}) {
    WriteFileBytes(p, "left behind");
    fs::last_write_time(p, old);
  }
  h.job.RunJob();
  EXPECT_TRUE(fs::is_empty(h.dst()));
  EXPECT_FALSE(fs::exists(h.src() / "FAILED"));  // emptied, then removed as every empty FAILED
}

TEST(Job, ReportOnlyLogsEveryReadableFileAndWritesNothing) {
  JobHarness h("CART", "Generate Report Only");
  for (const char* name : {"a.wav", "b.wav"}) WriteFileBytes(h.src() / name, test::MakePcmWav("abcd"));
  WriteFileBytes(h.src() / "c.wav", "unreadable");
  const auto outcome = h.job.RunJob();
  EXPECT_EQ(outcome.Passed, 2);
  EXPECT_EQ(outcome.Failed, 1);
  EXPECT_TRUE(fs::is_empty(h.dst()));
  const std::string log = h.LogText();
  // The report shows the record each file would get: here the default record of a plain WAV.
  EXPECT_EQ(log.rfind("SUCCESS,a.wav,a.wav,a,,,:00/0:01/C,:00,0:00,0:01,C,", 0), 0u) << log;
  EXPECT_NE(log.find("\r\nSUCCESS,b.wav,"), std::string::npos);
  EXPECT_NE(log.find("\r\nFAILED,c.wav,"), std::string::npos);
  EXPECT_TRUE(fs::exists(h.src() / "FAILED" / "c.wav"));
}

TEST(Job, NamesNearTheFileSystemLimitStillConvert) {
  JobHarness h;
  const std::string name = std::string(240, 'n') + ".wav";
  WriteFileBytes(h.src() / name, test::MakePcmWav("abcd"));
  EXPECT_EQ(h.job.RunJob().Passed, 1);
  EXPECT_TRUE(fs::exists(h.dst() / name));
}

TEST(Job, AnUnwritableLogIsReportedAndMarkedButTheFilesStillConvert) {
  JobHarness h;
  h.settings.LogPath = (h.dir / "no-such-folder" / "log.txt").string();
  WriteFileBytes(h.src() / "one.wav", test::MakePcmWav("abcd"));
  const auto outcome = h.job.RunJob();
  EXPECT_EQ(outcome.Passed, 1);
  EXPECT_TRUE(outcome.LogWriteFailed);
  EXPECT_TRUE(fs::exists(h.dst() / "one.wav"));
  ASSERT_GE(h.ui.messages.size(), 2u);
  EXPECT_EQ(h.ui.messages[0].title, "Airfoldex-Write Log Problem");
}

}  // namespace
}  // namespace airfoldex
