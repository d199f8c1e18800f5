#include "riff/scot.h"

#include <gtest/gtest.h>

#include <string>

#include "riff/bytes.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

using test::CorpusDir;
using test::TempDir;
using test::WriteFileBytes;

const WaveFormat kStereo44{1, 2, 44100, 176400, 4, 16};

// A scot chunk written by WideOrbit's own tools: its fields as our reader sees them.
TEST(Scot, ReadsTheFieldsOfARealChunk) {
  const SourceFile file(CorpusDir() / "chart_chunk" / "4db1800" / "SP1234.wav");
  ScotRecord scot;
  ASSERT_TRUE(FindScot(file, scot));
  EXPECT_EQ(CleanText(scot.Title), "Sample Title");
  EXPECT_EQ(CleanText(scot.Artist), "Sample Artist");
  EXPECT_EQ(std::string(scot.CartNumber.view()), "1234");
  EXPECT_EQ(std::string(scot.LengthText.view()), "00:04");
  EXPECT_EQ(scot.EndSeconds, 4);
  EXPECT_EQ(scot.EndHundredths, 99);
  EXPECT_EQ(std::string(scot.StartDate.view()), "022724");
  EXPECT_EQ(std::string(scot.KillDate.view()), "123143");
  EXPECT_EQ(scot.SampleRateHundreds, 441);
  EXPECT_EQ(scot.Mode, 'S');
  EXPECT_EQ(scot.SegueStartTenths, 49);
  EXPECT_EQ(scot.SegueLengthHundredths, 9);
  EXPECT_EQ(std::string(scot.IntroSeconds.view()), "00");
  EXPECT_EQ(scot.FileLength, 891352u);
  EXPECT_EQ(scot.FactValue, 882000u / 4);  // sample frames
}

// Our rendering of what we read puts every field where WideOrbit's tool put it: the modelled
// fields come back byte for byte.
TEST(Scot, RendersEveryFieldWhereARealChunkHasIt) {
  const std::string original =
      test::ReadFileBytes(CorpusDir() / "chart_chunk" / "4db1800" / "SP1234.wav").substr(60, kScotImageSize);
  const std::string rendered = RenderScot(ParseScot(original));
  ASSERT_EQ(rendered.size(), kScotImageSize);
  const struct {
    std::size_t at, n;
    const char* what;
  } fields[] = {{0, 8, "id, size"},      {12, 43, "title"},      {55, 4, "cart number"},
                {60, 5, "length text"},  {69, 2, "end seconds"}, {73, 12, "dates"},
                {85, 2, "hours"},        {88, 4, "rate, mode"},  {92, 6, "segue"},
                {275, 34, "artist"},     {309, 34, "trivia"},    {343, 7, "intro, ending, year"},
                {365, 6, "file length"}, {432, 12, "fact"}};
  for (const auto& f : fields) {
    EXPECT_EQ(rendered.substr(f.at, f.n), original.substr(f.at, f.n)) << f.what;
  }
  // The fixed bytes of the layout.
  EXPECT_EQ(bytes::le32(rendered.data() + 4), 424u);
  EXPECT_EQ(rendered[91], '\x0a');
  EXPECT_EQ(rendered.substr(352, 6), "010114");
  EXPECT_EQ(rendered.substr(362, 3), "\xff\xff\x80");
  EXPECT_EQ(RenderScot(ParseScot(original), false).size(), 8u + 424u);
}

TEST(Scot, FindsOnlyAChunkOfTheRightSizeInTheFirst8KiB) {
  TempDir dir;
  ScotRecord built = BlankScotRecord();
  SetFixedText(built.Title, "Found");
  const std::string real = RenderScot(built);
  std::string fake = "scot" + std::string("\x10\0\0\0", 4) + std::string(16, 'x');  // size 16
  struct Case {
    const char* name;
    std::string before;  // bytes in a JUNK chunk before the real chunk
    bool found;
  } cases[] = {
      {"a chunk of another size first", fake, true},
      {"the chunk past the first 8 KiB", std::string(9000, '\0'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "f.wav";
    WriteFileBytes(path,
                   test::MakeWavWithChunks(2, 44100, 16, "JUNK" + std::string(4, '\0') + c.before + real,
                                           test::PatternAudio(400), ""));
    // The JUNK size is not right, but the search does not walk chunks: it looks for the text.
    ScotRecord scot = BlankScotRecord();
    Diagnostics diag;
    EXPECT_EQ(FindScot(SourceFile(path), scot, {}, &diag), c.found);
    if (c.found) {
      EXPECT_EQ(CleanText(scot.Title), "Found");
    }
  }
}

CartRecord RecordWith(std::string_view userDef, std::string_view startDate, std::string_view endDate) {
  CartRecord r;
  SetFixedTextNulPadded(r.Title, "A Title");
  SetFixedTextNulPadded(r.Artist, "An Artist");
  SetFixedTextNulPadded(r.UserDef, userDef);
  SetFixedText(r.StartDate, startDate);
  SetFixedText(r.EndDate, endDate);
  SetTimer(r, kStereo44, "INT ", "8", false);
  SetTimer(r, kStereo44, "SEGs", "180", false);
  SetTimer(r, kStereo44, "SEGe", "185", false);
  SetTimer(r, kStereo44, "AUDe", "190", false);
  return r;
}

ScotBuildInputs Inputs(std::string_view fileName = "MUS1001.wav") {
  ScotBuildInputs in;
  in.format = kStereo44;
  in.dataSize = 190 * 176400;
  in.sourceRiffSize = 190 * 176400 + 36;
  in.sourceFileName = fileName;
  return in;
}

TEST(Scot, BuildsTheTimesTextsAndNumbersFromTheRecord) {
  ScotRecord scot = BlankScotRecord();
  ASSERT_TRUE(BuildScot(scot, RecordWith(":08/3:00/F", "2000-01-01", "2037-12-31"), Inputs()));
  EXPECT_EQ(std::string(scot.IntroSeconds.view()), "08");
  EXPECT_EQ(std::string(scot.LengthText.view()), "03:00");
  EXPECT_EQ(scot.SegueStartTenths, 1800);
  EXPECT_EQ(scot.SegueLengthHundredths, 500);
  EXPECT_EQ(scot.EndSeconds, 185);
  EXPECT_EQ(std::string(scot.Title.view()), "A Title" + std::string(36, ' '));  // NULs become spaces
  EXPECT_EQ(std::string(scot.CartNumber.view()), "1001");                       // the file name's last four
  EXPECT_EQ(std::string(scot.StartDate.view()), "010100");
  EXPECT_EQ(std::string(scot.KillDate.view()), "123137");
  EXPECT_EQ(scot.Ending, 'F');
  EXPECT_EQ(scot.SampleRateHundreds, 441);
  EXPECT_EQ(scot.Mode, 'S');
  EXPECT_EQ(scot.FileLength, 190u * 176400 + 44);
  EXPECT_EQ(scot.FactValue, 190u * 44100);  // frames, not bytes / 4 by accident
  EXPECT_FALSE(scot.FromMp3);

  // A cart number the chunk already had stays; a 24-bit mono 48 kHz source counts its frames.
  SetFixedText(scot.CartNumber, "0042");
  ScotBuildInputs mono = Inputs();
  mono.format = {1, 1, 48000, 144000, 3, 24};
  mono.dataSize = 3 * 48000;
  mono.fromMp3 = true;
  ASSERT_TRUE(BuildScot(scot, RecordWith("", "", ""), mono));
  EXPECT_EQ(std::string(scot.CartNumber.view()), "0042");
  EXPECT_EQ(scot.SampleRateHundreds, 480);
  EXPECT_EQ(scot.Mode, 'M');
  EXPECT_EQ(scot.FactValue, 48000u);
  EXPECT_TRUE(scot.FromMp3);
  EXPECT_EQ(RenderScot(scot).substr(167, 8), std::string("AX-MP3\0\0", 8));
}

TEST(Scot, DatesEndingAndYear) {
  struct Case {
    std::string_view userDef, start, end, outCue;
    bool slashDates;
    std::string_view wantStart, wantKill;
    char wantEnding;
    std::string_view wantYear;
  } cases[] = {
      {":05/03:25/C/1999", "2000-01-01", "2099-12-31", "", false, "010100", "999999", 'C', "1999"},
      {":05/3:25/C", "1999/06/30", "2037/12/31", "", false, "063001", "123137", 'C', "    "},
      // The default record writes "mm/dd/yyyy": read as such, not as "yyyy-mm-dd".
      {":05/3:25/F", "01/01/2000", "12/31/2037", "", false, "010100", "123137", 'F', "    "},
      {"no slash", "", "", "2004 vintage", false, "      ", "      ", 'F', "2004"},
      {":05/3:25/", "", "", "1850", false, "      ", "      ", ' ', "    "},  // neither letter: kept
      {":05/03:25/F/2011", "03/04/2015", "2020/05/06", "", true, "030415", "050620", 'F', "2011"},
      {":05/3:25/C", "March 4", "2015", "", true, "      ", "      ", 'C', "    "},  // kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userDef);
    CartRecord r = RecordWith(c.userDef, c.start, c.end);
    SetFixedTextNulPadded(r.OutCue, c.outCue);
    ScotBuildInputs in = Inputs();
    in.slashDates = c.slashDates;
    ScotRecord scot = BlankScotRecord();
    ASSERT_TRUE(BuildScot(scot, r, in));
    EXPECT_EQ(std::string(scot.StartDate.view()), c.wantStart);
    EXPECT_EQ(std::string(scot.KillDate.view()), c.wantKill);
    EXPECT_EQ(scot.Ending, c.wantEnding);
    EXPECT_EQ(std::string(scot.Year.view()), c.wantYear);
  }
}

// The segue length is a 16-bit count of hundredths: a long segue, or one that starts after the
// end, is held at what the field can say, and noted.
TEST(Scot, ASegueLengthTheFieldCannotHoldIsHeldAndNoted) {
  struct Case {
    const char* segueStart;
    const char* segueEnd;
    int16_t want;
  } cases[] = {{"10", "400", 32767}, {"100", "90", 0}, {"10", "337.67", 32767}, {"10", "20", 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segueEnd);
    CartRecord r = RecordWith(":00/0:10/C", "", "");
    SetTimer(r, kStereo44, "SEGs", c.segueStart, false);
    SetTimer(r, kStereo44, "SEGe", c.segueEnd, false);
    ScotRecord scot = BlankScotRecord();
    Diagnostics diag;
    ASSERT_TRUE(BuildScot(scot, r, Inputs(), &diag));
    EXPECT_EQ(scot.SegueLengthHundredths, c.want);
    EXPECT_EQ(diag.empty(), c.want == 1000);
  }
}

TEST(Scot, FillsARecordWithoutCartChunk) {
  const SourceFile file(CorpusDir() / "chart_chunk" / "4db1800" / "SP1234.wav");
  ScotRecord scot;
  ASSERT_TRUE(FindScot(file, scot));
  CartRecord r;
  const LogValues log = ApplyScotToCart(scot, r, {kStereo44, 882000, "SP1234"});
  EXPECT_EQ(CleanText(r.Title), "Sample Title");
  EXPECT_EQ(CleanText(r.Artist), "Sample Artist");
  EXPECT_EQ(CleanText(r.CutID), "SP1234");
  // Intro "00", length "00:04" (the leading "0" after a "/" goes), ending byte blank: cold.
  EXPECT_EQ(CleanText(r.UserDef), ":00/0:04/C");
  EXPECT_NEAR(GetTimerSeconds(r, kStereo44, "SEGs"), 4.9, 1e-9);
  // The end keeps its hundredths: 4 s alone would end the audio 0.99 s early, after the segue start.
  EXPECT_NEAR(GetTimerSeconds(r, kStereo44, "AUDe"), 4.99, 1e-9);
  EXPECT_EQ(log.LogIntro, ":00");
  EXPECT_EQ(log.LogSegue, "0:04");
  EXPECT_EQ(log.LogLength, ":05");
  EXPECT_EQ(log.LogEnding, "C");

  // A blank length text takes the audio's length; "F" fades.
  SetFixedText(scot.LengthText, "  :  ");
  SetFixedText(scot.IntroSeconds, " 7");
  scot.Ending = 'F';
  CartRecord faded;
  const LogValues fadedLog = ApplyScotToCart(scot, faded, {kStereo44, 185 * 176400, "X"});
  EXPECT_EQ(CleanText(faded.UserDef), ":07/3:05/F");
  EXPECT_EQ(GetTimerSeconds(faded, kStereo44, "SEGe"), 185);
  EXPECT_EQ(GetTimerSeconds(faded, kStereo44, "INT "), 7);
  EXPECT_EQ(fadedLog.LogEnding, "F");
}

TEST(Scot, DatesForAMediaTouchRecord) {
  EXPECT_EQ(ScotDateAsSlashDate("000000", "000000", "010100"), "01/01/2000");
  EXPECT_EQ(ScotDateAsSlashDate("022724", "000000", "010100"), "02/27/2024");
  EXPECT_EQ(ScotDateAsSlashDate("999999", "999999", "123137"), "12/31/2037");
}

}  // namespace
}  // namespace airfoldex
