#include "sidecars/csv_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/time_text.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

const WaveFormat kStereo44{1, 2, 44100, 176400, 4, 16};

TEST(CsvMetadata, LinesSplitTheWaySpreadsheetsWriteThem) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,,c", {"a", "b", "", "c"}},
      {"", {""}},
      {"\"Smith, John.wav\",x", {"Smith, John.wav", "x"}},    // a comma inside quotes is text
      {"\"Say \"\"Hi\"\".wav\",x", {"Say \"Hi\".wav", "x"}},  // a doubled quote inside quotes is one
      {"ab\"c,d\"e,f", {"abc,de", "f"}},                      // quotes group wherever they are
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCsvLine(c.line), c.fields) << c.line;
  EXPECT_EQ(CleanCsvField("  x y  "), "x y");
}

TEST(CsvMetadata, MinutesAndSecondsInTheShortNotation) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {":15", ":15"},     {"0:15", ":15"},   {"3:25", "3:25"},   {"12:34", "12:34"},
      {"185.12", "3:05"}, {"60", "1:00"},    {"01:00", "1:00"},  {"", ":00"},
      {"59.5", "1:00"},   {"119.7", "2:00"}, {"6005", "100:05"},  // minutes of 100 and more stay whole
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseMinSec(c.in), c.out) << c.in;
}

// A time no clock holds stays as written for the record to refuse; it used to end the reading of
// the whole list, and every file of the job then failed as missing from it.
TEST(CsvMetadata, ATimeOutOfEveryRangeKeepsItsRowAndTheRowsAfterIt) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"99999999999999999999", "99999999999999999999"},
      {" 1:99999999999 ", "1:99999999999"},
      {"12:2147483600", "12:2147483600"},
      {"-99999999999", ":00"},  // a negative time is none, however large
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseMinSec(c.in), c.out) << c.in;

  CsvRowTable table;
  ParseCsvText(
      "SUCCESS,a.wav,a.wav,A,T,,,99999999999999999999,1:99999999999,3:05,C,\n"
      "SUCCESS,b.wav,b.wav,B,T,,,0:08,3:00,3:05,C,\n",
      CsvLayout::Metadata, "abc", table);
  ASSERT_EQ(table.count(), 2u);
  EXPECT_EQ(table.Find("a.wav"), 1u);
  EXPECT_EQ(table.Find("b.wav"), 2u);
  EXPECT_EQ(table.row(1).Intro, "99999999999999999999");
  EXPECT_EQ(table.row(2).Intro, ":08");

  ParseCsvText(
      "Artist,Title,a,b,Length,c,d,e,Segue\n"
      "Ann,Song,,,185,,,,1:99999999999,,,,,,,,,CUT1\n"
      "Bob,Other,,,60,,,,1.5,,,,,,,,,CUT2\n",
      CsvLayout::Pil, "abc", table);
  ASSERT_EQ(table.count(), 2u);
  EXPECT_EQ(table.Find("CUT2.wav"), 2u);
}

// A report of the program (the results log) is a metadata CSV: the columns of its lines.
TEST(CsvMetadata, TheMetadataLayoutReadsTheResultsLog) {
  const std::string text =
      "\xEF\xBB\xBF"  // a spreadsheet's byte-order mark
      "Status,Source,Dest,Cut,Title,Artist,User,Intro,Segue,Length,Ending,Date\r\n"
      "SUCCESS,\"Smith, John.wav\",Smith.WAV,*123.wav,Caf\xC3\xA9,Ann,0:15/0:05/C,0:15,,185,C,x\r\n"
      "SUCCESS,,,CUT9,T,A,,0:15,,185,C,x\n"
      "SUCCESS,old.wav,old.wav,OLD,Caf\xE9 Latin,B,,,,,,x\n";  // an 8-bit line of an older tool
  CsvRowTable table;
  ParseCsvText(text, CsvLayout::Metadata, "ab.", table);
  ASSERT_TRUE(table.hasHeader());
  EXPECT_EQ(table.header().Success, "Status");
  ASSERT_EQ(table.count(), 3u);
  const CsvRow& r = table.row(1);
  EXPECT_EQ(r.SourceName, "smith, john");  // the comma of a quoted name survives
  EXPECT_EQ(r.DestName, "smith");
  EXPECT_EQ(r.CutNumber, "ab123");  // "*" is the file's prefix without its dot
  EXPECT_EQ(r.Title, "Caf\xC3\xA9");
  EXPECT_EQ(r.User, ":15/:05/C");
  EXPECT_EQ(r.Intro, ":15");
  EXPECT_EQ(r.Segue, ":00");
  EXPECT_EQ(r.Length, "3:05");
  // Without names the row is matched by its cut number; without a notation it is made of the times.
  EXPECT_EQ(table.row(2).SourceName, "CUT9");
  EXPECT_EQ(table.row(2).User, ":15/:00/C");
  EXPECT_EQ(table.row(3).Title, "Caf\xC3\xA9 Latin");

  // A first line that is a log line is no header.
  ParseCsvText("SUCCESS,a.wav,a.wav,A,,,,,,,,x\r\n", CsvLayout::Metadata, "abc", table);
  EXPECT_FALSE(table.hasHeader());
  EXPECT_EQ(table.count(), 1u);
}

TEST(CsvMetadata, ThePlayItLiveLayout) {
  const auto line = [](const std::string& segue, const std::string& date, const std::string& ending,
                       const std::string& length = "185.127") {
    std::vector<std::string> f(22);
    f[0] = "Ann";
    f[1] = "Song";
    f[4] = length;
    f[8] = segue;
    f[10] = date;
    f[17] = "PIL7";
    f[21] = ending;
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
    return out + "\r\n";
  };
  CsvRowTable table;
  ParseCsvText("Artist,Title\r\n" + line("5", "1999", "True") + line("5.5", "", "true") +
                   line("1:05", "", "FALSE", "185"),
               CsvLayout::Pil, "pil", table);
  ASSERT_EQ(table.count(), 3u);
  EXPECT_EQ(table.row(1).Length, "185.12");
  EXPECT_EQ(table.row(1).Ending, "F");
  EXPECT_EQ(table.row(1).User, ":00/:05/F/1999");
  EXPECT_EQ(table.row(2).Ending, "C");  // only "True" is a fade
  EXPECT_EQ(table.row(2).User, ":00/:06/C");
  EXPECT_EQ(table.row(3).Segue, "65");    // a segue in minutes and seconds is kept as seconds
  EXPECT_EQ(table.row(3).Length, "185");  // a length without decimals stays whole
  EXPECT_EQ(table.Find("pil7.wav"), 1u);  // a PlayItLive list is matched by its cut number
}

TEST(CsvMetadata, RowsAreFoundByTheSourceName) {
  CsvRowTable table;
  ParseCsvText(
      "SUCCESS,song.wav,,,First,,,,,,,\n"
      "SUCCESS,Song.wav,,,Second,,,,,,,\n"
      "SUCCESS,clip.mts,,,Clip,,,,,,,\n"
      "SUCCESS,*9,,,Starred,,,,,,,\n",
      CsvLayout::Metadata, "abc", table);
  struct Case {
    const char* file;
    std::size_t row;
  } cases[] = {{"song.wav", 1}, {"SONG.MTS", 1}, {"song.mp3", 1},  {"clip.mts", 3},
               {"clip.wav", 0}, {"abc9.wav", 4}, {"other.wav", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(table.Find(c.file), c.row) << c.file;

  // Thousands of rows are no scan per file, and none is dropped past the five-thousandth.
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "SUCCESS,cut" + std::to_string(i) + ".wav,,,,,,,,,,\n";
  ParseCsvText(many, CsvLayout::Metadata, "abc", table);
  EXPECT_EQ(table.count(), 20000u);
  EXPECT_EQ(table.Find("CUT19999.WAV"), 20000u);
}

TEST(CsvMetadata, TheFieldRulesDecideWhatReplacesTheRecord) {
  CsvRow row;
  row.CutNumber = "C1";
  row.Title = "Csv Title";
  row.Artist = "Csv Artist";
  row.User = ":05/3:00/F";
  row.Intro = ":05";
  row.Segue = "3:00";
  row.Length = "3:05";
  row.Ending = "F";
  const auto record = [] {
    CartRecord r = test::RecordWithStandardTimers();
    SetFixedTextNulPadded(r.Title, "Old Title");
    SetFixedTextNulPadded(r.UserDef, ":00/3:25/C");
    SetTimer(r, kStereo44, "INT ", "2", false);
    SetTimer(r, kStereo44, "AUDe", "205", false);
    return r;
  };
  struct Case {
    int16_t rule;
    const char *title, *artist, *outCue;
    double intro, end, segueEnd;
  } cases[] = {
      {0, "Old Title", "", "", 2, 205, 0},           {1, "Csv Title", "Csv Artist", "F", 5, 185, 185},
      {2, "Old Title", "Csv Artist", "", 2, 205, 0},  // only where the record has none
      {3, "Csv Title", "", "F", 5, 185, 185},         // only where the record has one
      {7, "Old Title", "", "", 2, 205, 0},            // not a rule
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    CartRecord r = record();
    CsvFieldRules rules;
    rules.fill(c.rule);
    ApplyCsvRow(row, rules, r, kStereo44);
    EXPECT_EQ(CleanText(r.Title), c.title);
    EXPECT_EQ(CleanText(r.Artist), c.artist);
    EXPECT_EQ(CleanText(r.OutCue), c.outCue);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), c.intro);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "AUDe"), c.end);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGe"), c.segueEnd);
  }
  // Rule 2 for the ending stores only an empty CSV ending: a fade never reaches OutCue.
  CartRecord r = record();
  CsvFieldRules rules{};
  rules[8] = 2;
  ApplyCsvRow(row, rules, r, kStereo44);
  EXPECT_EQ(CleanText(r.OutCue), "");
}

TEST(CsvMetadata, AFileThatCannotBeReadSaysWhy) {
  CsvRowTable table;
  const CsvLoadResult missing = LoadCsvFile("/nonexistent/abc.csv", CsvLayout::Metadata, "abc", table);
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("abc.csv"), std::string::npos);
  test::TempDir dir;
  test::WriteFileBytes(dir / "abc.csv", "SUCCESS,a.wav,,,T,,,,,,,\n");
  ASSERT_TRUE(LoadCsvFile(dir / "abc.csv", CsvLayout::Metadata, "abc", table).ok);
  EXPECT_EQ(table.Find("a.wav"), 1u);
}

}  // namespace
}  // namespace airfoldex
