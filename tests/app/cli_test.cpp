// End-to-end runs of airfoldex-cli as a person or a script would start it.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "model/ascii_text.h"
#include "model/text_codec.h"
#include "riff/bytes.h"
#include "riff/cart.h"
#include "riff/wav.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::ReadFileBytes;
using test::RunCommand;
using test::TempDir;
using test::WriteFileBytes;
using Args = std::vector<std::string>;

std::string Cli() { return test::CliPath(); }

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

Args operator+(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The data folder of a run.
test::RunOptions DataIn(const fs::path& data) { return {{{"AIRFOLDEX_DATA", PathText(data)}}}; }

std::string LastLine(const std::string& text) {
  auto end = text.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  auto start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

test::ProgramRun RunCli(const TempDir& data, const Args& args) {
  return test::RunCli(args, DataIn(data.path()));
}

TEST(Cli, FormatsPrintsBothListsInCatalogueOrder) {
  TempDir data;
  const auto r = RunCli(data, {"formats"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "FROM 0 12 MP3");
  EXPECT_NE(r.out.find("\nFROM 22 18 Use CSV file to populate Meta-Data\nTO 0 13 WAV/PCM\n"),
            std::string::npos);
  EXPECT_EQ(LastLine(r.out), "TO 20 18 Generate Report Only");

  // Every entry is read and written by this version: nothing to name on stderr.
  EXPECT_EQ(r.err, "");
}

TEST(Cli, ConvertsAFolderAndReportsFailuresThroughItsExitStatus) {
  TempDir data, dir;
  const fs::path src = dir / "in", dst = dir / "out", log = dir / "log.txt";
  fs::create_directory(src);
  const std::string audio = test::PatternAudio(10001);
  WriteFileBytes(src / "good.wav", test::MakePcmWav(audio, 1, 22050, 8));
  WriteFileBytes(src / "fake.wav", "ID3 this is an mp3 in disguise");
  WriteFileBytes(src / "zero.wav", "");
  // Windows allows no control characters in names.
  if (!test::kWindows) WriteFileBytes(src / "line\nbreak.wav", test::MakePcmWav(audio, 1, 22050, 8));

  const auto r = RunCli(data, {"convert", "--from", "WAV/PCM", "--to", "WAV/PCM", "--source", PathText(src),
                               "--dest", PathText(dst), "--log", PathText(log), "--yes"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(LastLine(r.out), test::kWindows ? "Job Completed! Files Passed: 1 Failures: 2"
                                            : "Job Completed! Files Passed: 2 Failures: 2");
  // One line per file on the terminal too, whatever its name holds.
  if (!test::kWindows) {
    EXPECT_NE(r.out.find("\nline?break.wav: ok\n"), std::string::npos) << r.out;
  }

  const std::string logText = ReadFileBytes(log);
  // The request's empty line, then one line per file, then the job's empty line.
  EXPECT_EQ(logText.rfind("\r\nFAILED,fake.wav,fake.wav,fake,,,,:00,0:00,0:00,,", 0), 0u) << logText;
  EXPECT_NE(logText.find("\r\nSUCCESS,good.wav,good.wav,good,,,:00/0:01/C,:00,0:00,0:00,C,"),
            std::string::npos);
  EXPECT_NE(logText.find("\r\nFAILED,zero.wav,zero.wav,zero,"), std::string::npos);
  EXPECT_EQ(logText.substr(logText.size() - 4), "\r\n\r\n");
  EXPECT_TRUE(fs::exists(src / "FAILED" / "fake.wav"));
  EXPECT_TRUE(fs::exists(src / "FAILED" / "zero.wav"));
  EXPECT_EQ(ReadFileBytes(dst / "good.wav"), test::MakePcmWav(audio, 1, 22050, 8));

  if (test::HaveProgram("ffprobe")) {
    std::string probe;
    ASSERT_EQ(RunCommand("ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 " +
                             Quote(dst / "good.wav"),
                         &probe),
              0);
    EXPECT_EQ(probe, "22050,1\n");
  }
}

TEST(Cli, NamesAreTakenInAnyFormAndANearMissIsNamed) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  WriteFileBytes(dir / "in" / "a.wav", test::MakePcmWav("abcd"));
  const Args folders = {"--source", PathText(dir / "in"), "--log", PathText(dir / "log.txt"), "--yes"};
  int run = 0;
  for (const Args& names :
       {Args{"--from", "cart", "--to", "cart-chunk"}, Args{"--from=CART", "--to=CART Chunk"},
        Args{"--from", "Cart", "--to=cartchunk"}, Args{"--from", "wav/pcm", "--to", "PLAYITLIVE"}}) {
    const auto r = RunCli(
        data, Args{"convert"} + names + folders + Args{"--dest", PathText(dir / std::to_string(run++))});
    EXPECT_EQ(r.status, 0) << names[0] << " " << names[1] << r.out;
  }
  const auto r = RunCli(data, Args{"convert", "--from", "carts", "--to", "wav"} + folders +
                                  Args{"--dest", PathText(dir / "x")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Unknown FROM system \"carts\". Did you mean \"cart\" (CART)?"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Usage: airfoldex-cli convert"), std::string::npos) << r.err;
}

// What a person gets wrong on the command line ends with a message and the usage, exit 2, and no
// summary of a job that never ran.
TEST(Cli, RequestsThatCannotRunAreRefusedWithTheirReason) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  WriteFileBytes(dir / "in" / "a.wav", test::MakePcmWav("abcd"));
  const Args in = {"--source", PathText(dir / "in")};
  const Args out = {"--dest", PathText(dir / "out")};
  const Args log = {"--log", PathText(dir / "log.txt")};
  const Args cartToWav = {"convert", "--from", "cart", "--to", "wav"};
  WriteFileBytes(dir / "huge.ini", "[Settings]\r\n" + std::string(1024 * 1024, ';'));
  WriteFileBytes(data / "weekly.txt", "[Settings]\r\n");
  struct Case {
    Args args;
    std::string message;  // on stderr, or the last line on stdout
  };
  const Case cases[] = {
      {Args{"convert", "--to", "wav"} + in + out,
       "convert needs --from NAME (or a settings file that holds FormatFrom)."},
      {Args{"convert", "--from", "cart"} + in + out,
       "convert needs --to NAME (or a settings file that holds FormatTo)."},
      {cartToWav + out, "convert needs --source DIR (or a settings file that holds Source)."},
      {cartToWav + in, "convert needs --dest DIR (or a settings file that holds Destination)."},
      {cartToWav + Args{"--source", PathText(dir / "nope")} + out + log,
       "Source folder does not exist: " + PathText(dir / "nope")},
      {cartToWav + in + out + log,
       "Destination folder does not exist: " + PathText(dir / "out") + " (--yes creates it)"},
      {cartToWav + in + out + Args{"--settings", PathText(dir / "none.ini")},
       "Settings file not found: " + PathText(dir / "none.ini")},
      // Every missing option at once; a source that is a file says so.
      {Args{"convert"},
       "convert needs --from NAME, --to NAME, --source DIR and --dest DIR (or a settings file that holds "
       "FormatFrom, FormatTo, Source and Destination)."},
      {cartToWav + Args{"--source", PathText(dir / "in" / "a.wav")} + out + log,
       "Source " + PathText(dir / "in" / "a.wav") + " is a file, not a folder"},
      // A settings file that is no file, or larger than any settings file, is refused: the job never
      // runs on defaults nobody chose (and a named pipe never blocks the run).
      {cartToWav + in + out + Args{"--settings", PathText(dir / "in")},
       "Settings file " + PathText(dir / "in") + " is not a regular file."},
      {cartToWav + in + out + Args{"--settings", PathText(dir / "huge.ini")},
       "Settings file " + PathText(dir / "huge.ini") + " is larger than 1024 KiB"},
      // A script is a plain name in the data folder; a missing one is named with those there.
      {Args{"--script", "../escape"}, "A script is named by a plain name in the data folder"},
      {Args{"--script", PathText(dir / "abs")}, "A script is named by a plain name in the data folder"},
      {Args{"--script", "nightly"},
       "No script nightly.txt in " + PathText(data.path()) + "; scripts there: weekly."},
      {{"convert", "--bogus"}, "Unknown option \"--bogus\"."},
      {{"convert", "--from"}, "Option --from needs a value (NAME)."},
      {{"convert", "--yes=1"}, "Option --yes takes no value."},
      {{"convert", "stray"}, "Unexpected argument \"stray\"."},
      {{"inspect", "--bogus", "x.wav"}, "Unknown option \"--bogus\"."},
      {{"inspect"}, "inspect needs at least one file."},
      {{"tags", "-x", "song.mp3"}, "Unknown option \"-x\"."},
      {{"formats", "extra"}, "formats takes no arguments."},
      {{"formats", "--long", "--json"}, "--long and --json are two forms of one list: choose one."},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    auto options = DataIn(data.path());
    options.mergeStderr = true;
    const auto r = test::RunCli(c.args, options);
    const std::string& all = r.out;
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(all.find(c.message), std::string::npos) << all;
    EXPECT_EQ(all.find("Job Completed!"), std::string::npos) << all;
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
#ifndef _WIN32
  // A named pipe would block a reader forever: refused as what it is.
  ASSERT_EQ(::mkfifo((data / "pipe.txt").c_str(), 0600), 0);
  const auto piped = test::RunCli({"--script", "pipe"}, DataIn(data.path()));
  EXPECT_EQ(piped.status, 2);
  EXPECT_NE(piped.err.find("pipe.txt is not a regular file."), std::string::npos) << piped.err;
#endif
  // No refused script left a file of its name behind.
  EXPECT_FALSE(fs::exists(data / "nightly.txt"));
  EXPECT_FALSE(fs::exists(dir / "escape.txt"));
}

// The names of a system are the same in both lists, "DIR/*" says which folder it stands for, and a
// nightly job can ask to hear that the export never came.
TEST(Cli, OneNameForBothListsTheWildcardNamedAndAnEmptySourceTold) {
  TempDir data, dir;
  fs::create_directories(dir / "in");
  fs::create_directories(dir / "out" / "today");
  WriteFileBytes(dir / "in" / "a.wav", test::MakePcmWav("abcd"));
  const Args folders = {"--source", PathText(dir / "in"), "--log", PathText(dir / "log.txt")};
  auto r = RunCli(
      data, Args{"convert", "--from", "wideorbit", "--to", "cart", "--dest", PathText(dir / "out") + "/*"} +
                folders);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Destination " + PathText(dir / "out") + "/* is "), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir / "out" / "today" / "a.wav"));

  fs::create_directories(dir / "empty");
  const Args empty = {"convert",
                      "--from",
                      "cart",
                      "--to",
                      "cart",
                      "--source",
                      PathText(dir / "empty"),
                      "--dest",
                      PathText(dir / "out"),
                      "--log",
                      PathText(dir / "log.txt")};
  r = RunCli(data, empty);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("No audio files were found in the SOURCE folder."), std::string::npos) << r.err;
  EXPECT_EQ(RunCli(data, empty + Args{"--fail-if-empty"}).status, 3);

  // A nightly job over an unchanged folder converts nothing and says so (and is no empty export).
  const Args nightly = {"convert",
                        "--from",
                        "cart",
                        "--to",
                        "cart",
                        "--source",
                        PathText(dir / "in"),
                        "--dest",
                        PathText(dir / "nightly"),
                        "--log",
                        PathText(dir / "log.txt"),
                        "--yes",
                        "--only-new",
                        "--fail-if-empty"};
  EXPECT_EQ(RunCli(data, nightly).status, 0);
  r = RunCli(data, nightly);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Files Passed: 0 Failures: 0\n1 file unchanged since converted into this destination"),
            std::string::npos)
      << r.out;
}

// Each option of the naming, renaming and CSV frames as a flag makes the same job as the settings
// file that holds it.
TEST(Cli, EachJobOptionAsAFlagMakesTheSameJobAsItsSettings) {
  TempDir data, dir;
  fs::create_directories(dir / "in");
  const std::string cart = [] {
    CartRecord r;
    SetFixedText(r.ChunkId, "cart");
    SetFixedText(r.Version, "0101");
    SetFixedTextNulPadded(r.CutID, "ID0042");
    SetFixedTextNulPadded(r.Title, "Open");
    SetFixedTextNulPadded(r.Artist, "Station");
    return test::MakeWavWithChunks(1, 8000, 16, RenderCartChunk(r), "abcd", "");
  }();
  WriteFileBytes(dir / "in" / "a.wav", cart);
  WriteFileBytes(dir / "in" / "b.wav", test::MakePcmWav("abcd"));
  WriteFileBytes(dir / "in" / "list.csv",
                 "Success,SourceName,DestName,CutNumber,Title,Artist,User,Intro,Segue,"
                 "Length,Ending,Date\r\nSUCCESS,b.wav,b.wav,B1,From List,Band,,,,,,\r\n");
  struct Case {
    const char* from;
    Args flags;
    std::string settings;
  } cases[] = {
      {"cart",
       {"--name-from", "fields", "--fields", "21", "--separator", " _ "},
       "FileName=1\r\nFilenaming=21\r\nSeparatorD=/_/\r\n"},
      {"cart", {"--name-from", "cutid"}, "RenameCutID=1\r\n"},
      {"cart", {"--auto-increment", "ID0100"}, "AutoIncrement=1\r\nAutoInc=ID0100\r\n"},
      {"csv",
       {"--csv-rule", "title=always", "--csv-rule", "cut=if-empty"},
       "[CSV]\r\nFlag2=1\r\nFlag1=2\r\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const std::string flags = "flags" + std::to_string(n), file = "file" + std::to_string(n++);
    const Args base = {"convert",
                       "--from",
                       c.from,
                       "--to",
                       "cart",
                       "--source",
                       PathText(dir / "in"),
                       "--log",
                       PathText(dir / "log.txt"),
                       "--yes"};
    // (From the CSV list, a.wav, which the list does not name, fails both times.)
    const int status = RunCli(data, base + c.flags + Args{"--dest", PathText(dir / flags)}).status;
    EXPECT_EQ(status, std::string(c.from) == "csv" ? 1 : 0);
    const std::string ini = c.settings.starts_with("[") ? c.settings : "[Settings]\r\n" + c.settings;
    WriteFileBytes(dir / (file + ".ini"), ini);
    EXPECT_EQ(RunCli(data, base + Args{"--settings", PathText(dir / (file + ".ini")), "--dest",
                                       PathText(dir / file)})
                  .status,
              status);
    const auto names = test::FolderNames(dir / flags);
    EXPECT_EQ(names, test::FolderNames(dir / file));
    for (const auto& name : names) {
      EXPECT_EQ(ReadFileBytes(dir / flags / name), ReadFileBytes(dir / file / name)) << name;
    }
    EXPECT_FALSE(names.empty());
  }
  // Text replacements stand in for a MACRO.txt of the source folder.
  ASSERT_EQ(RunCli(data, {"convert", "--from", "cart", "--to", "cart", "--source", PathText(dir / "in"),
                          "--dest", PathText(dir / "macro"), "--log", PathText(dir / "log.txt"), "--yes",
                          "--macro", "replace a.wav with c.wav"})
                .status,
            0);
  EXPECT_EQ(test::FolderNames(dir / "macro"), (std::vector<std::string>{"b.wav", "c.wav"}));
  // A wrong value is named.
  const auto r = RunCli(data, {"convert", "--from", "csv", "--to", "cart", "--source", PathText(dir / "in"),
                               "--dest", PathText(dir / "x"), "--csv-rule", "mood=always"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--csv-rule takes FIELD=RULE"), std::string::npos) << r.err;
}

// --recursive takes the subfolders and mirrors them: sidecars beside their WAVs, one log, a FAILED
// copy in the failed file's own folder; never into a FAILED folder or the destination inside the
// source.
TEST(Cli, ARecursiveJobMirrorsTheTree) {
  TempDir data, dir;
  const fs::path in = dir / "in";
  const std::string wav = test::MakePcmWav("abcd");
  for (const fs::path& p :
       {in / "a.wav", in / "one" / "b.wav", in / "one" / "two" / "c.wav", in / "FAILED" / "old.wav"}) {
    fs::create_directories(p.parent_path());
    WriteFileBytes(p, wav);
  }
  WriteFileBytes(in / "one" / "two" / "bad.wav", "not audio");
  const auto r =
      RunCli(data, {"convert", "--from", "cart", "--to", "zetta", "--source", PathText(in), "--dest",
                    PathText(in / "out"), "--log", PathText(dir / "log.txt"), "--yes", "--recursive"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;  // bad.wav failed
  EXPECT_EQ(test::FolderNames(in / "out"), (std::vector<std::string>{"a.wav", "a.xml", "one"}));
  EXPECT_EQ(test::FolderNames(in / "out" / "one"), (std::vector<std::string>{"b.wav", "b.xml", "two"}));
  EXPECT_EQ(test::FolderNames(in / "out" / "one" / "two"), (std::vector<std::string>{"c.wav", "c.xml"}));
  EXPECT_EQ(ReadFileBytes(in / "one" / "two" / "FAILED" / "bad.wav"), "not audio");
  EXPECT_EQ(test::FolderNames(in / "FAILED"), std::vector<std::string>{"old.wav"});
  const std::string log = ReadFileBytes(dir / "log.txt");
  EXPECT_NE(log.find("SUCCESS,one/two/c.wav,one/two/c.wav,"), std::string::npos) << log;
  EXPECT_NE(log.find("FAILED,one/two/bad.wav,one/two/bad.wav,"), std::string::npos) << log;
  EXPECT_NE(r.out.find("one/b.wav: ok"), std::string::npos) << r.out;
}

// --print-options shows the options a job runs with, as a settings file: given back as --settings,
// that file makes the same job.
TEST(Cli, PrintedOptionsMakeTheSameJobAsASettingsFile) {
  TempDir data, dir;
  fs::create_directories(dir / "in");
  WriteFileBytes(dir / "in" / "a.wav", test::MakePcmWav("abcd"));
  const Args job = {"convert",
                    "--from",
                    "cart",
                    "--to",
                    "zetta",
                    "--source",
                    PathText(dir / "in"),
                    "--log",
                    PathText(dir / "log.txt"),
                    "--keep-chunks=none",
                    "--verify",
                    "--yes"};
  const auto printed = RunCli(data, job + Args{"--dest", PathText(dir / "flags"), "--print-options"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_FALSE(fs::exists(dir / "flags"));  // nothing converted
  for (const char* line : {"[Settings]\n", "\nFormatTo=6\n", "\nKeepChunks=none\n", "\nVerify=True\n"}) {
    EXPECT_NE(printed.out.find(line), std::string::npos) << line << printed.out;
  }
  WriteFileBytes(dir / "printed.ini", printed.out);
  ASSERT_EQ(RunCli(data, job + Args{"--dest", PathText(dir / "flags")}).status, 0);
  ASSERT_EQ(RunCli(data, {"convert", "--settings", PathText(dir / "printed.ini"), "--dest",
                          PathText(dir / "file"), "--yes"})
                .status,
            0);
  EXPECT_EQ(ReadFileBytes(dir / "flags" / "a.wav"), ReadFileBytes(dir / "file" / "a.wav"));
}

TEST(Cli, EveryCommandHasHelpAndTheProgramItsVersion) {
  for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"help"}, Args{"convert", "--help"},
                           Args{"convert", "-h"}, Args{"help", "convert"}, Args{"formats", "--help"},
                           Args{"inspect", "-h"}, Args{"tags", "-h"}, Args{"--script", "--help"}}) {
    const auto r = test::RunCli(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.out.rfind("Usage: airfoldex-cli ", 0), 0u) << args[0] << "\n" << r.out;
    EXPECT_NE(r.out.find("Examples:\n  $ airfoldex-cli"), std::string::npos) << args[0] << "\n" << r.out;
  }
  const auto version = test::RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("airfoldex-cli 0.", 0), 0u) << version.out;
}

TEST(Cli, OneLinePerFileTheLogPathAndOneSummary) {
  TempDir data, dir;
  const fs::path src = dir / "in";
  fs::create_directory(src);
  WriteFileBytes(src / "a.mts", test::MakePcmWav("abcd"));  // listed for the CSV source only
  WriteFileBytes(src / "b.wav", test::MakePcmWav("abcd"));
  WriteFileBytes(src / "c.wav", "This text file is not a WAV at all.");
  const Args base = {"convert",     "--from",     "cart",
                     "--to",        "cart-chunk", "--source",
                     PathText(src), "--log",      PathText(dir / "log.txt"),
                     "--yes",       "--dest",     PathText(dir / "out")};
  // Per-file problems are reported whatever ErrorStops says; it governs message boxes only.
  WriteFileBytes(dir / "quiet-boxes.ini", "[Settings]\r\nErrorStops=1\r\n");
  const auto run = RunCli(data, base + Args{"--settings", PathText(dir / "quiet-boxes.ini")});
  ASSERT_EQ(run.status, 1);
  const std::string& out = run.out;
  const std::string& err = run.err;
  EXPECT_EQ(out,
            "b.wav: ok\n"
            "c.wav: FAILED: Can't identify WAV file. (the file does not start with a RIFF WAVE header)\n"
            "Results log: " +
                PathText(dir / "log.txt") +
                "\n"
                "Job Completed! Files Passed: 1 Failures: 1\n");
  EXPECT_EQ(err.find("Job Completed!"), std::string::npos) << err;
  EXPECT_EQ(err.find("Can't identify"), std::string::npos) << "no box with ErrorStops=1: " << err;

  // Quiet silences what went well, never a failure: its line goes to stderr.
  auto r = RunCli(data, base + Args{"-q"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Job Completed! Files Passed: 1 Failures: 1\n");
  EXPECT_NE(
      r.err.find(
          "c.wav: FAILED: Can't identify WAV file. (the file does not start with a RIFF WAVE header)\n"),
      std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("b.wav"), std::string::npos) << r.err;
  // Where a box is shown for each bad file, its text that the file's line carries is not said twice.
  WriteFileBytes(dir / "boxes.ini", "[Settings]\r\nErrorStops=0\r\n");
  r = RunCli(data, base + Args{"-q", "--settings", PathText(dir / "boxes.ini")});
  EXPECT_EQ(r.status, 1);
  const auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (auto at = r.err.find(text); at != std::string::npos; at = r.err.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Can't identify WAV file."), 1u) << r.err;
  // Nor a warning: a file that passed with warnings gets its line on stderr too.
  WriteFileBytes(src / "d.wav",
                 test::MakeWavWithChunks(1, 8000, 16, test::MakeListInfo({{"ICMT", "a note"}}), "abcd", ""));
  r = RunCli(data, base + Args{"-q", "--keep-chunks=none"});
  EXPECT_NE(r.err.find("d.wav: ok, 1 warning: source chunks not carried: LIST/INFO\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "Job Completed! Files Passed: 2 Failures: 1\n1 of the passed files with warnings\n");
  r = RunCli(data, base + Args{"--verbose"});
  EXPECT_NE(r.out.find("c.wav: FAILED: Can't identify WAV file. (the file does not start with a RIFF WAVE "
                       "header)\n  note: not-riff: the file does not start with a RIFF WAVE header\n"),
            std::string::npos)
      << r.out;
}

// Ctrl-C, or a termination request (a service manager stopping a nightly job), stops the job after
// the current file, says how far it got, and exits 128 and the signal.
TEST(Cli, CtrlCStopsAfterTheCurrentFileWithAnHonestSummary) {
#ifdef _WIN32
  GTEST_SKIP() << "Ctrl-C reaches a console's process group, which a test under wine has none of";
#else
  const struct {
    int signal;
    int status;
    const char* by;
  } cases[] = {{SIGINT, 130, "Ctrl-C"}, {SIGTERM, 143, "a termination request"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.by);
    TempDir data, dir;
    const fs::path src = dir / "in";
    fs::create_directory(src);
    const std::string wav = test::MakePcmWav(test::PatternAudio(1 << 20));
    constexpr int kFiles = 80;
    for (int i = 0; i < kFiles; ++i) WriteFileBytes(src / ("f" + std::to_string(100 + i) + ".wav"), wav);
    // The shell prints its process id, then becomes the program.
    const std::string command = "sh -c 'echo $$; AIRFOLDEX_DATA=" + data.path().string() + " exec " + Cli() +
                                " convert --from wav --to cart-chunk --source " + src.string() + " --dest " +
                                (dir / "out").string() + " --log " + (dir / "log.txt").string() +
                                " --yes 2>/dev/null'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    const pid_t pid = static_cast<pid_t>(std::stol(line));
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);  // the first file's line
    kill(pid, c.signal);
    std::string rest;
    while (fgets(line, sizeof line, pipe)) rest += line;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << rest;
    EXPECT_NE(rest.find(std::string("Stopped by ") + c.by + " after "), std::string::npos) << rest;
    EXPECT_EQ(LastLine(rest).rfind("Job Aborted! Files Passed: ", 0), 0u) << rest;
    int converted = 0;
    for (const auto& e : fs::directory_iterator(dir / "out")) {
      converted += e.path().extension() == ".wav";
      EXPECT_FALSE(PathText(e.path().filename()).starts_with(".afx-")) << "a temporary remains";
    }
    EXPECT_LT(converted, kFiles);
  }
#endif
}

// JSON is UTF-8 whatever the bytes of a file name or of a damaged tag frame: they are taken as
// Windows-1252 characters, as the log takes them.
TEST(Cli, JsonIsUtf8WhateverTheNamesAndFramesHold) {
  if (test::kWindows) GTEST_SKIP() << "Windows names are UTF-16: there are no bytes that are not UTF-8";
  TempDir dir;
  // A TIT2 frame that says ISO-8859-1 (0) but holds bytes; a name that is not UTF-8.
  const std::string frame = std::string("TIT2") + std::string("\0\0\0\x05\0\0", 6) + "\0\xFF\xFE\xE9x";
  const std::string tag = std::string("ID3\x03\0\0\0\0\0", 9) + static_cast<char>(frame.size()) + frame;
  const std::string name = "caf\xE9.mp3";
  WriteFileBytes(dir / name, tag + ReadFileBytes(test::CorpusDir() / "mutagen" / "no-tags.mp3"));
  for (const Args& args :
       {Args{"tags", "--json", PathText(dir / name)}, Args{"inspect", "--json", PathText(dir / name)}}) {
    const auto r = test::RunCli(args);
    EXPECT_EQ(ValidUtf8(r.out), r.out) << args[0];
    EXPECT_NE(r.out.find("caf\xC3\xA9.mp3"), std::string::npos) << r.out;
  }
}

TEST(Cli, JsonOutputsAreOneDocumentAndAMissingFileIsNamedSo) {
  TempDir dir;
  WriteFileBytes(dir / "a.wav", test::MakePcmWav("abcd"));
  // Python's own JSON reader judges the documents, where this system has it.
  const bool python = !test::kWindows && fs::exists("/usr/bin/python3");
  const auto check = [&](const Args& args, const std::string& expression) {
    const auto r = test::RunCli(args);
    EXPECT_EQ(r.status, 0) << args[0];
    if (!python) return std::string("(not checked)");
    WriteFileBytes(dir / "out.json", r.out);
    const auto p =
        test::RunProgram({"/usr/bin/python3", "-c",
                          "import json,sys; d=json.load(open(sys.argv[1])); print(" + expression + ")",
                          PathText(dir / "out.json")});
    EXPECT_EQ(p.status, 0) << p.err;
    return p.out;
  };
  const std::string a = PathText(dir / "a.wav");
  const auto inspected = check({"inspect", "--json", a, a}, "len(d), d[1][\"flags\"][\"WavIdentified\"]");
  const auto formats = check({"formats", "--json"}, "d[\"to\"][20][\"name\"], d[\"from\"][3][\"available\"]");
  const auto tags = check({"tags", "--json", PathText(test::CorpusDir() / "mutagen" / "silence-44-s.mp3")},
                          "d[\"id3v2\"][\"title\"], d[\"id3v1\"][\"present\"]");
  if (python) {
    EXPECT_EQ(inspected, "2 True\n");
    EXPECT_EQ(formats, "report True\n");
    EXPECT_EQ(tags, "Silence True\n");
  }

  test::RunOptions merged;
  merged.mergeStderr = true;
  const auto missing = test::RunCli({"inspect", PathText(dir / "missing.wav")}, merged);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, PathText(dir / "missing.wav") + ": No such file\n");

  const auto r = test::RunCli({"formats", "--long"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("TO   20 18  report           available     Generate Report Only\n"),
            std::string::npos)
      << r.out;
}

// On a terminal the progress line shows the file and the time left; piped, nothing but the lines.
TEST(Cli, ProgressWithTheTimeLeftOnATerminalOnly) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  for (const char* name : {"a.wav", "b.wav", "c.wav"})
    WriteFileBytes(dir / "in" / name, test::MakePcmWav("abcd"));
  test::RunOptions merged = DataIn(data.path());
  merged.mergeStderr = true;
  const auto piped =
      test::RunCli({"convert", "--from", "wav", "--to", "cart-chunk", "--source", PathText(dir / "in"),
                    "--dest", PathText(dir / "out2"), "--log", PathText(dir / "log.txt"), "--yes"},
                   merged);
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out.find("ETA"), std::string::npos) << piped.out;

  // A terminal of its own through script (util-linux).
  if (!test::HaveProgram("script")) GTEST_SKIP() << "script (util-linux) is not installed";
  const std::string convert = "AIRFOLDEX_DATA=" + data.path().string() + " " + Cli() +
                              " convert --from wav --to cart-chunk --source " + (dir / "in").string() +
                              " --dest " + (dir / "out").string() + " --log " + (dir / "log.txt").string() +
                              " --yes";
  std::string terminal;
  ASSERT_EQ(RunCommand("script -qec " + Quote(convert) + " /dev/null", &terminal), 0);
  EXPECT_NE(terminal.find("[2/3] b.wav ETA "), std::string::npos) << terminal;
}

// By default a destination keeps the chunks no system reads (bext here) and drops the metadata
// chunks another system would import as stale values (scot here); "all" keeps both, "none"
// neither. Each kept chunk starts on an even offset, also after an av10 chunk of odd size.
TEST(Cli, KeepChunksKeepsWhatNoSystemReadsByDefault) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  bytes::Writer extra;
  auto at = extra.BeginChunk("bext");
  extra.fixed("Kept description", 256);
  extra.fixed("", 346);
  extra.EndChunk(at);
  at = extra.BeginChunk("scot");
  extra.fixed("", 424);
  extra.EndChunk(at);
  at = extra.BeginChunk("iXML");
  extra.raw("<BWFXML/>");  // odd: followed by its pad byte
  extra.EndChunk(at);
  WriteFileBytes(dir / "in" / "a.wav",
                 test::MakeWavWithChunks(1, 8000, 16, extra.data(), test::PatternAudio(800), ""));
  const auto run = [&](const std::string& to, const std::string& out, Args more) {
    Args args = {"convert",
                 "--from",
                 "wav",
                 "--to",
                 to,
                 "--source",
                 PathText(dir / "in"),
                 "--log",
                 PathText(dir / "log.txt"),
                 "--yes",
                 "--dest",
                 PathText(dir / out)};
    return RunCli(data, args + more);
  };
  const auto chunks = [&](const std::string& out) {
    std::string ids;
    bool wellFormed = false;
    for (const auto& c : WalkChunks(SourceFile(dir / out / "a.wav"), &wellFormed)) {
      ids += c.id + " ";
      EXPECT_EQ(c.offset % 2, 0u) << out << ": " << c.id << " at an odd offset";
    }
    EXPECT_TRUE(wellFormed) << out;
    return ids;
  };
  const auto standard = run("cart-chunk", "standard", {});
  ASSERT_EQ(standard.status, 0) << standard.out;
  EXPECT_EQ(chunks("standard"), "fmt  cart data bext iXML ");
  EXPECT_NE(standard.out.find("a.wav: ok, 1 warning: source chunks not carried: scot"), std::string::npos)
      << standard.out;
  ASSERT_EQ(run("cart-chunk", "all", {"--keep-chunks"}).status, 0);
  EXPECT_EQ(chunks("all"), "fmt  cart data bext scot iXML ");
  ASSERT_EQ(run("cart-chunk", "none", {"--keep-chunks=none"}).status, 0);
  EXPECT_EQ(chunks("none"), "fmt  cart data ");
  ASSERT_EQ(run("audiovault", "av10", {"--keep-chunks=standard"}).status, 0);
  EXPECT_EQ(chunks("av10").substr(chunks("av10").size() - 10), "bext iXML ");
  const auto wrong = run("cart-chunk", "wrong", {"--keep-chunks=some"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--keep-chunks takes standard, all or none"), std::string::npos) << wrong.err;
}

// A full disk stops the job at the first file that does not fit, says so with the system's words,
// copies no source into FAILED and leaves no half-written file behind: for WAV sources and for MP3
// sources, whose decoded audio goes to the destination folder first.
TEST(Cli, RegressionAFullDestinationStopsTheJobAndBlamesNoSource) {
  if (test::kWindows) GTEST_SKIP() << "a small file system to fill needs mount (Linux)";
  TempDir data, dir;
  const fs::path full = dir / "full";
  fs::create_directory(full);
  if (RunCommand("mount -t tmpfs -o size=64k tmpfs " + Quote(full) + " 2>/dev/null") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { RunCommand("umount " + at.string() + " 2>/dev/null"); }
  } unmount{full};
  for (const std::string from : {"wav", "mp3"}) {
    SCOPED_TRACE(from);
    const fs::path in = dir / ("in-" + from);
    fs::create_directory(in);
    for (const char* name : {"a", "b", "c"}) {
      const fs::path file = in / (name + ("." + from));
      if (from == "wav") {
        WriteFileBytes(file, test::MakePcmWav(test::PatternAudio(100000)));
      } else {
        fs::copy_file(test::CorpusDir() / "mutagen" / "silence-44-s.mp3", file);  // 700 KB decoded
      }
    }
    const auto r = RunCli(data, {"convert", "--from", from, "--to", "cart-chunk", "--source", PathText(in),
                                 "--dest", PathText(full), "--log", PathText(dir / "log.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("The destination cannot be written (cannot "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("No space left on device). The job stops."), std::string::npos) << r.out;
    EXPECT_EQ(LastLine(r.out), "Job Aborted! Files Passed: 0 Failures: 1") << r.out;
    EXPECT_FALSE(fs::exists(in / "FAILED"));
    EXPECT_TRUE(fs::is_empty(full));
  }
}

// What is not a regular file is refused at once: a named pipe would otherwise wait for a writer.
TEST(Cli, RegressionInspectAndTagsRefuseWhatIsNoFile) {
  TempDir dir;
  fs::create_directory(dir / "folder.mp3");
  std::vector<Args> cases = {{"tags", PathText(dir / "folder.mp3")}};
#ifndef _WIN32
  ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
  cases.push_back({"inspect", PathText(dir / "pipe.wav")});
  cases.push_back({"tags", PathText(dir / "pipe.wav")});
#endif
  for (const Args& args : cases) {
    test::RunOptions options;
    options.mergeStderr = true;
    options.timeout = std::chrono::seconds(10);
    const auto r = test::RunCli(args, options);
    EXPECT_EQ(r.status, 1) << args[0] << " " << args[1] << r.out;
    EXPECT_TRUE(r.out.find("not a regular file") != std::string::npos ||
                r.out.find("Path/File access error") != std::string::npos)
        << args[1] << r.out;
  }
}

TEST(Cli, ASettingsFileMayHoldTheRequestAndIsNeverWritten) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  fs::create_directory(dir / "out");
  WriteFileBytes(dir / "in" / "bad.wav", "nope");
  const fs::path ini = dir / "run.ini";
  const std::string settings =
      "[Settings]\r\nLog=" + PathText(dir / "from-ini.txt") +
      "\r\nErrorStops=0\r\nFormatFrom=6\r\nFormatTo=0\r\nSource=" + PathText(dir / "in") +
      "\r\nDestination=" + PathText(dir / "out") + "\r\n";
  WriteFileBytes(ini, settings);
  const auto r = RunCli(data, {"convert", "--settings", PathText(ini)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("[WARNING!] Can't identify WAV file."), std::string::npos) << r.err;  // ErrorStops=0
  EXPECT_NE(ReadFileBytes(dir / "from-ini.txt").find("FAILED,bad.wav"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(ini), settings);
}

// Auto-increment numbers go on from run to run: the next number is stored in the --settings file
// the template came from, and no other key is written.
TEST(Cli, AutoIncrementNumbersGoOnFromRunToRun) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  WriteFileBytes(dir / "in" / "a.wav", test::MakePcmWav("abcd"));
  WriteFileBytes(dir / "in" / "b.wav", test::MakePcmWav("abcd"));
  const auto run = [&](const std::string& out, Args more) {
    Args args = {"convert",
                 "--from",
                 "cart",
                 "--to",
                 "cart-chunk",
                 "--source",
                 PathText(dir / "in"),
                 "--log",
                 PathText(dir / "log.txt"),
                 "--yes",
                 "--dest",
                 PathText(dir / out)};
    return RunCli(data, args + more);
  };
  const fs::path ini = dir / "nightly.ini";
  const std::string settings = "[Settings]\r\nAutoIncrement=1\r\nAutoInc=MUS0001\r\n";
  WriteFileBytes(ini, settings);
  ASSERT_EQ(run("one", {"--settings", PathText(ini)}).status, 0);
  ASSERT_EQ(run("two", {"--settings", PathText(ini)}).status, 0);
  EXPECT_EQ(test::FolderNames(dir / "one"), (std::vector<std::string>{"MUS0001.wav", "MUS0002.wav"}));
  EXPECT_EQ(test::FolderNames(dir / "two"), (std::vector<std::string>{"MUS0003.wav", "MUS0004.wav"}));
  EXPECT_EQ(ReadFileBytes(ini), "[Settings]\r\nAutoIncrement=1\r\nAutoInc=MUS0005\r\n");
  // A preview counts nothing on.
  ASSERT_EQ(run("three", {"--settings", PathText(ini), "--dry-run"}).status, 0);
  EXPECT_EQ(ReadFileBytes(ini), "[Settings]\r\nAutoIncrement=1\r\nAutoInc=MUS0005\r\n");
  // Without --settings no settings file is read: what the window stored (auto-increment on, a
  // template) changes nothing of a command-line job, and nothing is written back there.
  const fs::path windowIni = data.path() / "Airfoldex.INI";
  std::string text = ReadFileBytes(fs::path(Cli()).parent_path() / "Airfoldex.INI");  // the template
  ASSERT_NE(text.find("AutoInc=\r\n"), std::string::npos);
  text = ReplaceAll(ReplaceAll(text, "AutoIncrement=0", "AutoIncrement=1"), "AutoInc=\r\n",
                    "AutoInc=ID0100\r\n");
  WriteFileBytes(windowIni, text);
  ASSERT_EQ(run("four", {}).status, 0);
  EXPECT_EQ(test::FolderNames(dir / "four"), (std::vector<std::string>{"a.wav", "b.wav"}));
  EXPECT_EQ(ReadFileBytes(windowIni), text);
}

TEST(Cli, FirstStartCreatesTheDataFolderFromTheTemplateAndAConversionLeavesItAlone) {
  TempDir root, dir;
  const fs::path data = root / "fresh";
  fs::create_directory(dir / "in");
  WriteFileBytes(dir / "in" / "a.wav", test::MakePcmWav("abcd"));
  const auto r = test::RunCli({"convert", "--from", "CART", "--to", "wav", "--source", PathText(dir / "in"),
                               "--dest", PathText(dir / "out"), "--yes"},
                              DataIn(data));
  const std::string& out = r.out;
  EXPECT_EQ(r.status, 0);
  const std::string ini = ReadFileBytes(data / "Airfoldex.INI");
  EXPECT_EQ(ini, ReadFileBytes(fs::path(Cli()).parent_path() / "Airfoldex.INI"));
  // The log defaults to the data folder.
  EXPECT_NE(ReadFileBytes(data / "Airfoldex.log").find("SUCCESS,a.wav"), std::string::npos);
  EXPECT_NE(out.find("Results log: " + PathText(data / "Airfoldex.log") + "\n"), std::string::npos) << out;
}

TEST(Cli, RefusalsOfTheConvertButtonExitWithTwo) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  WriteFileBytes(dir / "in" / "a.wav", test::MakePcmWav("abcd"));
  const Args folders = {"--source", PathText(dir / "in"), "--log", PathText(dir / "log.txt")};
  struct Case {
    Args args;
    std::string lastLine;
  };
  const Case cases[] = {
      {Args{"--from", "DJB", "--to", "DJB"} + folders + Args{"--dest", PathText(dir / "out")},
       "You haved picked the same TO and FROM formats."},
      {Args{"--from", "CART", "--to", "WAV/PCM"} + folders + Args{"--dest", PathText(dir / "." / "in" / "")},
       "Source Folder and Destination Folders can't be the same. Please select two different folder."},
      {Args{"--from", "CART", "--to", "WAV/PCM", "--source", PathText(dir / "in"), "--dest",
            PathText(dir / "out"), "--log", PathText(dir / "missing" / "log.txt")},
       "Please enter a correct 'Results Log' path and filename."},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(data, Args{"convert"} + c.args);
    EXPECT_EQ(r.status, 2) << c.lastLine;
    EXPECT_EQ(LastLine(r.out), c.lastLine);
    EXPECT_FALSE(fs::exists(dir / "out" / "a.wav"));
  }
}

TEST(Cli, AScriptRunTakesEverySettingFromItsScriptFile) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  fs::create_directory(dir / "out");
  WriteFileBytes(dir / "in" / "a.wav", test::MakePcmWav("abcd"));
  const std::string script =
      "[Settings]\r\nSource=" + PathText(dir / "in") + "\r\nDestination=" + PathText(dir / "out") +
      "\r\nLog=" + PathText(dir / "nightly.log") + "\r\nFormatFrom=6\r\nFormatTo=0\r\nMTdate=yyyy/mm/dd\r\n";
  WriteFileBytes(data / "nightly.txt", script);

  for (const Args& args : {Args{"/script", "nightly"}, Args{"--script", "nightly"}}) {
    const auto r = RunCli(data, args);
    EXPECT_EQ(r.status, 0) << args[0] << r.err;
    EXPECT_EQ(r.err.find("Job Completed!"), std::string::npos) << r.err;  // no summary box
    EXPECT_TRUE(fs::exists(dir / "out" / "a.wav"));
    fs::remove(dir / "out" / "a.wav");
  }
  EXPECT_NE(ReadFileBytes(dir / "nightly.log").find("SUCCESS,a.wav"), std::string::npos);
  // Writes went to the script, the settings file was never made.
  EXPECT_EQ(ReadFileBytes(data / "nightly.txt"), script);
  EXPECT_FALSE(fs::exists(data / "Airfoldex.INI"));

  // "/script nightly.txt" reads nightly.txt.txt and writes to the settings file.
  WriteFileBytes(data / "nightly.txt.txt", script);
  const auto r = RunCli(data, {"/SCRIPT", "nightly.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(ReadFileBytes(data / "Airfoldex.INI").find("FormatFrom=6"), std::string::npos);
}

// A script run writes its options back; when the file they go to cannot be written, the person is
// told once and the job runs.
TEST(Cli, AnUnwritableSettingsFileIsReportedOnce) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  fs::create_directory(data / "Airfoldex.INI");  // "/script NAME.txt" writes to the settings file
  WriteFileBytes(data / "job.txt.txt",
                 "[Settings]\r\nSource=" + PathText(dir / "in") + "\r\nDestination=" + PathText(dir / "out") +
                     "\r\nLog=" + PathText(dir / "log.txt") + "\r\nFormatFrom=6\r\nFormatTo=0\r\n");
  const auto r = RunCli(data, {"--script", "job.txt", "--yes"});
  const std::string& err = r.err;
  EXPECT_EQ(r.status, 0);  // the job itself ran
  std::size_t count = 0;
  for (auto pos = err.find("warning: the settings file"); pos != std::string::npos;
       pos = err.find("warning: the settings file", pos + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << err;
}

}  // namespace
}  // namespace airfoldex
