#include "mp3/mp3_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "riff/bytes.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::CorpusDir;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// A 10-byte ID3v2 header: version 4, the flags, and a syncsafe size.
std::string Id3Header(const char* magic, uint32_t size, uint8_t flags = 0) {
  std::string h(magic, 3);
  h += '\x04';
  h += '\0';
  h += static_cast<char>(flags);
  for (int shift : {21, 14, 7, 0}) h += static_cast<char>((size >> shift) & 0x7F);
  return h;
}

// The frames of a real stream (no tags): MPEG-1 Layer III, 44.1 kHz.
std::string Frames() {
  const std::string file = ReadFileBytes(CorpusDir() / "mutagen" / "no-tags.mp3");
  return file;
}

TEST(DescribeMp3, FindsTheFramesBetweenTheTags) {
  TempDir dir;
  const std::string frames = Frames();
  ASSERT_EQ(static_cast<unsigned char>(frames[0]), 0xFF);
  const std::string v2 = Id3Header("ID3", 20) + std::string(20, '\0');
  const std::string v2WithFooter =
      Id3Header("ID3", 20, 0x10) + std::string(20, '\0') + Id3Header("3DI", 20, 0x10);
  const std::string v1 = "TAG" + std::string(125, ' ');
  const std::string appended = Id3Header("ID3", 6, 0x10) + std::string(6, 'x') + Id3Header("3DI", 6, 0x10);
  struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"no tags", "", ""},
      {"ID3v2 at the start and ID3v1 at the end", v2, v1},
      {"a tag with a footer: the footer is not audio", v2WithFooter, ""},
      {"two tags one after the other", v2 + v2WithFooter, v1},
      {"a tag appended with its footer", "", appended},
      {"an appended tag before ID3v1", v2, appended + v1},
      {"junk before the first frame", std::string(33, '\x01'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir / "a.mp3", c.before + frames + c.after);
    const Mp3Stream s = DescribeMp3(SourceFile(dir / "a.mp3"));
    ASSERT_TRUE(s.ok) << s.problem;
    EXPECT_EQ(s.audioStart, c.before.size());
    EXPECT_EQ(s.audioEnd, c.before.size() + frames.size());
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.sampleRate, 44100u);
  }
}

// Every Layer III header: MPEG-1 with and without CRC, MPEG-2 and 2.5, mono and stereo, padding;
// what is no Layer III is refused with the reason.
TEST(DescribeMp3, ReadsEveryLayerIIIHeaderAndRefusesTheRest) {
  TempDir dir;
  const auto H = [](const char* four) { return std::string(four, 4); };
  struct Case {
    std::string header;
    bool ok;
    int version;
    uint32_t rate;
    uint16_t channels;
    int kbps;
    uint32_t frameLength;
    const char* problem;
  } cases[] = {
      {H("\xFF\xFB\x90\x64"), true, 1, 44100, 2, 128, 417, ""},  // MPEG-1, no CRC, joint stereo
      {H("\xFF\xFA\x92\xC0"), true, 1, 44100, 1, 128, 418, ""},  // CRC-protected, padded, mono
      {H("\xFF\xF3\x64\x40"), true, 2, 24000, 2, 48, 144, ""},   // MPEG-2
      {H("\xFF\xF2\x10\xC4"), true, 2, 22050, 1, 8, 26, ""},     // MPEG-2 with CRC
      {H("\xFF\xE3\x44\xC4"), true, 25, 12000, 1, 32, 192, ""},  // MPEG-2.5
      {H("\xFF\xFB\x00\x00"), true, 1, 44100, 2, 0, 0, ""},      // free format
      {H("\xFF\xFD\x90\x64"), false, 0, 0, 0, 0, 0, "Layer II,"},
      {H("\xFF\xFF\x90\x64"), false, 0, 0, 0, 0, 0, "Layer I,"},
      {H("\xFF\xEB\x90\x64"), false, 0, 0, 0, 0, 0, "reserved MPEG version"},
      {H("\xFF\xFB\x9C\x64"), false, 0, 0, 0, 0, 0, "reserved sampling rate"},
      {H("\x12\x34\x56\x78"), false, 0, 0, 0, 0, 0, "no MPEG audio frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.header));
    // Two frames: a header counts where the next frame follows it at the frame's length.
    const std::string frame = c.header + std::string(c.frameLength > 4 ? c.frameLength - 4 : 100, '\x55');
    WriteFileBytes(dir / "a.mp3", std::string(5, '\0') + frame + frame);
    const Mp3Stream s = DescribeMp3(SourceFile(dir / "a.mp3"));
    EXPECT_EQ(s.ok, c.ok);
    if (!c.ok) {
      EXPECT_NE(s.problem.find(c.problem), std::string::npos) << s.problem;
      continue;
    }
    EXPECT_EQ(s.audioStart, 5u);
    EXPECT_EQ(s.version, c.version);
    EXPECT_EQ(s.sampleRate, c.rate);
    EXPECT_EQ(s.channels, c.channels);
    EXPECT_EQ(s.bitrateKbps, c.kbps);
    EXPECT_EQ(s.firstFrameLength, c.frameLength);
  }
}

struct Pcm {
  WaveFormat format;
  std::string data;
};

Pcm ReadWav(const fs::path& path) {
  const std::string b = ReadFileBytes(path);
  Pcm p;
  const auto fmt = b.find("fmt ");
  const auto data = b.find("data");
  if (fmt == std::string::npos || data == std::string::npos) return p;
  bytes::Cursor c(b);
  c.seek(fmt + 8);
  p.format = {c.le16(), c.le16(), c.le32(), c.le32(), c.le16(), c.le16()};
  c.seek(data + 4);
  p.data = b.substr(data + 8, c.le32());
  return p;
}

Pcm Decode(const fs::path& mp3, const fs::path& wav, std::string* problem = nullptr) {
  const SourceFile file(mp3);
  const Mp3Decoding d = DecodeMp3ToWav(file, DescribeMp3(file), wav);
  if (problem) *problem = d.problem;
  if (!d.ok) return {};
  EXPECT_EQ(d.dataBytes, ReadWav(wav).data.size());
  return ReadWav(wav);
}

// The decoded samples are what mpg123 -w writes for the same file on the same machine: gapless
// decoding, tags at either end left out, the same format.
TEST(DecodeMp3ToWav, GivesWhatMpg123Writes) {
  if (!test::HaveProgram("mpg123")) GTEST_SKIP() << "mpg123 is not installed";
  TempDir dir;
  // The last two have junk or a false sync pattern before their first real frame: mpg123 resyncs.
  for (const char* name : {"mutagen/no-tags.mp3", "mutagen/silence-44-s.mp3", "mutagen/silence-44-s-v1.mp3",
                           "mutagen/silence-44-s-mpeg2.mp3", "mutagen/id3v22-test.mp3",
                           "mutagen/audacious-trailing-id32-id31.mp3",
                           "atldotnet/headerPatternIsNotHeader.mp3", "atldotnet/truncated_frame.mp3"}) {
    SCOPED_TRACE(name);
    const fs::path mp3 = CorpusDir() / name;
    ASSERT_EQ(test::RunCommand("mpg123 -q -w '" + (dir / "ref.wav").string() + "' '" + mp3.string() + "'"),
              0);
    const Pcm ours = Decode(mp3, dir / "ours.wav");
    const Pcm ref = ReadWav(dir / "ref.wav");
    EXPECT_EQ(ours.format, ref.format);
    EXPECT_EQ(ours.data.size(), ref.data.size());
    EXPECT_TRUE(ours.data == ref.data);
    // The length found from the frame headers alone is the decoded length.
    const SourceFile source(mp3);
    const Mp3Measure measured = MeasureMp3(source, DescribeMp3(source));
    ASSERT_TRUE(measured.ok) << measured.problem;
    EXPECT_EQ(measured.format, ref.format);
    EXPECT_EQ(measured.frames * measured.format.BlockAlign, ref.data.size());
    // The WAV's header: an 18-byte fmt chunk, a RIFF size that matches the file.
    const std::string wav = ReadFileBytes(dir / "ours.wav");
    EXPECT_EQ(bytes::le32(wav.data() + 16), 18u);
    EXPECT_EQ(bytes::le32(wav.data() + 4), wav.size() - 8);
    fs::remove(dir / "ours.wav");
  }
}

double Psnr(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size()) / 2;
  if (n == 0) return 0;
  double noise = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<int16_t>(bytes::le16(a.data() + 2 * i));
    const auto y = static_cast<int16_t>(bytes::le16(b.data() + 2 * i));
    noise += (double(x) - y) * (double(x) - y);
  }
  if (noise == 0) return 200;
  return 10 * std::log10(32768.0 * 32768.0 * n / noise);
}

// The conformance streams of ISO/IEC 11172-4 and 13818-4 against their reference output.
void CheckConformance(const fs::path& folder, const std::string& stem, const fs::path& work) {
  SCOPED_TRACE(stem);
  const Pcm ours = Decode(folder / (stem + ".bit"), work / (stem + ".wav"));
  const std::string ref = ReadFileBytes(folder / (stem + ".pcm"));
  if (ref.empty()) {
    EXPECT_TRUE(ours.data.empty());
    return;
  }
  ASSERT_FALSE(ours.data.empty());
  // Decoders may differ by a frame or two of samples at the ends; the samples they share must agree.
  const double frames =
      std::abs(double(ours.data.size()) - double(ref.size())) / 2 / std::max<int>(1, ours.format.Channels);
  EXPECT_LE(frames, 2304);
  EXPECT_GE(Psnr(ours.data, ref), 96.0);
}

TEST(DecodeMp3ToWav, ConformanceStreamsMatchTheirReferenceOutput) {
  TempDir dir;
  const fs::path folder = CorpusDir() / "minimp3";
  for (const char* stem : {"l3-hecommon", "M2L3_compl24", "l3-he_free"})
    CheckConformance(folder, stem, dir.path());
  // One frame behind a tag: the tag is skipped, and, as for mpg123, a stream of one frame decodes to
  // nothing (libmpg123 trusts a frame only when the next header follows).
  for (const char* stem : {"l3-nonstandard-id3v1", "l3-nonstandard-id3v2"}) {
    SCOPED_TRACE(stem);
    const SourceFile file(folder / (std::string(stem) + ".bit"));
    const Mp3Stream s = DescribeMp3(file);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.audioStart, std::string_view(stem).ends_with("id3v2") ? 1856u : 0u);
    EXPECT_EQ(s.audioEnd, std::string_view(stem).ends_with("id3v1") ? file.size() - 128 : file.size());
    std::string problem;
    EXPECT_TRUE(Decode(folder / (std::string(stem) + ".bit"), dir / "one.wav", &problem).data.empty());
    EXPECT_NE(problem.find("no audio"), std::string::npos) << problem;
  }
}

// Every stream of the shared corpus, where it is: the Layer III ones against their reference.
TEST(DecodeMp3ToWav, EveryConformanceStreamOfTheSharedCorpus) {
  const auto corpus = test::SharedCorpus();
  if (!corpus)
    GTEST_SKIP() << "no shared corpus: set AIRFOLDEX_CORPUS or place the corpus beside the repository";
  TempDir dir;
  for (const auto& e : fs::directory_iterator(*corpus / "minimp3")) {
    if (e.path().extension() != ".bit") continue;
    const std::string stem = e.path().stem().string();
    // Layer II is refused (its own test); he_mode's reference writes its mono frames as one channel;
    // the one-frame streams decode to nothing, as with mpg123 (their own test).
    if (stem.rfind("l2-", 0) == 0 || stem.rfind("l1-", 0) == 0 || stem == "l3-he_mode" ||
        stem.rfind("l3-nonstandard-", 0) == 0) {
      continue;
    }
    CheckConformance(*corpus / "minimp3", stem, dir.path());
  }
}

TEST(DecodeMp3ToWav, WhatCannotBeDecodedFailsAndLeavesNoFile) {
  TempDir dir;
  WriteFileBytes(dir / "garbage.mp3", std::string("\xFF\xFB\x90\x64", 4) + std::string(3000, '\x37'));
  WriteFileBytes(dir / "taken.wav", "x");
  struct Case {
    fs::path mp3;
    fs::path wav;
    const char* problem;
  } cases[] = {
      {CorpusDir() / "minimp3" / "l2-fl13.bit", dir / "a.wav", "Layer II"},
      {CorpusDir() / "minimp3" / "l3-nonstandard-small.bit", dir / "b.wav", "no MPEG audio frame"},
      {dir / "garbage.mp3", dir / "c.wav", "no MPEG audio frame"},  // one false header, no stream
      {CorpusDir() / "mutagen" / "no-tags.mp3", dir / "taken.wav", "cannot create"},  // never overwritten
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mp3.filename().string());
    std::string problem;
    EXPECT_TRUE(Decode(c.mp3, c.wav, &problem).data.empty());
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
  EXPECT_EQ(test::FolderNames(dir.path()), (std::vector<std::string>{"garbage.mp3", "taken.wav"}));
  EXPECT_EQ(ReadFileBytes(dir / "taken.wav"), "x");
}

}  // namespace
}  // namespace airfoldex
