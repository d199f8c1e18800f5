// The conversions of the first complete formats, end to end through airfoldex-cli, with the
// written files checked by other programs.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>

#include "riff/bytes.h"
#include "riff/cart.h"
#include "support/job_bench.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::RunCommand;
using test::TempDir;
using test::WriteFileBytes;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

using Args = std::vector<std::string>;
using test::PathText;

test::RunOptions DataIn(const fs::path& data) { return {{{"AIRFOLDEX_DATA", PathText(data)}}}; }

// A broadcast WAV as automation systems export it: cart before the audio, LIST/INFO and DISP after.
std::string RichSource() {
  CartRecord r;
  SetFixedText(r.ChunkId, "cart");
  SetFixedText(r.Version, "0101");
  SetFixedTextNulPadded(r.Title, "Caf\xE9 Sessions");
  SetFixedTextNulPadded(r.Artist, "The Night Crew");
  SetFixedTextNulPadded(r.CutID, "MUS1234");
  SetFixedTextNulPadded(r.UserDef, ":01/0:01/F");
  SetFixedText(r.PostTimers[0].Id, "INT ");
  r.PostTimers[0].Value = 1 * 8000;
  SetFixedText(r.PostTimers[2].Id, "AUDe");
  r.PostTimers[2].Value = 2 * 8000;

  return test::MakeWavWithChunks(
      1, 8000, 16, RenderCartChunk(r), test::PatternAudio(2 * 16000 + 2),
      test::MakeListInfo({{"IART", "The Night Crew"}, {"INAM", "Caf\xE9 Sessions"}}));
}

TEST(CliConvert, EveryFirstFormatPairConvertsAndOtherProgramsReadTheResult) {
  const bool peers = test::HaveProgram("ffprobe") && test::HaveProgram("sox");
  const char* sources[] = {"WAV/PCM",         "CART",       "DJB",        "PlayItLive",     "PlayoutONE/Pro",
                           "StationPlaylist", "BSI/Simian", "MediaTouch", "WideOrbit/Scott"};
  const char* targets[] = {"WAV/PCM",
                           "CART Chunk",
                           "DJB",
                           "RadioDJ",
                           "PlayItLive",
                           "PlayoutONE/Pro",
                           "StationPlaylist",
                           "BSI/Simian",
                           "LIST Chunk",
                           "MediaTouch",
                           "WideOrbit/Scott",
                           "ENCO",
                           "Generate Report Only"};
  TempDir data, dir;
  fs::create_directory(dir / "in");
  WriteFileBytes(dir / "in" / "cafe.wav", RichSource());
  int run = 0;
  for (const char* from : sources) {
    for (const char* to : targets) {
      const fs::path out = dir / ("out" + std::to_string(run++));
      const auto r = test::RunCli({"convert", "--from", from, "--to", to, "--source", PathText(dir / "in"),
                                   "--dest", PathText(out), "--log", PathText(dir / "log.txt"), "--yes"},
                                  DataIn(data.path()));
      const int status = r.status;
      const std::string& stdoutText = r.out;
      const std::string pair = std::string(from) + " -> " + to;
      ASSERT_EQ(status, 0) << pair << "\n" << stdoutText;
      const fs::path written = out / "cafe.wav";
      if (std::string_view(to) == "Generate Report Only") {
        EXPECT_FALSE(fs::exists(written)) << pair;
        continue;
      }
      ASSERT_TRUE(fs::exists(written)) << pair;
      EXPECT_EQ(ReadFileBytes(written).size() % 2, 0u) << pair;  // every chunk padded
      if (!peers) continue;
      EXPECT_EQ(RunCommand("sox --i " + Quote(written) + " >/dev/null 2>&1"), 0) << pair;
      std::string probe;
      EXPECT_EQ(RunCommand("ffprobe -v error -show_entries format_tags=title,artist -of default=nw=1 " +
                               Quote(written) + " 2>&1",
                           &probe),
                0)
          << pair;
      const std::string_view t(to);
      if (t == "PlayItLive" || t == "PlayoutONE/Pro" || t == "BSI/Simian" || t == "LIST Chunk") {
        // Text inside RIFF chunks is Windows-1252; ffprobe shows the "é" byte as a replacement.
        EXPECT_NE(probe.find("TAG:title=Caf"), std::string::npos) << pair << "\n" << probe;
        EXPECT_NE(probe.find(" Sessions\n"), std::string::npos) << pair << "\n" << probe;
        EXPECT_NE(probe.find("TAG:artist=The Night Crew"), std::string::npos) << pair << "\n" << probe;
      }
    }
  }
}

// One conversion through airfoldex-cli with the given extra options; returns its exit status and
// puts what it said on stderr in `err`.
int Convert(const fs::path& data, const std::string& from, const std::string& to, const fs::path& in,
            const fs::path& out, const Args& extra = {}, std::string* err = nullptr) {
  Args args = {"convert",
               "--from",
               from,
               "--to",
               to,
               "--source",
               PathText(in),
               "--dest",
               PathText(out),
               "--log",
               PathText(out.parent_path() / "log.txt"),
               "--yes"};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto r = test::RunCli(args, DataIn(data));
  if (err) *err = r.err;
  return r.status;
}

// A cart chunk as libsndfile reads it, or a skip where this build has no libsndfile.
#define SNDFILE_CART_OR_SKIP(var, path)                                            \
  const auto var##Read = test::SndfileCart(path);                                  \
  if (!var##Read) GTEST_SKIP() << "libsndfile (libsndfile1-dev) is not installed"; \
  const std::string& var = *var##Read

// An MP3 whose extension is in mixed case gives its cut number without it, and a WAV of its name;
// under a packed name, the log names the file as it was written.
TEST(CliConvert, AnMp3GivesItsCutWithoutTheExtensionAndIsLoggedAsWritten) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  fs::copy_file(fs::path(AIRFOLDEX_TEST_FIXTURES) / "pairs" / "source" / "q-song.mp3",
                dir / "in" / "Jingle.Mp3");
  ASSERT_EQ(Convert(data.path(), "mp3", "cart-chunk", dir / "in", dir / "out"), 0);
  EXPECT_EQ(test::FolderNames(dir / "out"), std::vector<std::string>{"Jingle.wav"});
  // Into Arrakis the WAV takes its packed name, and the log names the file that is there.
  ASSERT_EQ(Convert(data.path(), "mp3", "arrakis", dir / "in", dir / "packed"), 0);
  const auto names = test::FolderNames(dir / "packed");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].starts_with("Jingle+")) << names[0];
  const std::string log = ReadFileBytes(dir / "log.txt");
  EXPECT_NE(log.find("SUCCESS," + names[0] + ",Jingle.Mp3,"), std::string::npos) << log;
  SNDFILE_CART_OR_SKIP(cart, dir / "out" / "Jingle.wav");
  EXPECT_NE(cart.find("cut_id=Jingle\n"), std::string::npos) << cart;
}

// A broadcast WAV's bext chunk (description, originator, coding history) reaches a CART Chunk
// destination as libsndfile reads it, and the audio as ffprobe reads it, with no option given.
TEST(CliConvert, TheBextChunkIsKeptByDefaultAsOtherProgramsReadIt) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  bytes::Writer bext;
  const auto at = bext.BeginChunk("bext");
  bext.fixed("Morning drive open", 256);
  bext.fixed("Studio B", 32);
  bext.fixed("REF-0042", 32);
  bext.fixed("2026-01-05", 10);
  bext.fixed("06:00:00", 8);
  bext.fixed("", 602 - 338);
  bext.raw("A=PCM,F=44100,W=16,M=stereo\r\n");
  bext.EndChunk(at);
  WriteFileBytes(dir / "in" / "a.wav",
                 test::MakeWavWithChunks(2, 44100, 16, bext.data(), test::PatternAudio(4 * 44100 * 2), ""));
  ASSERT_EQ(Convert(data.path(), "wav", "cart-chunk", dir / "in", dir / "out"), 0);
  if (test::HaveProgram("ffprobe")) {
    std::string duration;
    ASSERT_EQ(RunCommand("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 " +
                             Quote(dir / "out" / "a.wav"),
                         &duration),
              0);
    EXPECT_EQ(duration.substr(0, 3), "2.0") << duration;  // 88200 frames at 44.1 kHz
  }
  SNDFILE_CART_OR_SKIP(read, dir / "out" / "a.wav");
  EXPECT_NE(read.find("bext_description=Morning drive open\n"), std::string::npos) << read;
  EXPECT_NE(read.find("bext_originator=Studio B\n"), std::string::npos) << read;
  EXPECT_NE(read.find("bext_coding_history=A=PCM,F=44100,W=16,M=stereo"), std::string::npos) << read;
}

TEST(CliConvert, WideOrbitScottInBothDirections) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  fs::copy_file(test::CorpusDir() / "chart_chunk" / "4db1800" / "SP1234.wav", dir / "in" / "SP1234.wav");
  ASSERT_EQ(Convert(data.path(), "WideOrbit/Scott", "CART Chunk", dir / "in", dir / "cart"), 0);
  {
    SNDFILE_CART_OR_SKIP(cart, dir / "cart" / "SP1234.wav");
    EXPECT_NE(cart.find("title=Sample Title\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("artist=Sample Artist\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("cut_id=SP1234\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("user_def=:00/0:04/C\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("timer3=SEGs:216090\n"), std::string::npos) << cart;  // 4.9 s
  }
  const std::string log = ReadFileBytes(dir / "log.txt");
  EXPECT_NE(
      log.find("SUCCESS,SP1234.wav,SP1234.wav,SP1234,Sample Title,Sample Artist,:00/0:04/C,:00,0:04,:05,C,"),
      std::string::npos)
      << log;

  // Back to a scot file: the scot chunk and its fact chunk before the audio, no cart chunk.
  ASSERT_EQ(Convert(data.path(), "CART", "WideOrbit/Scott", dir / "cart", dir / "scot"), 0);
  const fs::path scotFile = dir / "scot" / "SP1234.wav";
  const std::string bytes = ReadFileBytes(scotFile);
  ASSERT_EQ(bytes.find("scot"), 60u);  // after the 40-byte fmt chunk of the source
  EXPECT_EQ(bytes.substr(60 + 8 + 424, 8), std::string("fact\x04\0\0\0", 8));
  EXPECT_EQ(bytes.find("cart"), std::string::npos);
  EXPECT_EQ(bytes.substr(60 + 12, 12), "Sample Title");
  EXPECT_EQ(bytes.substr(60 + 55, 4), "1234");  // the file name's last four
  SNDFILE_CART_OR_SKIP(none, scotFile);
  EXPECT_EQ(none, "");
  if (test::HaveProgram("sox")) {
    std::string info;
    EXPECT_EQ(RunCommand("sox --i -s " + Quote(scotFile), &info), 0);
    EXPECT_EQ(info, "220500\n");
  }
}

// A scot source's dates become the MediaTouch record's in the MTdate form; "000000" is no start.
TEST(CliConvert, WideOrbitScottToMediaTouchTakesTheScotDates) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  fs::copy_file(test::FixtureDir() / "pairs" / "source" / "r-scot.wav", dir / "in" / "r-scot.wav");
  fs::copy_file(test::CorpusDir() / "chart_chunk" / "a6ab232" / "NEW1234.wav", dir / "in" / "NEW1234.wav");
  WriteFileBytes(dir / "run.ini", "[Settings]\r\nMTdate=dd.mm.yyyy\r\n");
  ASSERT_EQ(Convert(data.path(), "WideOrbit/Scott", "MediaTouch", dir / "in", dir / "mt"), 0);
  ASSERT_EQ(Convert(data.path(), "WideOrbit/Scott", "MediaTouch", dir / "in", dir / "mt2",
                    Args{"--settings", PathText(dir / "run.ini")}),
            0);
  const struct {
    fs::path file;
    const char* start;
    const char* end;
  } cases[] = {{dir / "mt" / "r-scot.wav", "2020/01/01", "2030/12/31"},
               {dir / "mt" / "NEW1234.wav", "2000/01/01", "2037/12/31"},
               {dir / "mt2" / "r-scot.wav", "01.01.2020", "31.12.2030"}};
  for (const auto& c : cases) {
    SNDFILE_CART_OR_SKIP(cart, c.file);
    EXPECT_NE(cart.find(std::string("start_date=") + c.start + "\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find(std::string("end_date=") + c.end + "\n"), std::string::npos) << cart;
  }
}

TEST(CliConvert, EncoInBothDirections) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  const fs::path pairs = test::FixtureDir() / "pairs" / "source";
  for (const char* name : {"10001.wav", "a-cart-rich.wav", "r-scot.wav", "b-plain.wav"}) {
    fs::copy_file(pairs / name, dir / "in" / name);
  }
  const Args db = {"--database", PathText(test::FixtureDir() / "enco" / "cuts.dbf")};
  std::string err;
  ASSERT_EQ(Convert(data.path(), "ENCO", "CART Chunk", dir / "in", dir / "out", db, &err), 0) << err;
  {
    // From the database row: a cut without any chunk of its own.
    SNDFILE_CART_OR_SKIP(cart, dir / "out" / "10001.wav");
    EXPECT_NE(cart.find("title=Morning Light\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("artist=The Harbour Lights\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("cut_id=10001\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("user_def=:01\\0:02\\F\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("timer0=INT :8000\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("timer3=SEGs:20000\n"), std::string::npos) << cart;
  }
  {
    // A cart chunk wins over the database; a file not in it keeps what it carries.
    SNDFILE_CART_OR_SKIP(cart, dir / "out" / "a-cart-rich.wav");
    EXPECT_NE(cart.find("cut_id=MUS1234\n"), std::string::npos) << cart;
    SNDFILE_CART_OR_SKIP(scot, dir / "out" / "r-scot.wav");
    EXPECT_NE(scot.find("title=Scot Title\n"), std::string::npos) << scot;
  }
  const std::string log = ReadFileBytes(dir / "log.txt");
  EXPECT_NE(
      log.find(
          "SUCCESS,10001.wav,10001.wav,10001,Morning Light,The Harbour Lights,:01\\0:02\\F,:01,0:02,0:03,F,"),
      std::string::npos)
      << log;
  const std::string csv = ReadFileBytes(dir / "out" / "dbf.csv");
  EXPECT_EQ(csv.substr(0, 48), "CutID,Artist,Title,Intro,Segue,Length,End/Note\r\n");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6);

  // dbf.csv is written once per destination folder.
  WriteFileBytes(dir / "out" / "dbf.csv", "kept");
  ASSERT_EQ(Convert(data.path(), "ENCO", "CART Chunk", dir / "in", dir / "out", db), 0);
  EXPECT_EQ(ReadFileBytes(dir / "out" / "dbf.csv"), "kept");
  // A link of that name, even one that leads nowhere, is never written through.
  fs::create_directories(dir / "linked");
  std::error_code linkError;
  fs::create_symlink(dir / "elsewhere.csv", dir / "linked" / "dbf.csv", linkError);
  if (!linkError) {
    ASSERT_EQ(Convert(data.path(), "ENCO", "CART Chunk", dir / "in", dir / "linked", db), 0);
    EXPECT_FALSE(fs::exists(dir / "elsewhere.csv"));
  }

  // A file that is no database: the person is told, and every file keeps what it carries.
  WriteFileBytes(dir / "bad.dbf", "not a database at all, only text");
  ASSERT_EQ(Convert(data.path(), "ENCO", "CART Chunk", dir / "in", dir / "bad",
                    Args{"--database", PathText(dir / "bad.dbf")}, &err),
            0);
  EXPECT_NE(err.find("[Enco Database] The ENCO database could not be read: the header lengths"),
            std::string::npos)
      << err;
  EXPECT_FALSE(fs::exists(dir / "bad" / "dbf.csv"));

  // To ENCO: the ending in OutCue and the file's own name as the cut number.
  ASSERT_EQ(Convert(data.path(), "CART", "ENCO", dir / "in", dir / "enco"), 0);
  SNDFILE_CART_OR_SKIP(enco, dir / "enco" / "a-cart-rich.wav");
  EXPECT_NE(enco.find("out_cue=F\n"), std::string::npos) << enco;
  EXPECT_NE(enco.find("cut_id=a-cart-rich\n"), std::string::npos) << enco;
}

// The data chunk of a WAV file.
std::string DataOf(const fs::path& wav) {
  const std::string b = ReadFileBytes(wav);
  const auto at = b.find("data");
  if (at == std::string::npos || at + 8 > b.size()) return {};
  const uint32_t size = static_cast<unsigned char>(b[at + 4]) | (static_cast<unsigned char>(b[at + 5]) << 8) |
                        (static_cast<unsigned char>(b[at + 6]) << 16) |
                        (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 7])) << 24);
  return b.substr(at + 8, size);
}

TEST(CliConvert, Mp3SourcesAreDecodedAndTheirTagsReachTheRecord) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  fs::copy_file(test::CorpusDir() / "mutagen" / "silence-44-s.mp3", dir / "in" / "song.mp3");
  fs::copy_file(test::CorpusDir() / "minimp3" / "l2-fl13.bit", dir / "in" / "layer2.mp3");
  test::RunOptions merged = DataIn(data.path());
  merged.mergeStderr = true;
  const auto r =
      test::RunCli({"convert", "--from", "MP3", "--to", "CART Chunk", "--source", PathText(dir / "in"),
                    "--dest", PathText(dir / "out"), "--log", PathText(dir / "log.txt"), "--yes"},
                   merged);
  const int status = r.status;
  const std::string& out = r.out;
  EXPECT_EQ(status, 1) << out;  // a file failed
  EXPECT_NE(out.find("layer2.mp3: FAILED: Error during the conversion (the stream is MPEG audio Layer II"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("song.mp3: ok -> song.wav"), std::string::npos) << out;
  // Only the WAV: no temporary file, no copy of the source.
  EXPECT_EQ(test::FolderNames(dir / "out"), std::vector<std::string>{"song.wav"});
  const std::string log = ReadFileBytes(dir / "log.txt");
  EXPECT_NE(log.find("SUCCESS,song.wav,song.mp3,song,Silence,jzig,:00/0:04/C/2004,:00,0:04,0:04,C,"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("FAILED,layer2.mp3,layer2.mp3,"), std::string::npos) << log;

  if (test::HaveProgram("mpg123")) {
    ASSERT_EQ(RunCommand("mpg123 -q -w " + Quote(dir / "ref.wav") + " " + Quote(dir / "in" / "song.mp3")), 0);
    EXPECT_TRUE(DataOf(dir / "out" / "song.wav") == DataOf(dir / "ref.wav"));
  }
  SNDFILE_CART_OR_SKIP(cart, dir / "out" / "song.wav");
  EXPECT_NE(cart.find("title=Silence\n"), std::string::npos) << cart;
  EXPECT_NE(cart.find("artist=jzig\n"), std::string::npos) << cart;
  EXPECT_NE(cart.find("category=Silence\n"), std::string::npos) << cart;
  EXPECT_NE(cart.find("cut_id=song\n"), std::string::npos) << cart;
  EXPECT_NE(cart.find("producer_app_id=AX-MP3\n"), std::string::npos) << cart;
}

// What a target names after an MP3 is the WAV written for it; the destination keeps the MP3's time;
// the UTF-8 log shows the tag's text whole where the cart chunk's 8-bit fields cannot.
TEST(CliConvert, Mp3SourcesGiveTheirTargetsTheWavTheirTimeAndTheirText) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  const fs::path mp3 = dir / "in" / "utf16.mp3";
  fs::copy_file(test::CorpusDir() / "atldotnet" / "id3v2.3_UTF16.mp3", mp3);  // title "aa父bb"
  const auto then = fs::last_write_time(mp3) - std::chrono::hours(24 * 400);
  fs::last_write_time(mp3, then);
  struct Case {
    const char* to;
    const char* sidecar;  // the file beside the WAV, or empty
    const char* names;    // what the target's metadata names, found in the WAV or the sidecar
  } cases[] = {
      {"zetta", "utf16.xml", "<Cart>utf16</Cart>"},
      {"myriad", "utf16.xml", "<originalMediaLocation>utf16.wav</originalMediaLocation>"},
      {"enco", "", "utf16\0"},
      {"scot", "", "TF16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    const fs::path out = dir / c.to;
    ASSERT_EQ(Convert(data.path(), "mp3", c.to, dir / "in", out), 0);
    std::vector<std::string> expected{"utf16.wav"};
    if (*c.sidecar) expected.push_back(c.sidecar);
    EXPECT_EQ(test::FolderNames(out), expected);
    const std::string meta = ReadFileBytes(out / (*c.sidecar ? c.sidecar : "utf16.wav"));
    EXPECT_NE(meta.find(c.names), std::string::npos);
    EXPECT_EQ(meta.find(".mp3"), std::string::npos);
    EXPECT_EQ(fs::last_write_time(out / "utf16.wav"), then);
  }
  // The log shows what the files carry, and its warnings what they could not.
  const std::string log = ReadFileBytes(dir / "log.txt");
  EXPECT_NE(log.find(",utf16,aa?bb,"), std::string::npos) << log;
  EXPECT_NE(log.find("title: 1 character not in Windows-1252 replaced by ? (\"\"aa\xE7\x88\xB6"
                     "bb\"\")"),
            std::string::npos)
      << log;
}

// Intro, secondary tone and fade kept in TXXX frames (written here by mutagen) give the timers, the
// timing notation and the log times.
// Folders of MP3s and of Maestro .daf files with MPEG audio decode ahead on worker threads: the
// files written, the lines printed and the log are those of the job that decodes each file itself,
// and no temporary of the workers stays.
TEST(CliConvert, MpegFoldersDecodedAheadGiveWhatOneThreadGives) {
  TempDir dir;
  const char* mp3s[] = {"mutagen/silence-44-s.mp3",   "mutagen/id3v22-test.mp3",
                        "mutagen/no-tags.mp3",        "mutagen/silence-44-s-mpeg2.mp3",
                        "atldotnet/id3v2.4_UTF8.mp3", "atldotnet/truncated_frame.mp3",
                        "mutagen/silence-44-s-v1.mp3"};
  fs::create_directory(dir / "mp3");
  fs::create_directory(dir / "daf");
  int n = 0;
  for (const char* name : mp3s) {
    // Twice each, so that more files wait than there are workers.
    for (int copy = 0; copy < 2; ++copy) {
      const std::string stem = std::to_string(10 + n++) + "-" + fs::path(name).stem().string();
      fs::copy_file(test::CorpusDir() / name, dir / "mp3" / (stem + ".mp3"));
      // The same audio after a Maestro header (mono, 16 bits, 16 kHz as the header says; the
      // stream's own format wins), the length in 256-byte units.
      std::string mpeg = ReadFileBytes(test::CorpusDir() / name);
      const std::size_t sync = mpeg.find("\xFF\xFB");
      if (sync == std::string::npos) continue;
      mpeg = mpeg.substr(sync);
      mpeg.resize(mpeg.size() / 256 * 256);
      std::string header = test::MakeDafHeader(0x4018);
      bytes::Writer length;
      // The length the header gives: the audio's, none, more than the file holds, half of it.
      const uint32_t units = static_cast<uint32_t>(mpeg.size() / 256);
      const uint32_t lengths[] = {units, 0, units * 10, units / 2};
      length.le32(lengths[n % 4]);
      header.replace(108, 4, length.data());
      WriteFileBytes(dir / "daf" / (stem + ".daf"), header + mpeg);
    }
  }
  WriteFileBytes(dir / "mp3" / "50-not-audio.mp3", "this is no MP3 at all");
  // PCM audio, copied as it stands by the job, among the decoded ones; and MPEG that is none.
  WriteFileBytes(dir / "daf" / "15-pcm.daf", test::MakeDafHeader(0x4018) + test::PatternAudio(32000));
  WriteFileBytes(dir / "daf" / "50-not-audio.daf",
                 test::MakeDafHeader(0x4018) + "\xFF\xFBthis is no MPEG at all");
  struct Case {
    const char *from, *to, *folder;
    std::size_t written;  // files in the destination
  };
  for (const Case& c : {Case{"mp3", "zetta", "mp3", 28}, Case{"maestro", "cart-chunk", "daf", 0}}) {
    SCOPED_TRACE(c.folder);
    test::RunOptions options;
    options.env = {{"SOURCE_DATE_EPOCH", "1765400000"}, {"AIRFOLDEX_DATA", PathText(dir / "data")}};
    std::map<int, test::ProgramRun> runs;
    for (const int jobs : {1, 4}) {
      const std::string out = std::string(c.folder) + "-out" + std::to_string(jobs);
      runs[jobs] = test::RunCli({"convert", "--from", c.from, "--to", c.to, "--source",
                                 PathText(dir / c.folder), "--dest", PathText(dir / out), "--log",
                                 PathText(dir / (out + ".log")), "--yes", "--jobs", std::to_string(jobs)},
                                options);
      EXPECT_EQ(runs[jobs].status, 1) << runs[jobs].err;  // the one that is no MPEG fails
    }
    const auto withoutLogLine = [](std::string out) {
      const std::size_t at = out.find("Results log: ");
      return out.erase(at, out.find('\n', at) - at);
    };
    EXPECT_EQ(withoutLogLine(runs[1].out), withoutLogLine(runs[4].out));
    EXPECT_EQ(runs[1].err, runs[4].err);
    const std::string one = std::string(c.folder) + "-out1", four = std::string(c.folder) + "-out4";
    EXPECT_EQ(ReadFileBytes(dir / (one + ".log")), ReadFileBytes(dir / (four + ".log")));
    const auto names = test::FolderNames(dir / one);
    EXPECT_EQ(names, test::FolderNames(dir / four));  // no temporary left beside them
    if (c.written != 0) {
      EXPECT_EQ(names.size(), c.written);  // a WAV and its XMLDAT for each MP3
    }
    EXPECT_GT(names.size(), 10u) << runs[1].out;
    for (const auto& name : names) {
      // A sidecar names its WAV with the folder, which is the one thing that differs.
      const std::string written = ReplaceAll(ReadFileBytes(dir / one / name), one, four);
      EXPECT_TRUE(written == ReadFileBytes(dir / four / name)) << name;
    }
    // The job takes what the workers decoded: the files it creates in the destination are as many
    // as when it decodes each file itself (a decoding ahead that went unused would add its own).
    if (test::HaveProgram("strace") && RunCommand("strace -qq -e trace=none true >/dev/null 2>&1") == 0) {
      std::map<int, int> creates;
      for (const int jobs : {1, 4}) {
        const fs::path out = dir / (std::string(c.folder) + "-traced" + std::to_string(jobs));
        const fs::path trace = dir / "trace.txt";
        ASSERT_EQ(
            RunCommand("ASAN_OPTIONS=detect_leaks=0 AIRFOLDEX_DATA=" + Quote(dir / "data") +
                       " strace -f -qq -e trace=open,openat -o " + Quote(trace) + " " + test::CliPath() +
                       " convert --from " + c.from + " --to " + c.to + " --source " + Quote(dir / c.folder) +
                       " --dest " + Quote(out) + " --log " + Quote(dir / "traced.log") + " --yes --jobs " +
                       std::to_string(jobs) + " >/dev/null 2>&1"),
            1);
        std::istringstream lines(ReadFileBytes(trace));
        for (std::string line; std::getline(lines, line);) {
          creates[jobs] +=
              line.find("O_CREAT") != std::string::npos && line.find(out.string()) != std::string::npos;
        }
      }
      EXPECT_GT(creates[1], 10);
      EXPECT_EQ(creates[1], creates[4]);
    }
  }
  const auto refused = test::RunCli({"convert", "--from", "mp3", "--to", "zetta", "--source",
                                     PathText(dir / "mp3"), "--dest", PathText(dir / "out"), "--jobs", "0"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--jobs takes a number of threads"), std::string::npos) << refused.err;
}

TEST(CliConvert, Mp3TxxxFramesGiveTheTimes) {
  if (RunCommand("/usr/bin/python3 -c 'import mutagen' 2>/dev/null") != 0)
    GTEST_SKIP() << "mutagen is not installed";
  TempDir data, dir;
  fs::create_directory(dir / "in");
  const fs::path mp3 = dir / "in" / "timed.mp3";
  fs::copy_file(test::CorpusDir() / "mutagen" / "silence-44-s.mp3", mp3);
  WriteFileBytes(dir / "tag.py",
                 "from mutagen.id3 import ID3, TXXX\nt = ID3('" + mp3.string() +
                     "')\nt.add(TXXX(encoding=0, desc='Intro', text='00002000'))\n"
                     "t.add(TXXX(encoding=0, desc='Sec Tone', text='01000'))\n"
                     "t.add(TXXX(encoding=0, desc='No fade', text='1'))\nt.save(v2_version=3)\n");
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + Quote(dir / "tag.py")), 0);
  ASSERT_EQ(Convert(data.path(), "MP3", "CART Chunk", dir / "in", dir / "out"), 0);
  const std::string log = ReadFileBytes(dir / "log.txt");
  EXPECT_NE(log.find("SUCCESS,timed.wav,timed.mp3,timed,Silence,piman/jzig,:02/0:03/F/2004,:02,0:03,0:04,F,"),
            std::string::npos)
      << log;
  SNDFILE_CART_OR_SKIP(cart, dir / "out" / "timed.wav");
  EXPECT_NE(cart.find("timer0=INT :88200\n"), std::string::npos) << cart;   // 2 s at 44.1 kHz
  EXPECT_NE(cart.find("timer3=SEGs:132300\n"), std::string::npos) << cart;  // 4 s less 1 s
}

// Zetta (XMLDAT), Myriad (mediaItem) and Rivendell (rdxl): there and back, with a title that XML
// must escape, read by an independent XML reader on the way.
TEST(CliConvert, XmlSystemsThereAndBack) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  CartRecord r;
  SetFixedText(r.ChunkId, "cart");
  SetFixedText(r.Version, "0101");
  SetFixedTextNulPadded(r.Title, "Rock & Roll <Live>");
  SetFixedTextNulPadded(r.Artist, "Caf\xE9 Band");
  SetFixedTextNulPadded(r.CutID, "MUS77");
  SetFixedTextNulPadded(r.UserDef, ":01/0:02/F/1998");
  SetFixedText(r.PostTimers[0].Id, "INT ");
  r.PostTimers[0].Value = 8000;
  SetFixedText(r.PostTimers[2].Id, "AUDe");
  r.PostTimers[2].Value = 3 * 8000;
  SetFixedText(r.PostTimers[3].Id, "SEGs");
  r.PostTimers[3].Value = 2 * 8000;
  WriteFileBytes(dir / "in" / "song.wav",
                 test::MakeWavWithChunks(1, 8000, 16, RenderCartChunk(r), test::PatternAudio(3 * 16000), ""));
  const bool python = !test::kWindows && fs::exists("/usr/bin/python3");
  const struct {
    const char* system;
    const char* sidecar;  // beside the WAV, or empty
    const char* titlePath;
  } systems[] = {{"RCS NextGen/Zetta", "song.xml", "Title"},
                 {"Myriad", "song.xml", "title/title"},
                 {"Rivendell", "", ""}};
  for (const auto& sys : systems) {
    SCOPED_TRACE(sys.system);
    const fs::path out = dir / ("to-" + std::string(sys.system).substr(0, 3));
    ASSERT_EQ(Convert(data.path(), "CART", sys.system, dir / "in", out), 0);
    if (*sys.sidecar && python) {
      std::string title;
      EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import xml.etree.ElementTree as E; "
                           "d=open('" +
                               (out / sys.sidecar).string() +
                               "','rb').read().rstrip(bytes(1)); "
                               "print(E.fromstring(d).find('" +
                               sys.titlePath + "').text)\"",
                           &title),
                0);
      EXPECT_EQ(title, "Rock & Roll <Live>\n");
    }
    // The sidecar (or the chunk) brings the values back to a cart chunk.
    fs::remove_all(dir / "back");
    if (*sys.sidecar) {
      // Myriad reads its sidecar only for a WAV without cart chunk: give it one.
      fs::create_directory(dir / "back-in");
      WriteFileBytes(dir / "back-in" / "SONG.wav", test::MakePcmWav(test::PatternAudio(3 * 16000), 1, 8000));
      fs::copy_file(out / sys.sidecar, dir / "back-in" / "song.XML", fs::copy_options::overwrite_existing);
      ASSERT_EQ(Convert(data.path(), sys.system, "CART Chunk", dir / "back-in", dir / "back"), 0);
      fs::remove_all(dir / "back-in");
    } else {
      ASSERT_EQ(Convert(data.path(), sys.system, "CART Chunk", out, dir / "back"), 0);
    }
    const fs::path back = *sys.sidecar ? dir / "back" / "SONG.wav" : dir / "back" / "song.wav";
    SNDFILE_CART_OR_SKIP(cart, back);
    EXPECT_NE(cart.find("title=Rock & Roll <Live>\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("artist=Caf\xE9 Band\n"), std::string::npos) << cart;
    // The intro and the length come back too (as sample frames at 8 kHz).
    EXPECT_NE(cart.find("=INT :8000\n"), std::string::npos) << cart;
    EXPECT_NE(cart.find("=AUDe:24000\n"), std::string::npos) << cart;
  }
}

// A report is a CSV list: a later run of plain copies with it brings the metadata back, names with
// commas included; a file the list does not name fails with the reason, whatever Error Stops says.
TEST(CliConvert, AReportFeedsACsvRunThatBringsTheMetadataBack) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  WriteFileBytes(dir / "in" / "Song, with comma.wav", RichSource());
  WriteFileBytes(dir / "in" / "plain.wav", test::MakePcmWav(test::PatternAudio(16000), 1, 8000));
  ASSERT_EQ(Convert(data.path(), "cart", "report", dir / "in", dir / "report"), 0);
  // The same audio without its metadata, and the report beside it as the list.
  ASSERT_EQ(Convert(data.path(), "cart", "wav", dir / "in", dir / "plain"), 0);
  fs::copy_file(dir / "log.txt", dir / "plain" / "abc.csv");
  WriteFileBytes(dir / "plain" / "unlisted.wav", test::MakePcmWav(test::PatternAudio(16000), 1, 8000));
  const fs::path rules = dir / "rules.ini";
  std::string flags = "[Settings]\r\nErrorStops=1\r\n[CSV]\r\n";
  for (int i = 0; i <= 8; ++i) flags += "Flag" + std::to_string(i) + "=1\r\n";
  WriteFileBytes(rules, flags);
  std::string err;
  EXPECT_EQ(Convert(data.path(), "csv", "cart-chunk", dir / "plain", dir / "back",
                    Args{"--settings", PathText(rules)}, &err),
            1);
  EXPECT_NE(err.find("[WARNING!] Record Not Found in .CSV file."), std::string::npos) << err;
  EXPECT_EQ(test::FolderNames(dir / "back"), (std::vector<std::string>{"Song, with comma.wav", "plain.wav"}));
  SNDFILE_CART_OR_SKIP(cart, dir / "back" / "Song, with comma.wav");
  EXPECT_NE(cart.find("title=Caf\xE9 Sessions\n"), std::string::npos) << cart;
  EXPECT_NE(cart.find("artist=The Night Crew\n"), std::string::npos) << cart;
  EXPECT_NE(cart.find("cut_id=MUS1234\n"), std::string::npos) << cart;
  EXPECT_NE(cart.find("=INT :8000\n"), std::string::npos) << cart;
  EXPECT_NE(cart.find("out_cue=F\n"), std::string::npos) << cart;
  // The second run logs what the first reported.
  const std::string log = ReadFileBytes(dir / "log.txt");
  EXPECT_NE(log.find("SUCCESS,\"Song, with comma.wav\",\"Song, with comma.wav\",MUS1234,Caf\xC3\xA9 Sessions,"
                     "The Night Crew,:01/:01/F,:01,0:00,0:02,F,"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("FAILED,unlisted.wav,unlisted.wav,"), std::string::npos) << log;
}

// A list that cannot be read ends the run at once with its reason, instead of failing every file.
TEST(CliConvert, ACsvListThatCannotBeReadEndsTheRun) {
#ifdef _WIN32
  GTEST_SKIP() << "a file that cannot be read needs POSIX permissions";
#else
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
#endif
  TempDir data, dir;
  fs::create_directory(dir / "in");
  WriteFileBytes(dir / "in" / "a.wav", test::MakePcmWav(test::PatternAudio(1600), 1, 8000));
  WriteFileBytes(dir / "in" / "abc.csv", "SUCCESS,a.wav,a.wav,A,T,,,,,,,\n");
  fs::permissions(dir / "in" / "abc.csv", fs::perms::none);
  std::string err;
  EXPECT_EQ(Convert(data.path(), "csv", "cart-chunk", dir / "in", dir / "out", {}, &err), 2);
  EXPECT_NE(err.find("The CSV file abc.csv cannot be read (Permission denied)."), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "in" / "FAILED"));
}

// The naming options end to end: each names the written files as a person set it up, names built
// from data stay in the destination folder, and a second file landing on a name already written
// fails instead of replacing the first.
TEST(CliConvert, NamingAndRenamingNameTheWrittenFiles) {
  TempDir data, dir;
  const auto withCart = [](const char* title, const char* cut) {
    CartRecord r;
    SetFixedText(r.ChunkId, "cart");
    SetFixedText(r.Version, "0101");
    SetFixedTextNulPadded(r.Title, title);
    SetFixedTextNulPadded(r.Artist, "The Night Crew");
    SetFixedTextNulPadded(r.CutID, cut);
    SetFixedText(r.PostTimers[0].Id, "INT ");
    r.PostTimers[0].Value = 8000;
    SetFixedText(r.PostTimers[2].Id, "AUDe");
    r.PostTimers[2].Value = 2 * 8000;
    return test::MakeWavWithChunks(1, 8000, 16, RenderCartChunk(r), test::PatternAudio(2 * 16000), "");
  };
  const auto withoutTimers = [](const std::string& title) {
    CartRecord r;
    SetFixedText(r.ChunkId, "cart");
    SetFixedText(r.Version, "0101");
    SetFixedTextNulPadded(r.Title, title);
    SetFixedTextNulPadded(r.Artist, "The Night Crew");
    return test::MakeWavWithChunks(1, 8000, 16, RenderCartChunk(r), test::PatternAudio(2 * 16000), "");
  };
  WriteFileBytes(dir / "rename.csv", "Filename,Rename,CUTID\r\na.wav,New A,X1\r\n");
  struct Case {
    const char* name;
    std::string settings;  // the [Settings] lines
    std::map<std::string, std::string> sources;
    const char* macro;  // MACRO.txt, or empty
    std::vector<std::string> written;
    int status;
  } cases[] = {
      {"auto increment",
       "AutoIncrement=1\r\nAutoInc=MUS0099\r\n",
       {{"a.wav", withCart("One", "A1")}, {"b.wav", withCart("Two", "B1")}},
       "",
       {"MUS0099.wav", "MUS0100.wav"},
       0},
      {"rename list",
       "FileRename=1\r\nCutRename=1\r\nCSVFile=" + (dir / "rename.csv").string() + "\r\n",
       {{"a.wav", withCart("One", "A1")}, {"b.wav", withCart("Two", "B1")}},
       "",
       {"New A.wav", "b.wav"},
       0},
      {"artist and title, UTF-8",
       "FileName=1\r\nFilenaming=21\r\nSeparatorD=/-/\r\n",
       {{"a.wav", withCart("Caf\xE9 Sessions", "A1")}},
       "",
       {"Caf\xC3\xA9 Sessions - The Night Crew.wav"},
       0},
      // Windows refuses ":" in a name (it would name a stream inside another file).
      {"a cut number with a colon",
       "RenameCutID=1\r\n",
       {{"a.wav", withCart("One", "A:1?")}},
       "",
       {test::kWindows ? "A_1_.wav" : "A:1?.wav"},
       0},
      {"a cut number as name stays in the folder",
       "RenameCutID=1\r\n",
       {{"a.wav", withCart("One", "../up/A1")}},
       "",
       {".._up_A1.wav"},
       0},
      {"a name written twice",
       "FileName=1\r\nFilenaming=2\r\n",
       {{"a.wav", withCart("Same", "A1")}, {"b.wav", withCart("Same", "B1")}},
       "",
       {"Same.wav"},
       1},
      // A cart chunk without timers still names its file from its texts.
      {"a cart chunk without timers",
       "FileName=1\r\nFilenaming=12\r\nSeparatorD=/-/\r\n",
       {{"a.wav", withoutTimers("Jingle")}},
       "",
       {"The Night Crew - Jingle.wav"},
       0},
      // An item without a title keeps its own name and takes no number.
      {"track numbers",
       "FileName=1\r\nFilenaming=2\r\nAddTrackNo=1\r\n",
       {{"a.wav", withCart("One", "A1")}, {"b.wav", withCart("", "B1")}, {"c.wav", withCart("Three", "C1")}},
       "",
       {"01 One.wav", "02 Three.wav", "b.wav"},
       0},
      {"text replacements",
       "",
       {{"my_song.wav", withCart("One", "A1")}},
       "[macro]\r\nmacro1=replace _ with s\r\n",
       {"my song.wav"},
       0},
      {"data from the source name",
       "ReadFileName=1\r\nRenameCutID=0\r\nFileName=1\r\nFilenaming=12\r\n",
       {{"Abba - Waterloo.wav", test::MakePcmWav(test::PatternAudio(16000), 1, 8000)}},
       "",
       {"Abba - Waterloo.wav"},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path in = dir / "in", out = dir / "out";
    fs::remove_all(in);
    fs::remove_all(out);
    fs::create_directory(in);
    for (const auto& [name, bytes] : c.sources) WriteFileBytes(in / name, bytes);
    if (*c.macro) WriteFileBytes(in / "MACRO.txt", c.macro);
    WriteFileBytes(dir / "naming.ini", "[Settings]\r\n" + c.settings);
    std::string err;
    EXPECT_EQ(Convert(data.path(), "cart", "cart-chunk", in, out,
                      Args{"--settings", PathText(dir / "naming.ini")}, &err),
              c.status)
        << err;
    EXPECT_EQ(test::FolderNames(out), c.written);
  }
  // The cut numbers that the renaming gave.
  const std::string log = ReadFileBytes(dir / "log.txt");
  for (const char* line :
       {"SUCCESS,MUS0099.wav,a.wav,MUS0099,One,", "SUCCESS,MUS0100.wav,b.wav,MUS0100,Two,",
        "SUCCESS,New A.wav,a.wav,X1,One,", "SUCCESS,b.wav,b.wav,B1,Two,", "FAILED,Same.wav,b.wav,B1,Same,",
        "SUCCESS,Abba - Waterloo.wav,Abba - Waterloo.wav,Abba - Waterloo,Waterloo,Abba,"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

// Names outside ASCII wherever a person or a file gives one: the folders, the files (WAV and MP3),
// the results log, the data folder and the FAILED copies keep them whole, on Linux as on Windows.
TEST(CliConvert, NamesOutsideAsciiArriveWhole) {
  TempDir dir;
  const auto at = [](const fs::path& folder, std::string_view utf8) { return folder / test::TextPath(utf8); };
  const fs::path in = at(dir.path(), "Quelle ü"), out = at(dir.path(), "Ziel 日本");
  const fs::path data = at(dir.path(), "Daten ß"), log = at(dir.path(), "Bericht é.txt");
  fs::create_directory(in);
  WriteFileBytes(at(in, "Café ü.wav"), RichSource());
  WriteFileBytes(at(in, "日本語.wav"), test::MakePcmWav(test::PatternAudio(1600), 1, 8000));
  WriteFileBytes(at(in, "Ünlesbar ö.wav"), "not a WAV");
  const auto r = test::RunCli({"convert", "--from", "cart", "--to", "zetta", "--source", PathText(in),
                               "--dest", PathText(out), "--log", PathText(log), "--yes"},
                              DataIn(data));
  EXPECT_EQ(r.status, 1) << r.out << r.err;  // the file that is no WAV
  for (const std::string& line :
       std::vector<std::string>{"Café ü.wav: ok", "日本語.wav: ok", "Results log: " + PathText(log) + "\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
  EXPECT_EQ(test::FolderNames(out),
            (std::vector<std::string>{"Café ü.wav", "Café ü.xml", "日本語.wav", "日本語.xml"}));
  const std::string text = ReadFileBytes(log);
  for (const char* line : {"SUCCESS,Café ü.wav,Café ü.wav,MUS1234,Café Sessions,The Night Crew,",
                           "SUCCESS,日本語.wav,日本語.wav,", "FAILED,Ünlesbar ö.wav,Ünlesbar ö.wav,"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_EQ(ReadFileBytes(at(in / "FAILED", "Ünlesbar ö.wav")), "not a WAV");
  EXPECT_TRUE(fs::exists(data / "Airfoldex.INI"));

  // inspect names the file as it was given.
  const auto inspected = test::RunCli({"inspect", PathText(at(out, "Café ü.wav"))});
  EXPECT_EQ(inspected.status, 0);
  EXPECT_EQ(inspected.out.rfind(PathText(at(out, "Café ü.wav")) + "\n", 0), 0u) << inspected.out;

  // An MP3: Tagwell opens it by its UTF-8 name, and the WAV written for it keeps the name.
  const fs::path mp3In = at(dir.path(), "Chansons");
  fs::create_directory(mp3In);
  fs::copy_file(test::CorpusDir() / "mutagen" / "silence-44-s.mp3", at(mp3In, "Chanson é 歌.mp3"));
  const auto tags = test::RunCli({"tags", PathText(at(mp3In, "Chanson é 歌.mp3")), "--set", "title=Été"});
  EXPECT_EQ(tags.status, 0) << tags.err;
  EXPECT_NE(tags.out.find("ID3v2.Title: Été\n"), std::string::npos) << tags.out;
  EXPECT_EQ(Convert(data, "mp3", "cart-chunk", mp3In, at(dir.path(), "Wellen")), 0);
  EXPECT_EQ(test::FolderNames(at(dir.path(), "Wellen")), std::vector<std::string>{"Chanson é 歌.wav"});
}

// A sidecar that cannot be put in place takes its audio with it: neither is left.
TEST(CliConvert, ASidecarAndItsAudioAppearTogetherOrNotAtAll) {
  TempDir data, dir;
  fs::create_directory(dir / "in");
  WriteFileBytes(dir / "in" / "song.wav", RichSource());
  fs::create_directories(dir / "out" / "song.xml" / "taken");  // a folder where the sidecar goes
  std::string err;
  EXPECT_EQ(Convert(data.path(), "CART", "Myriad", dir / "in", dir / "out", {}, &err), 1) << err;
  EXPECT_EQ(test::FolderNames(dir / "out"), std::vector<std::string>{"song.xml"});
  EXPECT_EQ(test::FolderNames(dir / "out" / "song.xml"), std::vector<std::string>{"taken"});
}

// An MP3 is looked at before it is converted: the record its ID3 tags and its length give, with
// the times the decoding will have (164736 sample frames, as mpg123 decodes it).
TEST(CliInspect, AnMp3ShowsTheRecordItsTagsGive) {
  const auto r = test::RunCli(
      {"inspect", "--from", "mp3", PathText(test::CorpusDir() / "mutagen" / "silence-44-s.mp3")});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"Title               Silence", "Artist              jzig",
                           "CutID               silence-44-s", "UserDef             :00/0:04/C/2004",
                           "'AUDe'     164736  3.736 s", "2 ch, 44100 Hz, 16 bit: 164736 sample frames"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

TEST(CliInspect, JsonCarriesTheAgreedKeys) {
  TempDir dir;
  WriteFileBytes(dir / "cafe.wav", RichSource());
  // The text form names what it found and prints the record.
  const auto text = test::RunCli({"inspect", PathText(dir / "cafe.wav")});
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("CartFound, ListFound"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Caf\xC3\xA9 Sessions"), std::string::npos) << text.out;

  if (test::kWindows || !fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3 to read the JSON";
  const auto json = test::RunCli({"inspect", "--json", PathText(dir / "cafe.wav")});
  const std::string& out = json.out;
  ASSERT_EQ(json.status, 0) << out;
  WriteFileBytes(dir / "out.json", out);
  const std::string check =
      "import json,sys\n"
      "a=json.loads(open(sys.argv[1]).read())\n"
      "assert isinstance(a,list) and len(a)==1,a\n"
      "o=a[0]\n"
      "assert "
      "set(o)=={'file','from','chunks','format','flags','list','disp','record','timers','notes'},sorted(o)\n"
      "assert o['list']=={'IART':'The Night Crew','INAM':'Caf\\u00e9 Sessions'},o['list']\n"
      "assert [c['id'] for c in o['chunks']]==['fmt ','cart','data','LIST'],o['chunks']\n"
      "assert set(o['format'])=={'FormatTag','Channels','SamplesPerSec','AvgBytesPerSec','BlockAlign',"
      "'BitsPerSample','DataOffset','DataSize'}\n"
      "assert o['from']=='CART' and o['flags']['CartFound'] and o['flags']['ListFound']\n"
      "assert o['record']['Title']=='Caf\\u00e9 Sessions' and 'LevelReference' in o['record']\n"
      "t=o['timers'][0]\n"
      "assert (t['slot'],t['id'],t['value'],t['seconds'])==(0,'INT ',8000,1),t\n"
      "assert o['timers'][7]=={'slot':7,'id':'','value':None,'seconds':None},o['timers'][7]\n";
  WriteFileBytes(dir / "check.py", check);
  std::string result;
  EXPECT_EQ(
      RunCommand("/usr/bin/python3 " + Quote(dir / "check.py") + " " + Quote(dir / "out.json") + " 2>&1",
                 &result),
      0)
      << result << out;
}

}  // namespace
}  // namespace airfoldex
