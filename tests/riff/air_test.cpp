/*
 * Tests the reader for AIR1 blocks. It checks field parsing at fixed offsets, recognising a block
 * by its id, searching for a trailer near a file's end, building a cart record from a block, and
 * preparing a destination's cut id and timing notation. Block() builds a synthetic block that is
 * zero-filled except for the fields, which each test varies through BlockFields. The cart tests
 * share one 44.1 kHz stereo 16-bit format and 205 seconds of audio, so every expected timer
 * follows from those two values.
 */
#include "riff/air.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/errors.h"
#include "riff/bytes.h"

namespace airfoldex {
namespace {

// Values in WAVE fmt order: PCM, 2 channels, 44100 Hz, 176400 bytes per second (44100 × 4), block
// align 4, 16 bits, so 176400 bytes make one second.
const WaveFormat kStereo44{1, 2, 44100, 176400, 4, 16};

// The defaults produce the values the cart tests expect: intro "8" becomes an 8 s INT timer, and a
// 5000 ms segue puts SEGs at 205 − 5 = 200 s.
struct BlockFields {
  std::string title = "Song Title", intro = "8", artist = "The Artist";
  int32_t segueMs = 5000;
  int16_t cut = 1234, year = 2019, month = 3, day = 7;
};

// A block as Storq writes it: "AIR1", its size, "FILE#2048" and the fields at their offsets.
std::string Block(const BlockFields& f = {}) {
  // Every byte not written below stays zero, so each text field ends in NUL and every numeric
  // field left unset reads 0.
  std::string b(kAirRecordSize - 1, '\0');
  // Copies the text without a terminator or a bounds check, so every offset plus text length used
  // here must stay inside the block.
  const auto put = [&b](std::size_t at, std::string_view text) { text.copy(b.data() + at, text.size()); };
  // Writes the value as four little-endian bytes and keeps the first n, so n = 2 gives the low 16
  // bits; for example, cut 1234 becomes D2 04.
  const auto le = [](uint32_t v, int n) {
    bytes::Writer w;
    w.le32(v);
    return w.data().substr(0, n);
  };
  put(0, "AIR1");
  put(4, le(2040, 4));
  put(8, "FILE#2048");
  put(266, f.title);
  put(295, f.intro);
  put(324, le(static_cast<uint32_t>(f.segueMs), 4));
  put(332, le(static_cast<uint16_t>(f.cut), 2));
  put(335, f.artist);
  put(436, le(static_cast<uint16_t>(f.year), 2));
  put(438, le(static_cast<uint16_t>(f.month), 2));
  put(440, le(static_cast<uint16_t>(f.day), 2));
  return b;
}

TEST(AirRecord, FieldsAtTheirOffsetsAndMissingBytesReadAsZero) {
  BlockFields f;
  // The cast stores −2 as FF FF, so the check below passes only if the cut number is read as a
  // signed 16-bit value.
  f.cut = -2;  // signed
  const AirRecord air = ParseAirRecord(Block(f));
  EXPECT_EQ(CleanText(air.Title), "Song Title");
  EXPECT_EQ(CleanText(air.IntroText), "8");
  EXPECT_EQ(air.SegueMilliseconds, 5000);
  EXPECT_EQ(air.CutNumber, -2);
  EXPECT_EQ(CleanText(air.Artist), "The Artist");
  EXPECT_EQ(air.Year, 2019);
  EXPECT_EQ(air.Month, 3);
  EXPECT_EQ(air.Day, 7);

  // A block cut off after the artist's first letters: the rest is zero, nothing is read past it.
  const AirRecord cut = ParseAirRecord(std::string_view(Block()).substr(0, 338));
  EXPECT_EQ(CleanText(cut.Artist), "The");
  EXPECT_EQ(cut.Year, 0);
  EXPECT_EQ(ParseAirRecord(""), AirRecord{});
}

TEST(AirRecord, OnlyAnAir1IdIsABlock) {
  // LIST sits at offset 12 and "INFO" at 20, so neither position holds an AIR1 id.
  std::string listFirst = "RIFF" + std::string(4, '\0') + "WAVE" + "LIST" + std::string(4, '\0') + "INFO";
  const SourceFile list(SourceFile::InMemory{}, listFirst);
  EXPECT_FALSE(IsAirBlockAt(list, 20));
  EXPECT_FALSE(IsAirBlockAt(list, 12));
  EXPECT_FALSE(ReadAirRecordAt(list, 20));

  // The block follows the 12-byte RIFF/WAVE header, so its id starts at offset 12.
  const SourceFile air(SourceFile::InMemory{}, "RIFF" + std::string(4, '\0') + "WAVE" + Block());
  EXPECT_TRUE(IsAirBlockAt(air, 12));
  ASSERT_TRUE(ReadAirRecordAt(air, 12));
  EXPECT_EQ(ReadAirRecordAt(air, 12)->CutNumber, 1234);
  // An offset far beyond the data gives false rather than an error.
  EXPECT_FALSE(IsAirBlockAt(air, 1u << 30));  // past the end
}

// The cases mark the edges of the search: a block 114000 bytes from the end is found, but one
// 120000 bytes back is not. Files of 32768 and 40000 bytes find nothing.
TEST(AirTrailer, FoundInTheWindowsNearTheEndOnly) {
  constexpr std::size_t kMiB = 1000000;
  struct Case {
    const char* name;
    std::size_t fileSize;
    std::vector<std::pair<std::size_t, std::string>> placed;  // distance from the end, bytes
    std::optional<std::size_t> foundFromEnd;
  } cases[] = {
      {"in the second window", kMiB, {{20000, Block()}}, 20000},
      {"in the last window", kMiB, {{3000, Block()}}, 3000},
      {"after the first four windows", kMiB, {{50000, Block()}}, 50000},
      {"in the farthest window", kMiB, {{114000, Block()}}, 114000},
      {"beyond every window", kMiB, {{120000, Block()}}, std::nullopt},
      // A stray text ends the search before the genuine trailer nearer the end is reached.
      {"a stray AIR1 first", kMiB, {{30000, "AIR1 in the audio"}, {10000, Block()}}, std::nullopt},
      // The id runs across the border of the first two windows, its mark lies in the second.
      {"across two windows", kMiB, {{24579, Block()}}, 24579},
      {"a file of 32 KiB", 32768, {{20000, Block()}}, std::nullopt},
      {"a short file whose far windows start before it", 40000, {{39000, Block()}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The 0x11 filler cannot form an id. Each text is written at fileSize − fromEnd and clipped at
    // the file's end, so the file keeps its size.
    std::string bytes(c.fileSize, '\x11');
    for (const auto& [fromEnd, text] : c.placed) {
      const std::size_t at = c.fileSize - fromEnd;
      bytes.replace(at, std::min(text.size(), c.fileSize - at), text.substr(0, c.fileSize - at));
    }
    Diagnostics diag;
    const auto found = FindAirTrailer(SourceFile(SourceFile::InMemory{}, bytes), &diag);
    ASSERT_EQ(found.has_value(), c.foundFromEnd.has_value());
    if (found) {
      // The result is an offset from the file's start; for example, 1000000 − 20000 = 980000.
      EXPECT_EQ(*found, c.fileSize - *c.foundFromEnd);
    }
  }
}

TEST(AirCart, TheRecordFromTheBlock) {
  // 205 s × 176400 bytes per second.
  const uint64_t audio = 205 * 176400;  // 3:25
  CartRecord r;
  // The ClientID is set before the build and expected empty afterwards, which shows that
  // BuildCartFromAir starts from a fresh record rather than merging into it.
  SetFixedTextNulPadded(r.ClientID, "from an earlier reader");
  ASSERT_TRUE(BuildCartFromAir(ParseAirRecord(Block()), r, kStereo44, audio));
  EXPECT_EQ(std::string(r.ChunkId.view()), "cart");
  EXPECT_EQ(r.ChunkSize, 2050);
  EXPECT_EQ(std::string(r.Version.view()), "0101");
  EXPECT_EQ(CleanText(r.CutID), "1234");
  EXPECT_EQ(CleanText(r.Title), "Song Title");
  EXPECT_EQ(r.Title.bytes[10], '\0');  // NUL-padded
  EXPECT_EQ(CleanText(r.Artist), "The Artist");
  EXPECT_EQ(CleanText(r.ClientID), "");  // the record is fresh
  // The block's year 2019, month 3 and day 7 become "03/07/2019" (MM/DD/YYYY), while the end date
  // and both times are fixed values.
  EXPECT_EQ(CleanText(r.StartDate), "03/07/2019");
  EXPECT_EQ(CleanText(r.StartTime), "00:00:00");
  EXPECT_EQ(CleanText(r.EndDate), "12/31/2037");
  EXPECT_EQ(CleanText(r.EndTime), "23:59:59");
  EXPECT_EQ(CleanText(r.UserDef), "");
  for (std::size_t slot = 0; slot < 5; ++slot)
    EXPECT_EQ(r.PostTimers[slot].Id.view(), kStandardTimerIds[slot]);
  // Only the first five timer slots receive ids; the sixth keeps four zero bytes.
  EXPECT_EQ(r.PostTimers[5].Id.view(), std::string_view("\0\0\0\0", 4));
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), 8);
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "AUDe"), 205);
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGs"), 200);
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGe"), 205);
}

// The cases pin the rules: an intro that is blank or negative becomes 0. A segue longer than the
// audio puts SEGs at 0, while a negative segue puts it at the full 205 s. An impossible or missing
// date falls back to 01/01/2000, and 29 February is accepted only in a leap year.
TEST(AirCart, IntroSegueAndDateRules) {
  struct Case {
    const char* name;
    BlockFields block;
    double intro, segueStart;
    const char* startDate;
  } cases[] = {
      {"intro 90", {.intro = "90"}, 90, 200, "03/07/2019"},
      {"intro 60", {.intro = "60"}, 60, 200, "03/07/2019"},
      {"intro blank", {.intro = ""}, 0, 200, "03/07/2019"},
      {"intro negative", {.intro = "-5"}, 0, 200, "03/07/2019"},
      {"segue 1.5 s", {.segueMs = 1500}, 8, 204, "03/07/2019"},  // 203.5 to even
      {"segue longer than the audio", {.segueMs = 900000}, 8, 0, "03/07/2019"},
      {"segue negative", {.segueMs = -9000}, 8, 205, "03/07/2019"},
      {"no date", {.year = 0, .month = 0, .day = 0}, 8, 200, "01/01/2000"},
      {"February 30", {.year = 2019, .month = 2, .day = 30}, 8, 200, "01/01/2000"},
      {"a leap day", {.year = 2020, .month = 2, .day = 29}, 8, 200, "02/29/2020"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartRecord r;
    Diagnostics diag;
    ASSERT_TRUE(BuildCartFromAir(ParseAirRecord(Block(c.block)), r, kStereo44, 205 * 176400, &diag));
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), c.intro);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGs"), c.segueStart);
    EXPECT_EQ(CleanText(r.StartDate), c.startDate);
  }

  // Without bits per sample there is no length; a format without block alignment cannot hold timers.
  CartRecord r;
  // With 0 bits per sample the build still succeeds, but AUDe and SEGs read back as 0.
  ASSERT_TRUE(BuildCartFromAir(ParseAirRecord(Block()), r, {1, 2, 44100, 176400, 4, 0}, 205 * 176400));
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "AUDe"), 0);
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGs"), 0);
  Diagnostics diag;
  // A block align of 0 makes the build fail with a diagnostic. Fields written before the failure,
  // such as the title, stay in the record.
  EXPECT_FALSE(
      BuildCartFromAir(ParseAirRecord(Block()), r, {1, 2, 44100, 176400, 0, 16}, 205 * 176400, &diag));
  EXPECT_EQ(CleanText(r.Title), "Song Title");  // what was set stays
  EXPECT_FALSE(diag.empty());
}

// The cut id is the file name without its folder and extension, in any letter case;
// "D:\\Out\\Song.Wav.wav" gives "Song". UserDef is intro/segue/ending: under a minute the intro is
// ":08", and 75 s is "1:15". The ending letter follows the block's segue: 2000 ms gives F, 1500 ms
// or 0 gives C. SEGs reads back as the segue after the call.
TEST(AirDestination, CutNumberFromTheNameAndTheTimingNotation) {
  struct Case {
    const char* name;
    std::string fileName;
    int32_t segueMs;
    double introSeconds, segueSeconds;
    uint64_t audioBytes;
    const char* cutId;
    const char* userDef;
    double segueAfter;
  } cases[] = {
      {"fade", "CUT01.wav", 2000, 8, 200, 205 * 176400, "CUT01", ":08/3:20/F", 200},
      {"cold under two seconds", "CUT01.WAV", 1500, 8, 200, 205 * 176400, "CUT01", ":08/3:20/C", 200},
      {"a folder and a name in mixed case", "D:\\Out\\Song.Wav.wav", 5000, 75, 180, 205 * 176400, "Song",
       "1:15/3:00/F", 180},
      // No segue: the length stands in and becomes the segue.
      {"no segue", "x.wav", 5000, 8, 0, 205 * 176400, "x", ":08/3:25/F", 205},
      {"no segue, short audio", "x.wav", 0, 0, 0, 9 * 176400, "x", ":00/:09/C", 9},
      {"no segue, no audio", "x.wav", 0, 0, 0, 0, "x", ":00/0:00/C", 0},
      // Ten minutes are a time, not a segue of nothing.
      {"a segue at 10:00", "x.wav", 5000, 600, 600, 700 * 176400, "x", "10:00/10:00/F", 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartRecord r;
    // Installs the five standard timer ids first so that INT and SEGs have slots before SetTimer
    // writes to them.
    for (std::size_t slot = 0; slot < 5; ++slot) SetFixedText(r.PostTimers[slot].Id, kStandardTimerIds[slot]);
    SetTimer(r, kStereo44, "INT ", NumberText(c.introSeconds), false);
    SetTimer(r, kStereo44, "SEGs", NumberText(c.segueSeconds), false);
    BlockFields f;
    f.segueMs = c.segueMs;
    // The destination is described by its file name, format, audio byte count and an empty last
    // member.
    PrepareAirDestination(ParseAirRecord(Block(f)), r, {c.fileName, kStereo44, c.audioBytes, {}});
    EXPECT_EQ(CleanText(r.CutID), c.cutId);
    EXPECT_EQ(CleanText(r.UserDef), c.userDef);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGs"), c.segueAfter);
  }
}

}  // namespace
}  // namespace airfoldex
