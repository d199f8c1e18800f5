// convert --dry-run: the whole job with nothing written anywhere (no destination file, sidecar,
// FAILED copy, log line, setting or temporary file), and what each file would become on the
// terminal and as one JSON document.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

const fs::path kFixtures = AIRFOLDEX_TEST_FIXTURES;

// Every file under a folder: its path, its bytes and its modification time.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string at = PathText(fs::relative(e.path(), root));
    if (e.is_directory()) {
      files[at] = "folder";
      continue;
    }
    files[at] = ReadFileBytes(e.path()) + "|" +
                std::to_string(fs::last_write_time(e.path()).time_since_epoch().count());
  }
  return files;
}

TEST(Preview, ADryRunWritesNothingAndTellsWhatEachFileWouldBecome) {
  TempDir dir;
  const fs::path in = dir / "in", out = dir / "out", data = dir / "data", tmp = dir / "tmp";
  for (const auto& f : {in, out, data, tmp}) fs::create_directory(f);
  for (const auto& e : fs::directory_iterator(kFixtures / "pairs" / "source")) {
    fs::copy_file(e.path(), in / e.path().filename());
  }
  fs::copy_file(kFixtures / "enco" / "cuts.dbf", dir / "cuts.dbf");
#ifndef _WIN32
  // A name that is no UTF-8 (Latin-1 bytes) and one with a quote: the JSON stays JSON.
  fs::copy_file(kFixtures / "pairs" / "source" / "b-plain.wav", in / "latin\xE9\xFF \"q\".wav");
#endif
  WriteFileBytes(out / "older.wav", "an earlier export");
  WriteFileBytes(dir / "log.txt", "an earlier log line\r\n");
  // Auto-increment: a preview counts the numbers up and stores none of them.
  WriteFileBytes(dir / "run.ini", "[Settings]\r\nAutoIncrement=1\r\nAutoInc=MUS0001\r\n");
  // A first run fills the data folder, as any start does; the preview itself must change nothing.
  test::RunOptions options;
  options.env = {{"AIRFOLDEX_DATA", PathText(data)}, {"TMPDIR", PathText(tmp)}, {"TMP", PathText(tmp)}};
  ASSERT_EQ(test::RunCli({"formats"}, options).status, 0);
  const auto before = Snapshot(dir.path());

  struct Pair {
    const char* from;
    const char* to;
    std::vector<std::string> more;
  };
  const Pair pairs[] = {
      {"cart", "zetta", {}},                                               // sidecars, a FAILED file
      {"mp3", "cart-chunk", {}},                                           // decoded audio
      {"enco", "cart-chunk", {"--database", PathText(dir / "cuts.dbf")}},  // the dbf.csv export
      {"cart", "cart-chunk", {"--settings", PathText(dir / "run.ini")}},   // the numbers counted
      {"cart", "report", {}},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::string(p.from) + " -> " + p.to);
    std::vector<std::string> args = {"convert",
                                     "--from",
                                     p.from,
                                     "--to",
                                     p.to,
                                     "--source",
                                     PathText(in),
                                     "--dest",
                                     PathText(out),
                                     "--log",
                                     PathText(dir / "log.txt"),
                                     "--dry-run"};
    args.insert(args.end(), p.more.begin(), p.more.end());
    const auto text = test::RunCli(args, options);
    EXPECT_NE(text.out.find("Preview: nothing was written"), std::string::npos) << text.out << text.err;
    EXPECT_EQ(text.out.find("Results log:"), std::string::npos) << text.out;
    args.push_back("--json");
    const auto json = test::RunCli(args, options);
    EXPECT_NE(json.out.find("\"dry_run\":true"), std::string::npos) << json.out;
    if (test::HaveProgram("python3")) {
      const fs::path doc = dir.path().parent_path() / (dir.path().filename().string() + ".json");
      WriteFileBytes(doc, json.out);
      EXPECT_EQ(
          test::RunCommand("python3 -c \"import json,sys; d=json.load(open(sys.argv[1], encoding='utf-8')); "
                           "assert d['files'] and all('record' in f for f in d['files'])\" " +
                           PathText(doc)),
          0)
          << json.out;
      fs::remove(doc);
    }
    if (std::string_view(p.to) == "zetta") {
      // The written names with their sidecars, then the record the destination would carry.
      EXPECT_NE(text.out.find("a-cart-rich.wav: ok -> a-cart-rich.wav + a-cart-rich.xml"), std::string::npos)
          << text.out;
      EXPECT_NE(text.out.find("  cut \"MUS1234\", title \"Café Sessions\", artist \"The Night Crew\""),
                std::string::npos)
          << text.out;
      EXPECT_NE(text.out.find("j-not-riff.wav: FAILED: Can't identify WAV file."), std::string::npos)
          << text.out;
    }
    if (!p.more.empty() && p.more.front() == "--settings") {
      // The names the job would give, counted up from file to file.
      EXPECT_NE(text.out.find("a-cart-rich.wav: ok -> MUS0002.wav"), std::string::npos) << text.out;
    }
  }
  EXPECT_EQ(Snapshot(dir.path()), before);

  // A refused request is a document too.
  const auto refused =
      test::RunCli({"convert", "--from", "cart", "--to", "zetta", "--source", PathText(in), "--dest",
                    PathText(dir / "missing"), "--log", PathText(dir / "log.txt"), "--json"},
                   options);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out.rfind("{\"refused\":\"Destination folder does not exist: ", 0), 0u) << refused.out;
}

// A preview decodes ahead into the system's temporary folder, where no destination's clean-up
// looks: what a killed preview left there (our names only, no run holding them) goes with the next
// preview that decodes, and a finished preview leaves nothing of its own.
TEST(Preview, DecodingsAKilledPreviewLeftGoWithTheNext) {
  TempDir dir;
  const fs::path in = dir / "in", out = dir / "out", tmp = dir / "tmp";
  for (const auto& f : {in, out, tmp}) fs::create_directory(f);
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
    fs::copy_file(kFixtures / "pairs" / "source" / "q-song.mp3", in / name);
  const fs::path stale = tmp / ".afx-0123456789abcdef.tmp";
  WriteFileBytes(stale, "RIFF of a preview that was killed");
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
  WriteFileBytes(tmp / "someone-elses.tmp", "not ours");
  test::RunOptions options;
  options.env = {
      {"AIRFOLDEX_DATA", PathText(dir / "data")}, {"TMPDIR", PathText(tmp)}, {"TMP", PathText(tmp)}};
  const auto run = test::RunCli({"convert", "--from", "mp3", "--to", "cart-chunk", "--source", PathText(in),
                                 "--dest", PathText(out), "--dry-run", "--jobs", "2"},
                                options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::FolderNames(tmp), std::vector<std::string>{"someone-elses.tmp"});
  EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace
}  // namespace airfoldex
