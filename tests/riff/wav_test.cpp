#include "riff/wav.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "model/platform.h"
#include "riff/bytes.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::MakePcmWav;
using test::PatternAudio;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

std::string Chunk(std::string_view id, std::string_view body) {
  bytes::Writer w;
  const auto at = w.BeginChunk(id);
  w.raw(body);
  w.EndChunk(at);
  return w.data();
}

// A chunk header with a size field that need not match what follows.
std::string Header(std::string_view id, uint32_t size) {
  bytes::Writer w;
  w.fixed(id, 4);
  w.le32(size);
  return w.data();
}

std::string Riff(std::string_view chunks) {
  bytes::Writer w;
  w.raw("RIFF");
  w.le32(static_cast<uint32_t>(chunks.size() + 4));
  w.raw("WAVE");
  w.raw(chunks);
  return w.data();
}

// A PCM fmt chunk; withCbSize gives the 18-byte form ending in a zero extension size.
std::string PcmFmt(bool withCbSize = false, uint16_t channels = 2, uint32_t rate = 44100,
                   uint16_t bits = 16) {
  bytes::Writer w;
  const auto align = static_cast<uint16_t>(channels * bits / 8);
  w.le16(1);             // format tag: PCM
  w.le16(channels);      // channels
  w.le32(rate);          // samples per second
  w.le32(rate * align);  // average bytes per second
  w.le16(align);         // block align
  w.le16(bits);          // bits per sample
  if (withCbSize) w.le16(0);
  return Chunk("fmt ", w.data());
}

std::string InfoList(std::string_view title) { return Chunk("LIST", "INFO" + Chunk("INAM", title)); }

// Audio that holds the text "data", as a title or sample values may.
std::string AudioWithDataText(std::size_t length = 1000) {
  std::string audio = PatternAudio(length);
  audio.replace(100, 4, "data");
  return audio;
}

std::string Le32(uint32_t v) {
  bytes::Writer w;
  w.le32(v);
  return w.data();
}

uint32_t Le32At(const std::string& s, std::size_t at) { return bytes::le32(s.data() + at); }

struct LayoutCase {
  std::string name;
  std::string bytes;
  uint64_t fmtOffset;
  uint64_t dataOffset;
  int32_t prefixOffset;
  bool junkFirst;
  bool wellFormed;
};

std::vector<LayoutCase> LayoutCases() {
  const std::string audio = AudioWithDataText();
  const std::string plainAudio(1000, '\x11');
  const std::string data = Chunk("data", audio);
  const std::string fact = Chunk("fact", Le32(250));
  const std::string air = Chunk("AIR1", std::string("FILE#2048") + std::string(2039, ' '));
  const std::string air7 = Chunk("AIR7", std::string(2048, '\0'));
  return {
      {"Plain16ByteFmt", Riff(PcmFmt() + data), 12, 36, 0, false, true},
      {"Fmt18ThenData", Riff(PcmFmt(true) + data), 12, 38, 0, false, true},
      {"Fmt18FactData", Riff(PcmFmt(true) + fact + data), 12, 50, 0, false, true},
      {"BextFirst", Riff(Chunk("bext", std::string(602, '\0')) + PcmFmt() + data), 622, 646, 0, false, true},
      {"CartFirst", Riff(Chunk("cart", "0101" + std::string(2044, ' ')) + PcmFmt() + data), 2068, 2092, 0,
       false, true},
      // A title holding "data" before the audio, audio holding "data", and a trailing title "data".
      {"DataTextInTitlesAndAudio", Riff(PcmFmt() + InfoList("metadata") + data + InfoList("data")), 12, 64, 0,
       false, true},
      {"Air1First", Riff(air + PcmFmt(true) + fact + data), 2068, 2106, 12, false, true},
      {"Air7First", Riff(air7 + air + PcmFmt(true) + fact + data), 4124, 4162, 2068, false, true},
      {"ListFirst", Riff(InfoList("Song") + PcmFmt() + data), 36, 60, 20, false, true},
      {"JunkFirst", Riff(Chunk("JUNK", std::string(28, '\0')) + PcmFmt() + data), 48, 72, 0, true, true},
      // Damaged chunk lists: the leading chunk's layout is the way in.
      {"Air1WithWrongSize", Riff(Header("AIR1", 0xFFFFFFF0u) + air.substr(8) + PcmFmt(true) + fact + data),
       2068, 2106, 12, false, false},
      {"JunkWithWrongSize", Riff(Header("JUNK", 0x7FFFFFFFu) + std::string(28, '\0') + PcmFmt() + data), 48,
       72, 0, true, false},
      {"GarbageBetweenFmtAndData", Riff(PcmFmt() + std::string(8, '\x01') + Chunk("data", plainAudio)), 12,
       44, 0, false, false},
      {"BextWithWrongSizeThenFmt",
       Riff(Header("bext", 0xFFFFFF00u) + std::string(602, '\0') + PcmFmt() + data), 622, 646, 0, false,
       false},
  };
}

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class IdentifyLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(IdentifyLayoutTest, FindsFmtAndData) {
  const LayoutCase& c = GetParam();
  TempDir dir;
  const auto path = dir / "in.wav";
  WriteFileBytes(path, c.bytes);

  WaveFormat format;
  WavLayout layout;
  ASSERT_TRUE(IdentifyWav(SourceFile(path), format, layout));
  EXPECT_EQ(format, (WaveFormat{1, 2, 44100, 176400, 4, 16}));
  EXPECT_TRUE(layout.FmtFound);
  EXPECT_EQ(layout.FmtOffset, c.fmtOffset);
  EXPECT_EQ(layout.DataOffset, c.dataOffset);
  EXPECT_EQ(layout.DataSize, 1000u);
  EXPECT_EQ(layout.AudioBytes, 1000u);
  EXPECT_EQ(layout.PrefixOffset, c.prefixOffset);
  EXPECT_EQ(layout.JunkFirst, c.junkFirst);
  EXPECT_EQ(layout.ChunkListWellFormed, c.wellFormed);
  EXPECT_EQ(std::string(layout.RiffHeader.data(), 4), "RIFF");
  EXPECT_EQ(layout.FmtBody, c.bytes.substr(c.fmtOffset + 8, layout.FmtChunkSize));
}

INSTANTIATE_TEST_SUITE_P(Layouts, IdentifyLayoutTest, testing::ValuesIn(LayoutCases()),
                         [](const auto& info) { return info.param.name; });

TEST(IdentifyWav, FollowIdIsTheChunkAfterFmt) {
  TempDir dir;
  const auto path = dir / "in.wav";
  WriteFileBytes(path, Riff(PcmFmt(true) + Chunk("fact", Le32(7)) + Chunk("data", "abcd")));
  WaveFormat format;
  WavLayout layout;
  ASSERT_TRUE(IdentifyWav(SourceFile(path), format, layout));
  EXPECT_EQ(layout.FmtChunkSize, 18);
  EXPECT_EQ(std::string(layout.FollowId.data(), 4), "fact");
  EXPECT_EQ(layout.FollowSize, 4);
}

// A data chunk whose id is in upper case after an 18-byte fmt chunk is the audio; it is the
// container's own chunk, never one to keep after the audio (which would hold the audio twice).
TEST(IdentifyWav, ADataIdInUpperCaseIsTheAudio) {
  TempDir dir;
  const auto path = dir / "in.wav";
  WriteFileBytes(path, Riff(PcmFmt(true) + Chunk("DATA", "abcdefgh")));
  WaveFormat format;
  WavLayout layout;
  ASSERT_TRUE(IdentifyWav(SourceFile(path), format, layout));
  EXPECT_EQ(layout.DataOffset, 38u);
  EXPECT_EQ(layout.AudioBytes, 8u);
  EXPECT_TRUE(OtherChunks(layout, "").empty());
}

TEST(IdentifyWav, FailureZeroesThePreviousFormat) {
  TempDir dir;
  const auto good = dir / "good.wav";
  WriteFileBytes(good, MakePcmWav(PatternAudio(64)));
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"NoFmt", Riff(Chunk("bext", std::string(100, '\0')) + Chunk("data", "abcd"))},
      {"FmtTooSmall", Riff(Chunk("fmt ", "\xff\xff") + Chunk("data", ""))},
      {"FmtWithoutChannels", Riff(PcmFmt(false, 0) + Chunk("data", "abcd"))},
      // A damaged channel count: no program could open the WAV we would write.
      {"FmtWithThousandsOfChannels", Riff(PcmFmt(false, 9474) + Chunk("data", "abcd"))},
      // Sample rates and sample sizes that ffprobe and sox refuse.
      {"RateOfAllOnes", Riff(PcmFmt(false, 2, 0xFFFFFFFFu) + Chunk("data", "abcd"))},
      {"PcmWithoutSampleSize", Riff(PcmFmt(false, 2, 44100, 0) + Chunk("data", "abcd"))},
      {"PcmOf65535Bits", Riff(PcmFmt(false, 1, 44100, 65535) + Chunk("data", "abcd"))},
      // 32-bit stereo in frames of 2 bytes: the frame cannot hold its samples.
      {"FramesSmallerThanTheirSamples", Riff([] {
         std::string fmt = PcmFmt(false, 2, 44100, 32);
         fmt.replace(20, 2, std::string("\x02\x00", 2));  // block align
         return fmt;
       }() + Chunk("data", "abcd"))},
      {"NoData", Riff(PcmFmt() + Chunk("LIST", "INFO"))},
      {"TooShort", "RIFF"},
      {"Empty", ""},
  };
  for (const auto& [name, bytes] : bad) {
    SCOPED_TRACE(name);
    WaveFormat format;
    WavLayout layout;
    ASSERT_TRUE(IdentifyWav(SourceFile(good), format, layout));
    const auto path = dir / (name + ".wav");
    WriteFileBytes(path, bytes);
    Diagnostics diag;
    EXPECT_FALSE(IdentifyWav(SourceFile(path), format, layout, &diag));
    EXPECT_EQ(format, WaveFormat{});
    EXPECT_FALSE(layout.FmtFound);
    EXPECT_FALSE(diag.empty());
  }
  WaveFormat format;
  WavLayout layout;
  EXPECT_FALSE(IdentifyWav(SourceFile(dir / "missing.wav"), format, layout));
}

// A streaming writer that never filled in the data size (0xFFFFFFFF or 0) leaves audio that runs
// to the chunks ending the file, or to its end, as ffprobe and libsndfile read it.
TEST(IdentifyWav, AudioWithoutItsSizeRunsToTheChunksThatEndTheFile) {
  TempDir dir;
  const std::string audio = std::string(101, 'x');  // 25 stereo 16-bit frames and a stray byte
  const std::string info = Chunk("LIST", "INFO" + Chunk("INAM", "Title"));
  struct Case {
    std::string name;
    std::string bytes;
    uint64_t audioBytes;  // whole frames
  };
  const Case cases[] = {
      {"unknown size, nothing after", Riff(PcmFmt() + Header("data", 0xFFFFFFFFu) + audio), 100},
      {"size 0, nothing after", Riff(PcmFmt() + Header("data", 0) + audio), 100},
      {"size 0, pad byte and LIST after",
       Riff(PcmFmt() + Header("data", 0) + audio + std::string(1, '\0') + info), 100},
      {"unknown size, LIST after", Riff(PcmFmt() + Header("data", 0xFFFFFFFFu) + audio + info), 100},
      {"size 0 and nothing", Riff(PcmFmt() + Header("data", 0)), 0},
      // An empty data chunk and the file's other chunks after it: those are no audio.
      {"size 0, chunks after", Riff(PcmFmt() + Header("data", 0) + Chunk("umid", "0123") + info), 0},
      {"mono 8-bit keeps every byte", Riff(PcmFmt(false, 1, 8000, 8) + Header("data", 0) + audio), 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "in.wav";
    WriteFileBytes(path, c.bytes);
    WaveFormat format;
    WavLayout layout;
    Diagnostics diag;
    ASSERT_TRUE(IdentifyWav(SourceFile(path), format, layout, &diag));
    EXPECT_EQ(layout.AudioBytes, c.audioBytes);
  }
}

TEST(WalkChunks, DistrustsTheFile) {
  TempDir dir;
  const auto path = dir / "in.wav";
  bool wellFormed = true;

  // A size that would overflow an unsigned sum is clamped, not followed.
  WriteFileBytes(path, Riff(PcmFmt() + Header("LIST", 0xFFFFFFF8u) + "INFO"));
  Diagnostics diag;
  auto chunks = WalkChunks(SourceFile(path), &wellFormed, &diag);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_TRUE(chunks[1].clamped);
  EXPECT_FALSE(wellFormed);
  ASSERT_EQ(diag.size(), 1u);
  EXPECT_EQ(diag[0].code, "chunk-clamped");
  EXPECT_EQ(diag[0].chunk, "LIST");
  EXPECT_EQ(diag[0].offset, 36u);

  // Thousands of empty chunks stop at the cap.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += Header("JUNK", 0);
  WriteFileBytes(path, Riff(many));
  chunks = WalkChunks(SourceFile(path), &wellFormed);
  EXPECT_EQ(chunks.size(), 4096u);
  EXPECT_FALSE(wellFormed);

  // An odd data chunk without its final pad byte still ends the list properly.
  WriteFileBytes(path, Riff(PcmFmt() + Header("data", 3) + "abc"));
  chunks = WalkChunks(SourceFile(path), &wellFormed);
  EXPECT_EQ(chunks.size(), 2u);
  EXPECT_TRUE(wellFormed);

  // A writer that left out the pad byte in the middle: the next chunk follows directly.
  WriteFileBytes(path, Riff(PcmFmt() + Header("data", 3) + "abc" + InfoList("x")));
  diag.clear();
  chunks = WalkChunks(SourceFile(path), &wellFormed, &diag);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[2].id, "LIST");
  EXPECT_EQ(chunks[2].offset, 47u);
  EXPECT_TRUE(wellFormed);
  ASSERT_EQ(diag.size(), 1u);
  EXPECT_EQ(diag[0].code, "pad-missing");

  // Not a RIFF WAVE file: no chunk list.
  WriteFileBytes(path, "ID3\x04" + std::string(100, '\0'));
  EXPECT_TRUE(WalkChunks(SourceFile(path), &wellFormed).empty());
  EXPECT_FALSE(wellFormed);
}

// ---- Files made by other programs ----

struct CorpusCase {
  const char* file;
  bool identifies;
  uint64_t fmtOffset;
  uint64_t dataOffset;
  uint64_t audioBytes;
  uint16_t formatTag;
  bool wellFormed;
};

TEST(IdentifyWav, CorpusFiles) {
  const CorpusCase cases[] = {
      {"go-audio-wav/bwf.wav", true, 622, 646, 21861, 1, true},  // RIFF size leaves out the final pad
      {"go-audio-wav/padded24b.wav", true, 12, 12280, 11140, 1, true},
      {"wavefile/60315.wav", true, 12, 3454, 642116, 0x50, true},  // MPEG Layer II BWF
      {"nu_wav/test_bwf.wav", true, 12, 2802, 1917995, 0x50, true},
      {"wave-chunk-parser/invalid_wrong_order.wav", true, 446184, 2096, 444080, 1, true},
      // An empty data chunk with the file's other chunks after it (regn, umid, DGDA, ID3): no audio,
      // as sox and libsndfile read it; the chunk headers are no audio.
      {"music-metadata/issue-1163.bwf", true, 722, 16376, 0, 1, true},
      {"taglib/uint8we.wav", true, 12, 60, 46986, 0xFFFE, true},
      // An odd iXML chunk without its pad byte, then the next chunk directly.
      {"atldotnet/broadcastwave_bext_iXML.wav", true, 878, 902, 210154, 1, true},
      {"music-metadata/ffmpeg-missing-chunksize.wav", true, 12, 70, 110592, 1, false},
      {"music-metadata/issue-819.wav", true, 12, 36, 4956, 1, false},
      {"music-metadata/odd-list-type.wav", true, 48, 72, 20, 1, false},
      {"taglib/infloop.wav", true, 12, 36, 14083, 1, false},
      {"taglib/zero-size-chunk.wav", true, 12, 36, 980, 1, false},  // 245 frames, as ffprobe reads it
      {"taglib/rf64.wav", true, 48, 72, 9600, 1, false},
      {"taglib/segfault.wav", false, 0, 0, 0, 0, true},
      {"taglib/invalid-chunk.wav", false, 0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto path = test::CorpusDir() / c.file;
    WaveFormat format;
    WavLayout layout;
    Diagnostics diag;
    ASSERT_EQ(IdentifyWav(SourceFile(path), format, layout, &diag), c.identifies);
    EXPECT_EQ(layout.ChunkListWellFormed, c.wellFormed);
    if (!c.identifies) continue;
    EXPECT_EQ(layout.FmtOffset, c.fmtOffset);
    EXPECT_EQ(layout.DataOffset, c.dataOffset);
    EXPECT_EQ(layout.AudioBytes, c.audioBytes);
    EXPECT_EQ(format.FormatTag, c.formatTag);
    EXPECT_EQ(layout.FmtBody.size(), static_cast<std::size_t>(layout.FmtChunkSize));
    if (!c.wellFormed) {
      EXPECT_FALSE(diag.empty());
    }
  }
}

// Every WAV in the corpus, broken ones included, is read without a crash and within bounds.
TEST(IdentifyWav, WholeCorpusStaysInBounds) {
  const auto root = test::SharedCorpus();
  if (!root)
    GTEST_SKIP() << "no shared corpus: set AIRFOLDEX_CORPUS or place the corpus beside the repository";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(*root)) {
    const auto ext = entry.path().extension().string();
    if (ext != ".wav" && ext != ".bwf") continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    const uint64_t size = entry.file_size();
    WaveFormat format;
    WavLayout layout;
    if (IdentifyWav(SourceFile(entry.path()), format, layout)) {
      EXPECT_LE(layout.DataOffset + 8 + layout.AudioBytes, size);
      EXPECT_GE(layout.FmtBody.size(), 16u);
      EXPECT_NE(format.Channels, 0);
    }
    bool wellFormed = false;
    for (const auto& c : WalkChunks(SourceFile(entry.path()), &wellFormed)) {
      EXPECT_LE(c.offset + 8, size);
      EXPECT_TRUE(bytes::IsPrintableId(c.id));
    }
    EXPECT_GE(ProbeWavDuration(SourceFile(entry.path())), 0.0);
  }
  EXPECT_GT(files, 30);
}

TEST(IdentifyWav, FilesFromPeerTools) {
  if (!test::HaveProgram("sox") || !test::HaveProgram("ffmpeg")) GTEST_SKIP() << "sox or ffmpeg missing";
  TempDir dir;
  const auto soxWav = dir / "sox.wav";
  const auto ffWav = dir / "ff.wav";
  ASSERT_EQ(test::RunCommand("sox -n -r 22050 -c 2 -b 16 " + soxWav.string() + " synth 0.5 sine 440"), 0);
  ASSERT_EQ(test::RunCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=22050:duration=0.5 "
                             "-ac 2 -metadata title='the data' " +
                             ffWav.string()),
            0);
  for (const auto& path : {soxWav, ffWav}) {
    SCOPED_TRACE(path.string());
    WaveFormat format;
    WavLayout layout;
    ASSERT_TRUE(IdentifyWav(SourceFile(path), format, layout));
    EXPECT_EQ(format, (WaveFormat{1, 2, 22050, 88200, 4, 16}));
    EXPECT_EQ(layout.AudioBytes, 44100u);
    EXPECT_TRUE(layout.ChunkListWellFormed);
    EXPECT_EQ(layout.DataOffset + 8 + layout.AudioBytes, fs::file_size(path));
    EXPECT_DOUBLE_EQ(ProbeWavDuration(SourceFile(path)), 0.5);
  }
}

// ---- Writing ----

struct Written {
  WriteResult result;
  std::string bytes;
};

// As a job does it: the file the readers looked at is the one the audio is copied from.
Written WriteFrom(const fs::path& source, const fs::path& dest, const TargetChunks& chunks = {},
                  const CopyProgress& progress = {}) {
  WaveFormat format;
  WavLayout layout;
  const SourceFile file(source);
  if (!IdentifyWav(file, format, layout)) return {WriteResult{false, "source not identified"}, {}};
  Written w{WriteDestinationWav(file, dest, format, layout, chunks, progress), {}};
  if (w.result.ok) w.bytes = ReadFileBytes(dest);
  return w;
}

using test::FolderNames;

// 8-bit mono, so that an odd byte count is whole frames. A large file's audio is copied by the
// kernel in blocks; a small one was read whole by the readers and is written from their memory.
TEST(WriteDestinationWav, RoundTripWithChunksAroundOddAudio) {
  for (const std::size_t audioSize : {std::size_t{2 * 1024 * 1024 + 3}, std::size_t{100 * 1024 + 3}}) {
    SCOPED_TRACE(audioSize);
    TempDir dir;
    const auto source = dir / "src.wav";
    const auto dest = dir / "dest.wav";
    const std::string audio = PatternAudio(audioSize);
    WriteFileBytes(source, MakePcmWav(audio, 1, 44100, 8));
    const TargetChunks chunks{Chunk("cart", "0101Title"), InfoList("Round Trip"), {}};
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    const auto w = WriteFrom(source, dest, chunks,
                             [&](uint64_t done, uint64_t total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(w.result.ok) << w.result.error;

    const std::string& out = w.bytes;
    EXPECT_EQ(out.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32At(out, 4), out.size() - 8);
    EXPECT_EQ(out.substr(8, 4), "WAVE");
    EXPECT_EQ(out.substr(12, 24), PcmFmt(false, 1, 44100, 8));
    EXPECT_EQ(out.substr(36, chunks.before.size()), chunks.before);
    const std::size_t data = 36 + chunks.before.size();
    EXPECT_EQ(out.substr(data, 4), "data");
    EXPECT_EQ(Le32At(out, data + 4), audio.size());
    EXPECT_TRUE(out.compare(data + 8, audio.size(), audio) == 0);
    EXPECT_EQ(out[data + 8 + audio.size()], '\0');  // pad byte after odd audio
    EXPECT_EQ(out.substr(data + 9 + audio.size()), chunks.after);
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"dest.wav", "src.wav"}));

    // The copy reports as it goes (the kernel copies up to 8 MiB at a time), ending at the whole.
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls.back(), std::make_pair(uint64_t{audio.size()}, uint64_t{audio.size()}));
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GT(calls[i].first, calls[i - 1].first);

    bool wellFormed = false;
    WalkChunks(SourceFile(dest), &wellFormed);
    EXPECT_TRUE(wellFormed);

    if (test::HaveProgram("ffprobe")) {
      std::string title;
      ASSERT_EQ(test::RunCommand(
                    "ffprobe -v error -show_entries format_tags=title -of default=nw=1:nk=1 " + dest.string(),
                    &title),
                0);
      EXPECT_EQ(title, "Round Trip\n");
    }
    if (test::HaveProgram("sox")) {
      std::string samples;
      ASSERT_EQ(test::RunCommand("sox --i -s " + dest.string(), &samples), 0);
      EXPECT_EQ(std::stoull(samples), audio.size());
    }
  }
}

TEST(WriteDestinationWav, PlainPcmFmtBecomesSixteenBytesOthersAreCopiedWhole) {
  TempDir dir;
  struct Case {
    std::string name;
    std::string source;
    std::string expectedFmt;  // and the chunks written before the data
  };
  const std::string audio = PatternAudio(400);
  std::string mpegBody = PatternAudio(40);
  mpegBody.replace(0, 8, std::string("\x50\x00\x02\x00\x44\xAC\x00\x00", 8));  // MPEG, 2 channels, 44100 Hz
  const std::string odd =
      Chunk("fmt ", std::string("\x02\x00\x01\x00\x40\x1f\x00\x00", 8) + PatternAudio(13));
  const Case cases[] = {
      {"Fmt18", Riff(PcmFmt(true) + Chunk("data", audio)), PcmFmt()},
      // Audio that is not PCM keeps its fact chunk, right after the fmt chunk.
      {"Mpeg40",
       Riff(Chunk("fmt ", mpegBody) + Chunk("LIST", "adtl") + Chunk("fact", Le32(1152)) +
            Chunk("data", audio)),
       Chunk("fmt ", mpegBody) + Chunk("fact", Le32(1152))},
      {"PcmDropsFact", Riff(PcmFmt() + Chunk("fact", Le32(100)) + Chunk("data", audio)), PcmFmt()},
      {"OddAdpcm", Riff(odd + Chunk("data", audio)), odd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = dir / (c.name + ".wav");
    WriteFileBytes(source, c.source);
    const auto w = WriteFrom(source, dir / (c.name + "-out.wav"));
    ASSERT_TRUE(w.result.ok) << w.result.error;
    EXPECT_EQ(w.bytes.substr(12, c.expectedFmt.size()), c.expectedFmt);
    EXPECT_EQ(w.bytes.substr(12 + c.expectedFmt.size(), 8), "data" + Le32(400));
    EXPECT_EQ(Le32At(w.bytes, 4), w.bytes.size() - 8);
  }
}

TEST(WriteDestinationWav, CorpusSourcesKeepTheirAudio) {
  const struct {
    const char* file;
    std::size_t fmtSize;
  } cases[] = {
      {"wavefile/60315.wav", 40},                           // MPEG Layer II, 40-byte fmt copied whole
      {"nu_wav/test_bwf.wav", 40},                          // odd audio, no final pad in the source
      {"music-metadata/ffmpeg-missing-chunksize.wav", 16},  // streamed sizes
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto source = test::CorpusDir() / c.file;
    WaveFormat format;
    WavLayout layout;
    ASSERT_TRUE(IdentifyWav(SourceFile(source), format, layout));
    const auto dest = dir / "out.wav";
    ASSERT_TRUE(WriteDestinationWav(source, dest, format, layout, {}).ok);
    const std::string in = ReadFileBytes(source);
    const std::string out = ReadFileBytes(dest);
    EXPECT_EQ(Le32At(out, 16), c.fmtSize);
    EXPECT_EQ(out.substr(20, c.fmtSize), in.substr(layout.FmtOffset + 8, c.fmtSize));
    // Non-PCM audio keeps the source's 4-byte fact chunk after the fmt chunk.
    const std::size_t fact = format.FormatTag == 1 ? 0 : 12;
    if (fact != 0) {
      EXPECT_EQ(out.substr(20 + c.fmtSize, 8), "fact" + Le32(4));
    }
    const std::size_t data = 20 + c.fmtSize + fact;
    EXPECT_EQ(Le32At(out, data + 4), layout.AudioBytes);
    EXPECT_TRUE(out.compare(data + 8, layout.AudioBytes, in, layout.DataOffset + 8, layout.AudioBytes) == 0);
    EXPECT_EQ(out.size(), data + 8 + layout.AudioBytes + (layout.AudioBytes & 1));
    EXPECT_EQ(Le32At(out, 4), out.size() - 8);
  }
}

TEST(WriteDestinationWav, ExtensibleFromSoxStaysDecodable) {
  if (!test::HaveProgram("sox")) GTEST_SKIP() << "sox missing";
  TempDir dir;
  const auto source = dir / "src.wav";
  const auto dest = dir / "dest.wav";
  ASSERT_EQ(test::RunCommand("sox -n -r 48000 -c 2 -b 24 " + source.string() + " synth 0.25 sine 440"), 0);
  WaveFormat format;
  WavLayout layout;
  ASSERT_TRUE(IdentifyWav(SourceFile(source), format, layout));
  ASSERT_EQ(format.FormatTag, 0xFFFE);
  ASSERT_EQ(layout.FmtChunkSize, 40);
  ASSERT_TRUE(WriteDestinationWav(source, dest, format, layout, {{}, InfoList("x"), {}}).ok);

  const std::string out = ReadFileBytes(dest);
  EXPECT_EQ(out.substr(12, 48), ReadFileBytes(source).substr(layout.FmtOffset, 48));
  std::string a, b;
  ASSERT_EQ(test::RunCommand("sox " + source.string() + " -t raw - | md5sum", &a), 0);
  ASSERT_EQ(test::RunCommand("sox " + dest.string() + " -t raw - | md5sum", &b), 0);
  EXPECT_EQ(a, b);
}

TEST(WriteDestinationWav, FailuresLeaveNoTraces) {
  TempDir dir;
  const auto source = dir / "src.wav";
  const std::string sourceBytes = MakePcmWav(PatternAudio(1000));
  WriteFileBytes(source, sourceBytes);
  WaveFormat format;
  WavLayout layout;
  ASSERT_TRUE(IdentifyWav(SourceFile(source), format, layout));
  WriteFileBytes(dir / "empty.wav", "");
  fs::create_directory(dir / "taken.wav");
  WriteFileBytes(dir / "taken.wav" / "inside", "x");
  // The source under other names: writing there would destroy it while it is being read.
  fs::create_hard_link(source, dir / "hard.wav");
  // Where the system lets this process make symbolic links (not under wine).
  std::error_code linkEc;
  fs::create_symlink(source, dir / "soft.wav", linkEc);

  const struct {
    const char* name;
    fs::path source;
    fs::path dest;
  } cases[] = {
      {"FolderMissing", source, dir / "no-such-folder" / "out.wav"},
      {"DestIsAFolder", source, dir / "taken.wav"},
      {"EmptySource", dir / "empty.wav", dir / "out.wav"},
      {"MissingSource", dir / "gone.wav", dir / "out.wav"},
      {"DestIsTheSource", source, source},
      {"DestIsAHardLinkToTheSource", source, dir / "hard.wav"},
      {"DestIsALinkToTheSource", source, dir / "soft.wav"},
      {"DestIsTheSourceSpelledAnotherWay", source, dir / "." / "src.wav"},
  };
  const auto before = FolderNames(dir.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (linkEc && c.dest == dir / "soft.wav") continue;
    const WriteResult r = WriteDestinationWav(c.source, c.dest, format, layout, {});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(FolderNames(dir.path()), before);
    EXPECT_EQ(FolderNames(dir / "taken.wav"), std::vector<std::string>{"inside"});
    EXPECT_EQ(ReadFileBytes(source), sourceBytes);
  }
}

// "Keep Original Audio File Dates": the source's modification time (and access time), not its
// creation time; without it, the time of writing.
TEST(WriteDestinationWav, ReplacesAnExistingFileAndCarriesTheSourceTime) {
  TempDir dir;
  const auto source = dir / "src.wav";
  const auto dest = dir / "dest.wav";
  WriteFileBytes(source, MakePcmWav(PatternAudio(100)));
  WriteFileBytes(dest, std::string(50000, 'o'));
  const auto stamp = std::chrono::sys_days{std::chrono::year{2001} / 2 / 3} + std::chrono::hours{4} +
                     std::chrono::minutes{5} + std::chrono::seconds{6};
  ASSERT_TRUE(StampFileTimes(source, stamp));
  const auto sourceTime = SourceFileTime(source);
  ASSERT_TRUE(sourceTime);

  WaveFormat format;
  WavLayout layout;
  ASSERT_TRUE(IdentifyWav(SourceFile(source), format, layout));
  const WriteResult result = WriteDestinationWav(source, dest, format, layout, {});
  ASSERT_TRUE(result.ok) << result.error;
  // The times are looked at before anything reads the file: reading may move its access time.
  const auto times = test::TimesOf(dest);
  ASSERT_TRUE(times);
  const auto epoch = std::chrono::duration_cast<std::chrono::seconds>(stamp.time_since_epoch()).count();
  EXPECT_EQ(times->modified, epoch);
  EXPECT_EQ(times->accessed, epoch);
  EXPECT_EQ(ReadFileBytes(dest).size(), 144u);
  EXPECT_FALSE(StampFileTimes(dir / "missing", stamp));

  const auto before = std::chrono::system_clock::now() - std::chrono::seconds(1);
  ASSERT_TRUE(WriteDestinationWav(source, dest, format, layout, {}, {}, WriteOptions{false}).ok);
  ASSERT_TRUE(test::TimesOf(dest));
  EXPECT_GE(test::TimesOf(dest)->modified, std::chrono::system_clock::to_time_t(before));
}

// A killed run leaves its temporary file; a later run removes ours (and only ours) when they are
// older than the run.
TEST(RemoveStaleTemporaries, OnlyOurOwnOldOnes) {
  TempDir dir;
  const std::vector<std::string> ours = {".afx-0123456789abcdef.tmp", ".afx-fedcba9876543210.tmp"};
  const std::vector<std::string> others = {".afx-0123456789ABCDEF.tmp", ".afx-short.tmp", "song.wav",
                                           "afx-0123456789abcdef.tmp"};
  for (const auto& name : ours) WriteFileBytes(dir / name, "x");
  // Where the file system ignores letter case, the upper-case name is one of ours already.
  const bool foldsCase = fs::exists(dir / ".afx-0123456789ABCDEF.tmp");
  for (const auto& name : others) {
    if (!(foldsCase && name == ".afx-0123456789ABCDEF.tmp")) WriteFileBytes(dir / name, "x");
  }
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const auto& name : ours) fs::last_write_time(dir / name, old);
  WriteFileBytes(dir / ".afx-1111111111111111.tmp", "a run going on now");
  EXPECT_EQ(RemoveStaleTemporaries(dir.path(), fs::file_time_type::clock::now() - std::chrono::hours(1)), 2);
  for (const auto& name : ours) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : others) {
    if (!(foldsCase && name == ".afx-0123456789ABCDEF.tmp")) {
      EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
  }
  EXPECT_TRUE(fs::exists(dir / ".afx-1111111111111111.tmp"));
}

// A run that has been copying a long item for a while holds its temporary open: another run's
// clean-up leaves it alone, however old it is, and removes it once it is let go.
TEST(RemoveStaleTemporaries, NeverTheWorkOfARunGoingOn) {
  TempDir dir;
  const fs::path live = dir / ".afx-2222222222222222.tmp";
  std::FILE* f = CreateNewFile(live);
  ASSERT_NE(f, nullptr);
  ASSERT_GE(std::fputs("half an item", f), 0);
  std::fflush(f);
  fs::last_write_time(live, fs::file_time_type::clock::now() - std::chrono::hours(2));
  const auto started = fs::file_time_type::clock::now() - std::chrono::hours(1);
  EXPECT_EQ(RemoveStaleTemporaries(dir.path(), started), 0);
  EXPECT_TRUE(fs::exists(live));
  std::fclose(f);
  EXPECT_EQ(RemoveStaleTemporaries(dir.path(), started), 1);
  EXPECT_FALSE(fs::exists(live));
}

TEST(ProbeWavDuration, RoundsToHundredths) {
  TempDir dir;
  const struct {
    std::size_t bytes;
    uint16_t bits;
    double seconds;
  } cases[] = {
      {176400, 16, 1.0},  // 1 s of 44.1 kHz stereo 16-bit
      {58800, 16, 0.33},  // 1/3 s
      {22050, 16, 0.12},  // 0.125 s: the tie goes to the even hundredth
      {66150, 16, 0.38},  // 0.375 s
      {264600, 24, 1.0},  // 24-bit goes by the bytes per second
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto path = dir / "in.wav";
    WriteFileBytes(path, MakePcmWav(std::string(c.bytes, '\0'), 2, 44100, c.bits));
    EXPECT_DOUBLE_EQ(ProbeWavDuration(SourceFile(path)), c.seconds);
  }
  WriteFileBytes(dir / "empty.wav", "");
  EXPECT_EQ(ProbeWavDuration(SourceFile("")), 0.0);
  EXPECT_EQ(ProbeWavDuration(SourceFile(dir / "missing.wav")), 0.0);
  EXPECT_EQ(ProbeWavDuration(SourceFile(dir / "empty.wav")), 0.0);
}

}  // namespace
}  // namespace airfoldex
