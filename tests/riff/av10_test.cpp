/*
 * Tests the "av10" chunk: BuildAv10Chunk writes it from a cart record, ParseAv10 and FindAv10 read
 * it back, and ApplyAv10Values maps the values into a record. Each record is key, 0x00, 0x04,
 * value, 0x00, and the records follow a size field and a byte holding their length. The tests
 * cover the exact bytes produced, a round trip through the end of a WAV, which records and
 * positions are accepted, and refusal of a chunk over 255 bytes.
 */
#include "riff/av10.h"

#include <gtest/gtest.h>

#include <string>

#include "model/errors.h"
#include "riff/bytes.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

using namespace std::string_literals;

const WaveFormat kStereo44{1, 2, 44100, 176400, 4, 16};
// 205 seconds of the stereo 44.1 kHz 16-bit audio above.
constexpr uint64_t k205Seconds = 205 * 176400;

// Produces the record whose chunk the first test compares byte for byte: category, artist, title,
// cut id, an 8 s intro and the given UserDef.
CartRecord Record(std::string_view userDef = ":08/3:25/C") {
  CartRecord r = test::RecordWithStandardTimers();
  SetFixedTextNulPadded(r.Category, "POP");
  SetFixedTextNulPadded(r.Artist, "Ann");
  SetFixedTextNulPadded(r.Title, "Song");
  SetFixedTextNulPadded(r.CutID, "1234");
  SetFixedTextNulPadded(r.UserDef, userDef);
  SetTimer(r, kStereo44, "INT ", "8", false);
  return r;
}

// One record: the key, 0x00, 0x04, the value, 0x00.
std::string Rec(std::string_view key, std::string_view value) {
  // The s suffix keeps the embedded NUL, which a plain string literal would end at.
  return std::string(key) + "\0\x04"s + std::string(value) + "\0"s;
}

// A chunk from its records, sized as AudioVault sizes it.
std::string Chunk(const std::string& records) {
  // Layout: "av10", a little-endian size of records + 2, a zero byte, one byte holding the
  // records' length, then the records. The length byte keeps only the low 8 bits.
  bytes::Writer w;
  w.raw("av10");
  w.le32(static_cast<uint32_t>(records.size() + 2));
  w.raw("\0"s);
  w.raw(std::string(1, static_cast<char>(records.size())));
  w.raw(records);
  return w.data();
}

TEST(Av10, TheChunkAsAudioVaultWritesIt) {
  // Keys come out in byte order, and a lone NUL ends the list. Category, artist, title, intro, cut
  // id and the ending letter come from the record; the remaining values are fixed by the builder.
  const std::string records = Rec("1", "0,0") + Rec("2", "0,0") + Rec("C", "POP") + Rec("CI", "Ann") +
                              Rec("CL", "") + Rec("CO", "") + Rec("D", "Song") + Rec("G", "00000") +
                              Rec("IN", "8") + Rec("N", "1234") + Rec("Q", "Cold") + Rec("SR", "1b1113") +
                              "\0"s;
  const std::string chunk = BuildAv10Chunk(Record(), kStereo44);
  EXPECT_EQ(chunk, Chunk(records));
  // The size field counts everything after the first 8 bytes, and byte 9 counts everything after
  // the first 10.
  EXPECT_EQ(bytes::le32(chunk.data() + 4), chunk.size() - 8);
  EXPECT_EQ(static_cast<unsigned char>(chunk[9]), chunk.size() - 10);

  // The ending: an upper-case F in the notation fades, anything else is cold.
  EXPECT_NE(BuildAv10Chunk(Record(":08/3:25/F"), kStereo44).find(Rec("Q", "Fade")), std::string::npos);
  EXPECT_NE(BuildAv10Chunk(Record(":08/3:25/f"), kStereo44).find(Rec("Q", "Cold")), std::string::npos);

  // A record whose intro timer is called "INTs" gives that timer's seconds.
  CartRecord ints = Record();
  SetFixedText(ints.PostTimers[0].Id, "INTs");
  SetTimer(ints, kStereo44, "INTs", "15.25", false);
  EXPECT_NE(BuildAv10Chunk(ints, kStereo44).find(Rec("IN", "15.25")), std::string::npos);
}

// What the builder writes, read back from the end of a WAV (after its LIST chunk).
TEST(Av10, ReadBackFromTheEndOfAFile) {
  struct Case {
    const char* name;
    std::string title;
    std::string intro;  // the IN value written
    double introSeconds;
    const char* userDefStart;
  } cases[] = {
      {"one-digit intro", "Song", "8", 8, ":8/03:25/C"},
      {"two digits", "Song", "15", 15, ":15/03:25/C"},
      {"three digits are seconds as written", "Song", "115", 115, ":115/03:25/C"},
      {"a fraction", "Song", "8.5", 8.5, ":8.5/03:25/C"},
      // The longest chunk there is (count 255, 265 bytes) lies further back than 257 bytes.
      {"the longest chunk", std::string(64, 'T'), "8", 8, ":8/03:25/C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartRecord source = Record();
    SetFixedTextNulPadded(source.Title, c.title);
    SetTimer(source, kStereo44, "INT ", c.intro, false);
    // A 64-byte title and artist with a 47-byte category fill the chunk exactly to
    // kAv10MaxChunkSize.
    if (c.title.size() == 64) {
      SetFixedTextNulPadded(source.Artist, std::string(64, 'A'));
      SetFixedTextNulPadded(source.Category, std::string(47, 'C'));
    }
    const std::string chunk = BuildAv10Chunk(source, kStereo44);
    if (c.title.size() == 64) {
      ASSERT_EQ(chunk.size(), kAv10MaxChunkSize);
    }
    // The chunk is placed after a LIST INFO chunk, at the very end of the file.
    const std::string wav = test::MakeWavWithChunks(2, 44100, 16, "", test::PatternAudio(1000),
                                                    test::MakeListInfo({{"INAM", "x"}}) + chunk);
    const auto values = FindAv10(SourceFile(SourceFile::InMemory{}, wav));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->Get("D"), c.title);
    EXPECT_EQ(values->Get("SR"), "1b1113");

    CartRecord r = Record("");
    // A 3 s intro distinguishes a value left alone from one taken from the chunk.
    SetTimer(r, kStereo44, "INT ", "3", false);  // the default record's intro
    ApplyAv10Values(*values, r, kStereo44, k205Seconds);
    EXPECT_EQ(CleanText(r.Artist), CleanText(source.Artist));
    EXPECT_EQ(CleanText(r.Title), c.title);
    EXPECT_EQ(CleanText(r.CutID), "1234");
    EXPECT_EQ(CleanText(r.Category), CleanText(source.Category));
    // Values are written back space-padded, unlike the NUL padding Record() uses.
    EXPECT_EQ(r.CutID.bytes[4], ' ');  // space-padded
    EXPECT_EQ(CleanText(r.UserDef), c.userDefStart);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), c.introSeconds);
  }
}

// When IN is missing, or is text that is not a time, the 3 s intro stays while the text still goes
// into UserDef. "1:15" is read as 75 s. Without Q, the ending letter is empty.
TEST(Av10, ValuesTheRecordDoesNotTakeLeaveItAlone) {
  struct Case {
    const char* name;
    std::string records;
    double intro;
    const char* userDef;
  } cases[] = {
      {"no intro", Rec("D", "Song") + "\0"s, 3, ":/03:25/"},
      {"an intro that is no time", Rec("IN", "soon") + Rec("Q", "Fade"), 3, ":soon/03:25/F"},
      {"minutes and seconds", Rec("IN", "1:15"), 75, ":1:15/03:25/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartRecord r = Record("");
    SetTimer(r, kStereo44, "INT ", "3", false);
    ApplyAv10Values(ParseAv10(Chunk(c.records)), r, kStereo44, k205Seconds);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), c.intro);
    EXPECT_EQ(CleanText(r.UserDef), c.userDef);
  }
}

// The unknown key XX is dropped with a single "av10-key" diagnostic, a 150-byte value is read
// whole, and spaces around a value are trimmed.
TEST(Av10, RecordsAreReadByTheirTerminatorsWithinTheChunk) {
  const std::string longTitle(150, 'L');
  Diagnostics diag;
  const Av10Values v = ParseAv10(
      Chunk(Rec("XX", "skipped") + Rec("D", longTitle) + Rec("CI", "  Ann  ") + Rec("N", "7") + "\0"s),
      &diag);
  EXPECT_EQ(v.Get("D"), longTitle);  // a long value stays whole, it does not become a key
  EXPECT_EQ(v.Get("CI"), "Ann");
  EXPECT_EQ(v.Get("N"), "7");
  EXPECT_EQ(v.Get("C"), "");
  EXPECT_EQ(v.Get("XX"), "");
  ASSERT_EQ(diag.size(), 1u);  // the unknown key
  EXPECT_EQ(diag[0].code, "av10-key");

  // No further than the size says, and no further than the bytes go.
  const std::string whole = Chunk(Rec("D", "Song") + Rec("N", "1234") + "\0"s);
  std::string sized = whole;
  bytes::Writer size;
  // 10 bytes are the two count bytes plus "D\0\x04Song\0" (8 bytes), so the N record lies outside
  // the size.
  size.le32(2 + 8);  // the size covers "D", 0, 4, "Song", 0 only
  sized.replace(4, 4, size.data());
  EXPECT_EQ(ParseAv10(sized).Get("D"), "Song");
  EXPECT_EQ(ParseAv10(sized).Get("N"), "");
  // 15 bytes are the 10-byte lead, "D\0\x04" and two letters, so the value is cut to "So".
  EXPECT_EQ(ParseAv10(whole.substr(0, 15)).Get("D"), "So");
  EXPECT_EQ(ParseAv10("av10").Get("D"), "");
  EXPECT_EQ(ParseAv10("").Get("D"), "");
}

// The id is accepted in either case. A header whose size runs past the file is passed over in
// favour of a real chunk behind it. A chunk with 600 bytes behind it, or only a LIST chunk, gives
// nothing.
TEST(Av10, FoundOnlyNearTheEndAndWhereItFits) {
  const std::string chunk = BuildAv10Chunk(Record(), kStereo44);
  std::string upper = chunk;
  upper.replace(0, 4, "AV10");
  std::string oversized = "av10"s + "\xff\xff\0\0"s;  // runs past the end of the file
  struct Case {
    const char* name;
    std::string after;  // behind the audio
    bool found;
  } cases[] = {
      {"at the end", chunk, true},
      {"in upper case", upper, true},
      {"after a text that only looks like one", oversized + chunk, true},
      {"none", test::MakeListInfo({{"INAM", "x"}}), false},
      {"further back than 512 bytes", chunk + std::string(600, '\0'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wav = test::MakeWavWithChunks(2, 44100, 16, "", test::PatternAudio(1000), c.after);
    const auto values = FindAv10(SourceFile(SourceFile::InMemory{}, wav));
    ASSERT_EQ(values.has_value(), c.found);
    if (values) {
      EXPECT_EQ(values->Get("CI"), "Ann");
    }
  }
  // A file smaller than the search span, and one that is nothing but the chunk.
  EXPECT_FALSE(FindAv10(SourceFile(SourceFile::InMemory{}, "av1")));
  EXPECT_TRUE(FindAv10(SourceFile(SourceFile::InMemory{}, chunk)));
}

// The first record fills the chunk to exactly 255. The second exceeds it, and the build throws
// errnum::kOverflow. The message names the title converted to UTF-8 (E9 becomes C3 A9) and
// mentions 255.
TEST(Av10, ARecordTooLongForTheChunkIsRefusedByName) {
  CartRecord r = Record();
  SetFixedTextNulPadded(r.Artist, std::string(64, 'A'));
  SetFixedTextNulPadded(r.Category, std::string(47, 'C'));
  SetFixedTextNulPadded(r.Title, std::string(64, 'T'));
  EXPECT_EQ(BuildAv10Chunk(r, kStereo44).size(), kAv10MaxChunkSize);  // count 255

  SetFixedTextNulPadded(r.Artist, "Caf\xE9 Band");
  SetFixedTextNulPadded(r.Classification, std::string(60, 'x'));
  SetFixedTextNulPadded(r.Title, "Caf\xE9 " + std::string(59, 'T'));
  try {
    BuildAv10Chunk(r, kStereo44);
    FAIL() << "a chunk over 255 bytes was built";
  } catch (const ProcessError& e) {
    EXPECT_EQ(e.number(), errnum::kOverflow);
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("The av10 chunk cannot hold the title \"Caf\xC3\xA9 TTT", 0), 0u) << message;
    EXPECT_NE(message.find("255"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace airfoldex
