/*
 * Checks the file-name form that carries a cart's fields as "+"-separated parts. DecodePackedName
 * splits a path into PackedNameParts. ApplyPackedName writes those parts into a CartRecord's
 * texts, dates, UserDef and timers, given a WaveFormat and the audio's size in bytes.
 * EncodePackedName builds the name back from a record and a length text, and the round trip
 * returns the same values. SafeFileNamePart and FileNameFits keep a name inside its folder and
 * within 255 bytes. The record-building tests share kStereo44 and the Record helper.
 */
#include "sidecars/packed_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/test_support.h"

namespace airfoldex {
namespace {

using namespace std::string_literals;

// Stereo 16-bit at 44100 Hz: 176400 bytes a second and 4 bytes a frame, so 185 * 176400 below is
// 185 seconds of audio.
const WaveFormat kStereo44{1, 2, 44100, 176400, 4, 16};

TEST(PackedName, DecodedIntoTheRecord) {
  // The folder before the name is dropped, and underscores in the dates become slashes. The length
  // part comes out as the second argument, "03:05", not as the name's "3_05_0".
  const PackedNameParts p = DecodePackedName(
      "C:\\in\\12345+My Song+The Band[M]+15+20+M+01_01_2020+12_31_2025+0+3_05_0+.wav", "03:05");
  EXPECT_EQ(p, (PackedNameParts{"12345", "My Song", "The Band", "M", "15", "20", "M", "01/01/2020",
                                "12/31/2025", "0", "03:05", ".wav"}));

  CartRecord r;
  // A value left by an earlier reader must be cleared, because no part of the name supplies a
  // client.
  SetFixedTextNulPadded(r.ClientID, "from an earlier reader");
  ASSERT_TRUE(ApplyPackedName(p, r, kStereo44, 185 * 176400));
  EXPECT_EQ(CleanText(r.CutID), "12345");
  EXPECT_EQ(CleanText(r.Title), "My Song");
  EXPECT_EQ(CleanText(r.Artist), "The Band");
  EXPECT_EQ(CleanText(r.Category), "M");
  EXPECT_EQ(CleanText(r.ClientID), "");
  EXPECT_EQ(CleanText(r.StartDate), "01/01/2020");
  EXPECT_EQ(CleanText(r.StartTime), "00:00:00");
  // An end date after 2023 is moved to 12/31/2037, and the end of day is filled in as 23:59:59.
  EXPECT_EQ(CleanText(r.EndDate), "12/31/2037");
  EXPECT_EQ(CleanText(r.EndTime), "23:59:59");
  // Intro 15 is written as ":15" next to the length. The table in the next test gives "C" where
  // the outro is 0 or absent, and "F" where it is not.
  EXPECT_EQ(CleanText(r.UserDef), ":15/03:05/F");
  for (std::size_t slot = 0; slot < 5; ++slot)
    EXPECT_EQ(r.PostTimers[slot].Id.view(), kStandardTimerIds[slot]);
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), 15);
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "AUDs"), 0);
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "AUDe"), 185);
  // The segue is 185 - 20: the name's length minus its outro.
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGs"), 165);
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGe"), 185);

  // The segue counts from the length in whole seconds as the name writes it; the end timers never
  // pass the audio's last frame.
  const struct { double audio, end, segue; } lengths[] = {{185.4, 185, 165}, {184.6, 184.6, 165}};
  // At 185.4 s the end stops at the name's 185. At 184.6 s it stops at the audio's own last frame.
  // The segue stays 165 both times.
  for (const auto& l : lengths) {
    CartRecord t;
    // Seconds become whole frames first, then 4 bytes each, so the size is always a whole number
    // of frames.
    ASSERT_TRUE(ApplyPackedName(p, t, kStereo44, static_cast<uint64_t>(l.audio * 44100) * 4));
    EXPECT_NEAR(GetTimerSeconds(t, kStereo44, "AUDe"), l.end, 0.001) << l.audio;
    EXPECT_NEAR(GetTimerSeconds(t, kStereo44, "SEGe"), l.end, 0.001) << l.audio;
    EXPECT_EQ(GetTimerSeconds(t, kStereo44, "SEGs"), l.segue) << l.audio;
  }
}

// Intro and outro parts of three or more digits are read as minutes and seconds. "115" is 1:15 =
// 75 s. "1005" is 10:05 = 605 s, past the 185 s length, so the segue comes out 0. A fractional
// intro of 7.5 is kept in the timer but shows as ":08" in UserDef.
TEST(PackedName, PartsTimesAndEndDates) {
  struct Case {
    const char* name;
    const char* fileName;
    double intro, segue;
    const char* endDate;
    const char* userDef;
  } cases[] = {
      {"a commercial that ends", "1+T+A[C]+08+0+C+01_01_2020+12_31_2020+0+x+.wav", 8, 185, "12/31/2020",
       ":08/03:05/C"},
      {"a commercial that ends after 2023", "1+T+A[C]+08+5+C+01_01_2020+12_31_2025+0+x+.wav", 8, 180,
       "12/31/2037", ":08/03:05/F"},
      {"a short end date", "1+T+A[C]+08+5+C+01_01_2020+1_5_2025+0+x+.wav", 8, 180, "1/5/2037", ":08/03:05/F"},
      {"music without an end", "1+T+A[M]+08+5+M+01_01_2020++0+x+.wav", 8, 180, "12/31/2037", ":08/03:05/F"},
      {"minutes and seconds", "1+T+A[C]+115+1005+C+++0+x+.wav", 75, 0, "", "1:15/03:05/F"},
      {"a fraction of a second", "1+T+A[C]+7.5+4.2+C+++0+x+.wav", 7.5, 180, "", ":08/03:05/F"},
      {"no parts", "Song Title.WAV", 0, 185, "", ":00/03:05/C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartRecord r;
    ASSERT_TRUE(ApplyPackedName(DecodePackedName(c.fileName, "03:05"), r, kStereo44, 185 * 176400));
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), c.intro);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGs"), c.segue);
    EXPECT_EQ(CleanText(r.EndDate), c.endDate);
    EXPECT_EQ(CleanText(r.UserDef), c.userDef);
  }
  // A name with no "+" becomes the cut as a whole, without its extension, and every other part
  // stays empty.
  const PackedNameParts bare = DecodePackedName("Song Title.WAV", "03:05");
  EXPECT_EQ(bare.PackedCut, "Song Title");
  EXPECT_EQ(bare.PackedTitle, "");
  // The type is taken only from a bracket at the end of the artist part. Without one, the artist
  // keeps the whole text.
  EXPECT_EQ(DecodePackedName("1+T+Band[AB]", "").PackedType, "AB");
  EXPECT_EQ(DecodePackedName("1+T+No Type", "").PackedArtist, "No Type");
  EXPECT_EQ(DecodePackedName("1+T+No Type", "").PackedType, "");

  // A format without block alignment cannot hold the timers.
  CartRecord r;
  // Block alignment 0 leaves no frame size to turn seconds into positions, so the apply reports
  // failure.
  EXPECT_FALSE(
      ApplyPackedName(DecodePackedName("1+T+A[C]+08+5", ""), r, {1, 2, 44100, 176400, 0, 16}, 185 * 176400));
}

// Builds a record with intro 15, end 185 and segue 165, which is an outro of 20. Its end date is
// year-first with dashes, so the encoder's date reordering is exercised.
CartRecord Record(std::string_view cut, std::string_view title, std::string_view artist,
                  std::string_view category) {
  CartRecord r = test::RecordWithStandardTimers();
  SetFixedTextNulPadded(r.CutID, cut);
  SetFixedTextNulPadded(r.Title, title);
  SetFixedTextNulPadded(r.Artist, artist);
  SetFixedTextNulPadded(r.Category, category);
  SetFixedTextNulPadded(r.StartDate, "01/01/2020");
  SetFixedTextNulPadded(r.EndDate, "2025-12-31");
  SetTimer(r, kStereo44, "INT ", "15", false);
  SetTimer(r, kStereo44, "AUDe", "185", false);
  SetTimer(r, kStereo44, "SEGs", "165", false);
  return r;
}

TEST(PackedName, EncodedFromTheRecord) {
  // The category keeps only its first letter, as type and as category part, and an empty category
  // becomes "M". The length text "03:05" is written as "03_05_0".
  EXPECT_EQ(EncodePackedName(Record("12345", "My Song", "The Band", "Country"), kStereo44, {}, "03:05"),
            "12345+My Song+The Band[C]+15+20+C+01_01_2020+12_31_2025+0+03_05_0+.wav");
  EXPECT_EQ(EncodePackedName(Record("1", "T", "A", ""), kStereo44, {}, "0:09"),
            "1+T+A[M]+15+20+M+01_01_2020+12_31_2025+0+0_09_0+.wav");
  // A date with its year first is written as the name's reader takes it, and read back whole.
  CartRecord yearFirst = Record("7", "T", "A", "C");
  // Year-first dates are written month, day, year, because that is the order DecodePackedName
  // reads back.
  SetFixedTextNulPadded(yearFirst.StartDate, "2021/03/04");
  SetFixedTextNulPadded(yearFirst.EndDate, "2022/11/30");
  const std::string packed = EncodePackedName(yearFirst, kStereo44, {}, "03:05");
  EXPECT_NE(packed.find("+03_04_2021+11_30_2022+"), std::string::npos) << packed;
  CartRecord back;
  ASSERT_TRUE(ApplyPackedName(DecodePackedName(packed, "03:05"), back, kStereo44, 185 * 176400));
  EXPECT_EQ(CleanText(back.StartDate), "03/04/2021");
  EXPECT_EQ(CleanText(back.EndDate), "11/30/2022");

  struct Case {
    const char* name;
    CartRecord record;
    const char* start;  // the name begins so
  } cases[] = {
      {"colons go, digits stay", Record("1", "Top 40: 10:00 Hits", "A", "C"),
       "1+Top 40 1000 Hits+A[C]+15+20+"},
      {"separators of parts and folders", Record("1/2", "C+C Music Factory", "AC\\DC", "/x"),
       "1_2+C_C Music Factory+AC_DC[_]+15+20+_+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = EncodePackedName(c.record, kStereo44, {}, "03:05");
    EXPECT_TRUE(name.starts_with(c.start)) << name;
  }

  // Times of a minute and more keep every digit: intro 1:15 is 115, outro 10:05 is 1005.
  CartRecord longTimes = Record("1", "T", "A", "C");
  // The outro is AUDe minus SEGs: 700 - 95 = 605 s, written as 10:05, that is "1005".
  SetTimer(longTimes, kStereo44, "INT ", "75", false);
  SetTimer(longTimes, kStereo44, "AUDe", "700", false);
  SetTimer(longTimes, kStereo44, "SEGs", "95", false);
  EXPECT_TRUE(EncodePackedName(longTimes, kStereo44, {}, "11:40").starts_with("1+T+A[C]+115+1005+C+"));
  // A segue after the end is no outro.
  SetTimer(longTimes, kStereo44, "SEGs", "800", false);
  EXPECT_TRUE(EncodePackedName(longTimes, kStereo44, {}, "11:40").starts_with("1+T+A[C]+115+00+C+"));
}

// A record's control characters (a tab, a bell, an escape) never reach the name: Windows refuses
// them in a file name, so the rename of the finished WAV failed there and stopped the whole job as
// a fault of the destination; elsewhere they made a name no terminal shows as it is.
TEST(PackedName, RegressionControlCharactersNeverReachAName) {
  // Control characters are dropped rather than replaced. A text made only of them ends up empty,
  // and an empty category still becomes "M".
  struct Case {
    const char* name;
    CartRecord record;
    const char* start;
  } cases[] = {
      {"in every text", Record("\0011", "Bell\007 Title\033", "Art\013ist", "\tC"),
       "1+Bell Title+Artist[C]+15+20+C+"},
      {"a text of nothing else", Record("2", "\x1F\x01", "A", ""), "2++A[M]+15+20+M+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = EncodePackedName(c.record, kStereo44, {}, "03:05");
    EXPECT_TRUE(name.starts_with(c.start)) << name;
    EXPECT_EQ(std::count_if(name.begin(), name.end(),
                            [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
              0)
        << name;
  }
}

// What the encoder writes decodes into the same record.
TEST(PackedName, EncodedNamesDecodeIntoTheSameValues) {
  // Intros and outros on both sides of the minute boundary, up to 600 s (written "1000"), all have
  // to decode to the seconds they were encoded from.
  for (const double intro : {8.0, 59.0, 75.0, 600.0}) {
    for (const double outro : {0.0, 5.0, 60.0, 605.0}) {
      SCOPED_TRACE(std::to_string(intro) + " " + std::to_string(outro));
      CartRecord source = Record("CUT7", "Rock + Roll", "AC/DC", "Gold");
      SetTimer(source, kStereo44, "INT ", NumberText(intro), false);
      SetTimer(source, kStereo44, "AUDe", "700", false);
      SetTimer(source, kStereo44, "SEGs", NumberText(700 - outro), false);
      CartRecord back;
      ASSERT_TRUE(ApplyPackedName(DecodePackedName(EncodePackedName(source, kStereo44, {}, "11:40"), "11:40"),
                                  back, kStereo44, 700 * 176400));
      EXPECT_EQ(CleanText(back.CutID), "CUT7");
      // The "+" and "/" were turned into "_" when the name was written, so those texts come back
      // changed. The category comes back as its first letter.
      EXPECT_EQ(CleanText(back.Title), "Rock _ Roll");
      EXPECT_EQ(CleanText(back.Artist), "AC_DC");
      EXPECT_EQ(CleanText(back.Category), "G");
      EXPECT_EQ(GetTimerSeconds(back, kStereo44, "INT "), intro);
      EXPECT_EQ(GetTimerSeconds(back, kStereo44, "SEGs"), 700 - outro);
    }
  }
}

TEST(PackedName, NamesStayInTheirFolderAndWithinTheFileSystemsLimit) {
  struct Case {
    const char* text;
    const char* safe;
  } cases[] = {{"12345", "12345"},
               {"../etc", ".._etc"},
               {"a/b\\c", "a_b_c"},
               {".", "_"},
               {"..", "__"},
               {"...", "..."},
               {"", ""}};
  // Only a whole "." or ".." is replaced; "..." is an ordinary name and stays as it is.
  for (const auto& c : cases) EXPECT_EQ(SafeFileNamePart(c.text), c.safe) << c.text;
  EXPECT_EQ(SafeFileNamePart("a\0b"s), "a_b");
  // Decoding keeps only the text after the last folder separator, so this cut is "..", which the
  // safe form turns into "__".
  EXPECT_EQ(SafeFileNamePart(DecodePackedName("in/../..+T", "").PackedCut), "__");

  const std::string name =
      EncodePackedName(Record("..", "/etc/passwd", "..\\..", "."), kStereo44, {}, "03:05");
  EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << name;

  EXPECT_TRUE(FileNameFits(std::string(255, 'a')));
  EXPECT_FALSE(FileNameFits(std::string(256, 'a')));
  // Each "\xE9" counts as two bytes: 127 of them make 254 bytes and fit, 128 make 256 and do not.
  EXPECT_TRUE(FileNameFits(std::string(127, '\xE9')));  // two bytes each in UTF-8
  EXPECT_FALSE(FileNameFits(std::string(128, '\xE9')));
  const std::string e64(64, '\xE9');
  EXPECT_TRUE(FileNameFits(
      EncodePackedName(Record("1", std::string(64, 'T'), std::string(64, 'A'), ""), kStereo44, {}, "03:05")));
  // Three texts of 64 "\xE9" take 128 bytes each once encoded, so the name passes 255 bytes.
  EXPECT_FALSE(FileNameFits(EncodePackedName(Record(e64, e64, e64, ""), kStereo44, {}, "03:05")));
}

}  // namespace
}  // namespace airfoldex
