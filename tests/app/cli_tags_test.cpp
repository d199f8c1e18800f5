// airfoldex-cli tags: what Tagwell reads from an MP3 file, and --set writing both of its tags.

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::CorpusDir;
using test::ReadFileBytes;
using test::RunCommand;
using test::TempDir;

using Args = std::vector<std::string>;
using test::PathText;

// airfoldex-cli tags with these arguments; stderr joins stdout when asked.
test::ProgramRun Tags(Args args, bool withStderr = false) {
  args.insert(args.begin(), "tags");
  test::RunOptions options;
  options.mergeStderr = withStderr;
  return test::RunCli(args, options);
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

bool HasLine(const std::string& out, const std::string& line) {
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

TEST(CliTags, PrintsBothTagsAndTheFrameList) {
  const auto r = Tags({PathText(CorpusDir() / "mutagen" / "silence-44-s.mp3")});
  EXPECT_EQ(r.status, 0);
  // Only what holds something: no empty field, no genre 255.
  EXPECT_EQ(r.out.find(": \n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ID3v1.Comment"), std::string::npos) << r.out;
  for (const char* line : {"HasID3v1Tag: True", "ID3v1.Title: Silence", "ID3v1.Track: 2", "HasID3v2Tag: True",
                           "ID3v2.TagVersion: 3", "ID3v2.Artist: jzig", "ID3v2.FrameCount: 8",
                           "Frame TPE1 1: piman", "Frame TPE1 2: jzig", "Frame TRCK 1: 02/10"}) {
    EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
  }
  const auto pictures = Tags({PathText(CorpusDir() / "atldotnet" / "id3v2.3_UTF16.mp3")});
  EXPECT_TRUE(HasLine(pictures.out, "Frame APIC 1: (4719 bytes)")) << pictures.out;
  EXPECT_TRUE(HasLine(pictures.out, "Frame TXXX 2: TEST\\0xxx")) << pictures.out;
}

TEST(CliTags, SetWritesBothTagsInUtf8OutAndIn) {
  TempDir dir;
  const fs::path mp3 = dir / "song.mp3";
  fs::copy_file(CorpusDir() / "mutagen" / "no-tags.mp3", mp3);
  const auto r =
      Tags({PathText(mp3), "--set", "title=Café €", "--set", "artist=이소라", "--set", "album=Alb", "--set",
            "year=2021", "--set", "comment=Hi", "--set", "genre=rock", "--set", "track=3/12"});
  ASSERT_EQ(r.status, 0);
  // ID3v2 keeps every character; ID3v1 holds ISO-8859-1 only.
  for (const char* line :
       {"HasID3v1Tag: True", "ID3v1.Title: Café ?", "ID3v1.Artist: ???", "ID3v1.Year: 2021",
        "ID3v1.Comment: Hi", "ID3v1.Track: 3", "ID3v1.Genre: 17 Rock", "HasID3v2Tag: True",
        "ID3v2.Title: Café €", "ID3v2.Artist: 이소라", "ID3v2.Album: Alb", "ID3v2.Track: 3/12",
        "ID3v2.Genre: 17 Rock", "ID3v2.OtherGenreName: Rock", "Frame TCON 1: (17)"}) {
    EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
  }
  const std::string err = Tags({PathText(mp3), "--set", "artist=이소라"}).err;
  EXPECT_NE(err.find("warning: the ID3v1 tag holds ISO-8859-1 only; the artist"), std::string::npos) << err;
  // A genre outside the list lives in ID3v2 only.
  // (Genre 255 is none: no line for it.)
  const auto other = Tags({PathText(mp3), "--set", "genre=Polka Dot"});
  EXPECT_EQ(other.out.find("Genre: 255"), std::string::npos) << other.out;
  EXPECT_EQ(other.out.find("ID3v1.Genre"), std::string::npos) << other.out;
  EXPECT_TRUE(HasLine(other.out, "ID3v2.OtherGenreName: Polka Dot")) << other.out;
  EXPECT_EQ(Tags({PathText(mp3)}).out, other.out);
}

TEST(CliTags, RefusesBadRequestsAndReportsTagwellErrors) {
  TempDir dir;
  const fs::path mp3 = dir / "song.mp3";
  fs::copy_file(CorpusDir() / "mutagen" / "no-tags.mp3", mp3);
  const std::string original = ReadFileBytes(mp3);
  const std::string m = PathText(mp3);
  for (const Args& args : {Args{}, Args{m, "--set", "colour=red"}, Args{m, "--set", "title"},
                           Args{m, "--set", "track=x"}, Args{m, "--set"}}) {
    EXPECT_EQ(Tags(args).status, 2) << (args.empty() ? "" : args.back());
  }
  EXPECT_EQ(ReadFileBytes(mp3), original);

  const auto missing = Tags({PathText(dir / "missing.mp3")}, true);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("[Tagwell.cMP3ID3v1] Error 53: File not found"), std::string::npos)
      << missing.out;
}

std::string Syncsafe(uint32_t n) {
  return {static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F),
          static_cast<char>((n >> 7) & 0x7F), static_cast<char>(n & 0x7F)};
}

std::string Be32(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 8) & 0xFF),
          static_cast<char>(n & 0xFF)};
}

// The audio of a real MP3 (mutagen's silence-44-s.mp3 after its 1,314-byte tag).
std::string RealAudio() { return ReadFileBytes(CorpusDir() / "mutagen" / "silence-44-s.mp3").substr(1314); }

// A version 2.3 tag whose declared size covers a title, a frame with a damaged id and 100 KB after it.
std::string DamagedTag(uint32_t declaredBody) {
  std::string body = "TIT2" + Be32(4) + std::string(2, '\0') + std::string("\0Old", 4) +
                     "\x01"
                     "BAD" +
                     Be32(100000) + std::string(2, '\0') + std::string(100000, 'A');
  body.resize(std::max<std::size_t>(body.size(), declaredBody), '\0');
  return "ID3\x03" + std::string(2, '\0') + Syncsafe(declaredBody) + body.substr(0, declaredBody);
}

std::string Decoded(const fs::path& mp3) {
  std::string samples;
  RunCommand("mpg123 -q -s " + Quote(mp3) + " 2>/dev/null", &samples);
  return samples;
}

// A damaged frame inside a tag used to make the tag seem to end at the damage: the 100 KB after it
// stayed between the new tag and the audio, and players found no audio. The whole declared area is
// replaced when the audio starts where it ends; when it starts neither there nor at the damage, the
// file is left as it is.
TEST(CliTags, RegressionADamagedTagNeverHidesTheAudio) {
  if (!test::HaveProgram("mpg123")) GTEST_SKIP() << "mpg123 is not installed";
  TempDir dir;
  const std::string audio = RealAudio();
  const fs::path mp3 = dir / "damaged.mp3";
  const uint32_t body = 4 + 4 + 2 + 4 + 4 + 4 + 2 + 100000;
  test::WriteFileBytes(mp3, DamagedTag(body) + audio);
  const std::string before = Decoded(mp3);
  ASSERT_FALSE(before.empty());
  const auto r = Tags({PathText(mp3), "--set", "title=New"}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(HasLine(r.out, "ID3v2.Title: New")) << r.out;
  EXPECT_EQ(Decoded(mp3), before);
  // The audio follows the new tag directly, up to its ID3v1 tag (the last 128 bytes, rewritten).
  const std::string after = ReadFileBytes(mp3);
  const std::string frames = audio.substr(0, audio.size() - 128);
  EXPECT_TRUE(after.compare(after.size() - audio.size(), frames.size(), frames) == 0);
  EXPECT_EQ(after.size(), 10 + body + audio.size()) << "the new tag takes the whole declared area";

  // A real tag damaged at each of its frames: whatever Tagwell decides, the audio decodes the same.
  const std::string real = ReadFileBytes(CorpusDir() / "mutagen" / "silence-44-s.mp3");
  for (const std::size_t frame : {25, 43, 58, 89, 120, 154}) {
    for (const char* damage : {"\x01", "\x7F"}) {
      SCOPED_TRACE(frame);
      std::string mutated = real;
      mutated[frame] = damage[0];
      const fs::path m = dir / "mutated.mp3";
      test::WriteFileBytes(m, mutated);
      const std::string decoded = Decoded(m);
      Tags({PathText(m), "--set", "title=New", "--set", "artist=Someone"});
      EXPECT_TRUE(Decoded(m) == decoded);
    }
  }

  // The declared size ends inside the 100 KB: neither there nor at the damage does audio start.
  const fs::path unclear = dir / "unclear.mp3";
  test::WriteFileBytes(unclear, DamagedTag(50000) + std::string(50030, 'A') + audio);
  const std::string original = ReadFileBytes(unclear);
  const auto refused = Tags({PathText(unclear), "--set", "title=New"}, true);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("is damaged and where it ends is unclear"), std::string::npos) << refused.out;
  EXPECT_EQ(ReadFileBytes(unclear), original);
}

// Only MP3s are written: a broadcast WAV, an empty file and random bytes are refused as they are.
TEST(CliTags, RegressionOnlyFilesWithMpegAudioAreWritten) {
  TempDir dir;
  const std::pair<const char*, std::string> files[] = {
      {"broadcast.wav", test::MakePcmWav(test::PatternAudio(4000))},
      {"empty.mp3", ""},
      {"random.mp3", test::PatternAudio(20000)},
      // Real broadcast WAVs: PCM whose bytes look like MPEG frames, and MPEG audio inside RIFF.
      {"cc_0101.wav", ReadFileBytes(CorpusDir() / "wavefile" / "cc_0101.wav")},
      {"bwf.wav", ReadFileBytes(CorpusDir() / "go-audio-wav" / "bwf.wav")},
      {"test_bwf.wav", ReadFileBytes(CorpusDir() / "nu_wav" / "test_bwf.wav")},
  };
  for (const auto& [name, bytes] : files) {
    test::WriteFileBytes(dir / name, bytes);
    const auto r = Tags({PathText(dir / name), "--set", "title=X"}, true);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.out.find("is not a valid MP3 file."), std::string::npos) << name << r.out;
    EXPECT_EQ(ReadFileBytes(dir / name), bytes) << name;
  }
  // Reading a WAV is an error too, not a file without tags.
  const auto wav = Tags({PathText(dir / "broadcast.wav")}, true);
  EXPECT_EQ(wav.status, 1);
  EXPECT_NE(wav.out.find("is not a valid MP3 file: it is a RIFF (WAV) file."), std::string::npos) << wav.out;
}

// Both tags or neither: a disk with no room left fails the update before either tag is written.
TEST(CliTags, RegressionAnUpdateIsAllOrNothing) {
  if (test::kWindows) GTEST_SKIP() << "a small file system to fill needs mount (Linux)";
  TempDir dir;
  const fs::path full = dir / "full";
  fs::create_directory(full);
  if (RunCommand("mount -t tmpfs -o size=256k tmpfs " + Quote(full) + " 2>/dev/null") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  struct Unmount {
    fs::path at;
    ~Unmount() { RunCommand("umount " + at.string() + " 2>/dev/null"); }
  } unmount{full};
  const fs::path mp3 = full / "song.mp3";
  fs::copy_file(CorpusDir() / "mutagen" / "silence-44-s.mp3", mp3);  // its tag has room for a title
  RunCommand("dd if=/dev/zero of=" + Quote(full / "filler") + " bs=4k 2>/dev/null");
  const std::string original = ReadFileBytes(mp3);
  const auto r = Tags({PathText(mp3), "--set", "title=Changed", "--set", "comment=Both"}, true);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(ReadFileBytes(mp3), original);
}

}  // namespace
}  // namespace airfoldex
