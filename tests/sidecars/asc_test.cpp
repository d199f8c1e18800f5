/*
 * Tests the .asc cart file written beside a converted audio file: the text rendered from a cart
 * record, the time and date forms it uses, and its path and cart number taken from a destination
 * path. Record sets every timer in seconds through kStereo44.
 */
#include "sidecars/asc.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;

const WaveFormat kStereo44{1, 2, 44100, 176400, 4, 16};

// The padded artist and an end date past 2037 let each rendering show the trimming and the held
// end year.
CartRecord Record(std::string_view title, double intro, double segue, double end) {
  CartRecord r = test::RecordWithStandardTimers();
  SetFixedTextNulPadded(r.Title, title);
  SetFixedTextNulPadded(r.Artist, "  Ann ");
  SetFixedTextNulPadded(r.StartDate, "01/01/2000");
  SetFixedTextNulPadded(r.EndDate, "2050-12-31");
  SetTimer(r, kStereo44, "INT ", NumberText(intro), false);
  SetTimer(r, kStereo44, "SEGs", NumberText(segue), false);
  SetTimer(r, kStereo44, "SEGe", NumberText(end), false);
  return r;
}

TEST(AscCartFile, TheFileAsMaestroReadsIt) {
  CartRecord r = Record("My Song - Radio Edit - 2", 8, 5, 185);
  const std::string text = RenderAscCartFile(r, {"SONG01", kStereo44, {}, false});
  EXPECT_EQ(text,
            "[DCS DAF]\r\n"
            "CartNumber=SONG01\r\n"
            "LogDescription=My Song\r\n"
            "LogLength=03:05\r\n"
            "StartDate=1/1/2000\r\n"
            "EndDate=12/31/2037\r\n"
            "AuxLength=00:05.00\r\n"
            "Intro=00:00:08.00\r\n"
            "Artist=Ann\r\n"
            "Owner=1\r\n");
  // Rendering cuts the title at its first " - " in the record itself, not only in the written
  // text.
  EXPECT_EQ(CleanText(r.Title), "My Song");  // the record keeps the shortened title

  // A hyphen without spaces keeps the title whole, and true as the last field adds the Format line
  // after Owner.
  CartRecord mp3 = Record("Song-Title", 0, 0, 0);
  const std::string fromMp3 = RenderAscCartFile(mp3, {"X", kStereo44, {}, true});
  EXPECT_TRUE(fromMp3.ends_with("Owner=1\r\nFormat=AX-MP3\r\n")) << fromMp3;
  EXPECT_NE(fromMp3.find("LogDescription=Song-Title\r\n"), std::string::npos);
  EXPECT_NE(fromMp3.find("Intro=00:00:00.00\r\n"), std::string::npos);
  EXPECT_NE(fromMp3.find("LogLength=00:00\r\n"), std::string::npos);
}

// Minutes widen past two digits, so 6000 seconds gives 100:00.00, and seconds round half to even,
// so 184.5 gives 03:04.
TEST(AscCartFile, TimesAreWellFormedWhateverTheirLength) {
  struct Case {
    double intro, segue, end;
    const char* intro_line;
    const char* aux_line;
    const char* length_line;
  } cases[] = {
      {75, 60, 65, "Intro=00:01:15.00", "AuxLength=01:00.00", "LogLength=01:05"},
      {3700, 599, 600, "Intro=01:01:40.00", "AuxLength=09:59.00", "LogLength=10:00"},
      {0, 6000, 6005, "Intro=00:00:00.00", "AuxLength=100:00.00", "LogLength=100:05"},
      {7.5, 184.5, 185.5, "Intro=00:00:08.00", "AuxLength=03:04.00", "LogLength=03:06"},  // halves to even
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intro_line);
    CartRecord r = Record("T", c.intro, c.segue, c.end);
    const std::string text = RenderAscCartFile(r, {"X", kStereo44, {}, false});
    EXPECT_NE(text.find(std::string(c.intro_line) + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(c.aux_line) + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(c.length_line) + "\r\n"), std::string::npos) << text;
  }
}

// A year past lastYear becomes lastYear with the day held inside the month, so 02/29/2040 gives
// 2/28/2037. Text that is no full date, such as month 13 or a two-digit year, comes back only
// trimmed.
TEST(AscCartFile, DatesMonthDayYearWithTheEndHeldAt2037) {
  struct Case {
    const char* date;
    int lastYear;
    const char* written;
  } cases[] = {
      {"01/01/2000", 9999, "1/1/2000"},   {"2020-03-07", 9999, "3/7/2020"},
      {"2020/03/07", 9999, "3/7/2020"},   {"3/7/2020", 9999, "3/7/2020"},
      {"12/31/2050", 2037, "12/31/2037"}, {"12/31/2037", 2037, "12/31/2037"},
      {"02/29/2040", 2037, "2/28/2037"},  {"13/01/2000", 2037, "13/01/2000"},
      {"02/30/2000", 9999, "02/30/2000"}, {"01/01/50", 2037, "01/01/50"},
      {" soon ", 2037, "soon"},           {"", 2037, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AscDate(c.date, c.lastYear), c.written) << c.date;
  }
}

// Only a last .wav, in any letter case, becomes .asc, and any other name gets .asc added.
TEST(AscCartFile, ThePathBesideTheDestination) {
  struct Case {
    const char* destination;
    const char* asc;
  } cases[] = {
      {"/out/Song.wav", "/out/Song.asc"},
      {"/out/SONG.WAV", "/out/SONG.asc"},
      {"/out/my.wav.files/Song.wav", "/out/my.wav.files/Song.asc"},  // the folder keeps its name
      {"/out/Song.wav.wav", "/out/Song.wav.asc"},
      {"/out/Song.mp3", "/out/Song.mp3.asc"},
      {"/out/Song", "/out/Song.asc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AscPathFor(c.destination), fs::path(c.asc)) << c.destination;
  }
  // The cart number is the name without its extension, with a UTF-8 character turned into its
  // single 8-bit byte.
  EXPECT_EQ(AscCartNumberOf(test::TextPath("/out/Caf\xC3\xA9 01.asc")), "Caf\xE9 01");  // a UTF-8 name
  EXPECT_EQ(AscCartNumberOf(AscPathFor("/out/SONG.WAV")), "SONG");
}

}  // namespace
}  // namespace airfoldex
