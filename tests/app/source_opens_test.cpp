// A source file is opened once, for all of its metadata readers and the copy of its audio; the
// results log is opened for the request and for the job, not for every line; and what a job wrote
// is flushed to the disk once before its summary, as strace sees it: an independent count of what
// the program really does.

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;
using test::TempDir;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

int Calls(const std::string& trace, const std::string& call) {
  int calls = 0;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) calls += line.find(call + "(") != std::string::npos;
  return calls;
}

int OpensOf(const std::string& trace, const fs::path& file) {
  int opens = 0;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("open") != std::string::npos &&
        line.find("\"" + file.string() + "\"") != std::string::npos) {
      ++opens;
    }
  }
  return opens;
}

TEST(SourceOpens, OnceForEverythingAndTheLogOncePerJob) {
  if (!test::HaveProgram("strace") || RunCommand("strace -qq -e trace=none true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed or may not trace here";
  }
  struct Case {
    const char* from;
    const char* to;
    const char* fixture;
    int opens;
    int syncs;
    const char* more = "";
  };
  // A cart chunk before the audio, LIST/INFO and DISP after it: every reader has something to find.
  // An MP3 is opened by us once (its TXXX frames and its decoding) and once by each of Tagwell's
  // two tag objects, whose interface names the file; decoded ahead on a worker, once more there.
  for (const Case& c : {Case{"CART", "PlayItLive", "a-cart-rich.wav", 1, 1},
                        Case{"CART", "Generate Report Only", "a-cart-rich.wav", 1, 0},
                        Case{"MP3", "CART Chunk", "q-song.mp3", 3, 1, " --jobs 1"},
                        Case{"MP3", "CART Chunk", "q-song.mp3", 4, 1, " --jobs 2"}}) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to + c.more);
    TempDir dir;
    fs::create_directory(dir / "src");
    const std::string ext = fs::path(c.fixture).extension().string();
    const fs::path source = dir / "src" / ("a" + ext);
    for (const char* name : {"a", "b-copy", "c-copy"}) {
      fs::copy_file(test::FixtureDir() / "pairs" / "source" / c.fixture, dir / "src" / (name + ext));
    }
    // A sanitizer build's leak check cannot run under strace; the count does not need it.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 AIRFOLDEX_DATA=" + Quote(dir / "data") +
                                " strace -f -qq -e trace=open,openat,syncfs -o " + Quote(dir / "trace.txt") +
                                " " + test::CliPath() + " convert --from " + c.from + " --to '" + c.to +
                                "' --source " + Quote(dir / "src") + " --dest " + Quote(dir / "dst") +
                                " --log " + Quote(dir / "log.txt") + " --yes" + c.more + " >/dev/null 2>&1";
    ASSERT_EQ(RunCommand(command), 0);
    const std::string trace = test::ReadFileBytes(dir / "trace.txt");
    EXPECT_EQ(OpensOf(trace, source), c.opens);
    EXPECT_EQ(OpensOf(trace, dir / "src" / ("c-copy" + ext)), c.opens);
    // The blank line that separates this request from the previous one, then the job's lines.
    EXPECT_EQ(OpensOf(trace, dir / "log.txt"), 2);
    EXPECT_EQ(Calls(trace, "syncfs"), c.syncs);
  }
}

// Every reader of a WAV looks into its first and last bytes: those are read once each (a small
// file whole, once), and the audio goes by the kernel's copy, never through a read of ours.
TEST(SourceOpens, AWavIsReadAtMostTwiceForAllOfItsReaders) {
  if (!test::HaveProgram("strace") || RunCommand("strace -qq -e trace=none true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed or may not trace here";
  }
  TempDir dir;
  fs::create_directory(dir / "src");
  fs::copy_file(test::FixtureDir() / "pairs" / "source" / "a-cart-rich.wav", dir / "src" / "small.wav");
  test::WriteFileBytes(dir / "src" / "large.wav", test::MakePcmWav(std::string(4 << 20, '\x11')));
  const std::string command =
      "ASAN_OPTIONS=detect_leaks=0 AIRFOLDEX_DATA=" + Quote(dir / "data") +
      " strace -f -qq -y -e trace=read,pread64,readv,preadv -o " + Quote(dir / "trace.txt") + " " +
      test::CliPath() + " convert --from cart --to 'PlayItLive' --source " + Quote(dir / "src") + " --dest " +
      Quote(dir / "dst") + " --log " + Quote(dir / "log.txt") + " --yes >/dev/null 2>&1";
  ASSERT_EQ(RunCommand(command), 0);
  const std::string trace = test::ReadFileBytes(dir / "trace.txt");
  const auto readsOf = [&](const fs::path& file) {
    int reads = 0;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) reads += line.find("<" + file.string() + ">") != std::string::npos;
    return reads;
  };
  EXPECT_EQ(readsOf(dir / "src" / "small.wav"), 1);
  EXPECT_EQ(readsOf(dir / "src" / "large.wav"), 2);
}

}  // namespace
}  // namespace airfoldex
