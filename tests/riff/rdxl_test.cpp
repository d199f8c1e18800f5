/*
 * Tests that an rdxl chunk built from a cart record can be found and read back from a WAV file.
 * BuildRdxlChunk gives the "rdxl" id, a little-endian size and an XML-like text body. The test
 * writes that chunk into a WAV with test helpers, finds it with FindRdxl, and loads it into a
 * fresh record with ApplyRdxlToRecord, checking the texts, user field and timers. The second test
 * checks which ids, tag cases and positions FindRdxl accepts, then how RdxlYearOf pulls a year
 * from a user field.
 */
#include "riff/rdxl.h"

#include <gtest/gtest.h>

#include <string>

#include "model/time_text.h"
#include "riff/bytes.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

const WaveFormat kStereo44{1, 2, 44100, 176400, 4, 16};

CartRecord Standard() { return test::RecordWithStandardTimers(); }

TEST(Rdxl, TheChunkAsRivendellReadsIt) {
  CartRecord r = Standard();
  SetFixedTextNulPadded(r.CutID, "000123");
  SetFixedTextNulPadded(r.Title, "Rock & Roll Caf\xE9");
  SetFixedTextNulPadded(r.Artist, "A");
  // Seconds become milliseconds in the text: 185.5 gives endPoint 185500, 180 gives
  // segueStartPoint 180000, and 8 gives talkEndPoint 8000.
  RdxlInputs in{185.5, 180, 8, "1998", {}};
  const std::string chunk = BuildRdxlChunk(r, in);
  ASSERT_EQ(chunk.substr(0, 4), "rdxl");
  const uint32_t size = bytes::le32(chunk.data() + 4);
  EXPECT_EQ(size, chunk.size() - 8);
  // The size written in the header is expected to be even.
  EXPECT_EQ(size % 2, 0u);
  const std::string text = chunk.substr(8);
  // UTF-8, escaped, and the tags in the letter case Rivendell matches.
  EXPECT_NE(text.find("  <title>Rock &amp; Roll Caf\xC3\xA9</title>\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  <cutList>\n  <cut>\n  <startPoint>0</startPoint>\n  <endPoint>185500</endPoint>\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  <segueStartPoint>180000</segueStartPoint>\n"), std::string::npos);
  EXPECT_NE(text.find("  <talkEndPoint>8000</talkEndPoint>\n"), std::string::npos);
  EXPECT_NE(text.find("  <year>1998</year>\n"), std::string::npos);

  // Read back: the same values, the texts as Windows-1252.
  test::TempDir dir;
  test::WriteFileBytes(dir / "r.wav",
                       test::MakeWavWithChunks(2, 44100, 16, chunk, test::PatternAudio(400), ""));
  const auto found = FindRdxl(SourceFile(dir / "r.wav"));
  ASSERT_TRUE(found);
  CartRecord back = Standard();
  ApplyRdxlToRecord(*found, back, kStereo44);
  EXPECT_EQ(CleanText(back.Title), "Rock & Roll Caf\xE9");
  EXPECT_EQ(CleanText(back.CutID), "000123");
  // The user field is rebuilt from the read values with backslashes: talk 8 s as ":08", segue 180
  // s as "3:00", then "C" and the year.
  EXPECT_EQ(CleanText(back.UserDef), ":08\\3:00\\C\\1998");
  // The end point of 185500 ms comes back to the AUDe timer as 185.5 s.
  EXPECT_EQ(GetTimerSeconds(back, kStereo44, "AUDe"), 185.5);
}

TEST(Rdxl, FoundOnlyWhereRivendellPutsIt) {
  test::TempDir dir;
  const std::string text =
      "<cart><Artist>Cap</artist><number>7</number><talkendpoint>-1</talkendpoint></cart>";
  const auto chunk = [](std::string id, const std::string& body) {
    bytes::Writer w;
    w.raw(id);
    w.le32(static_cast<uint32_t>(body.size()));
    w.raw(body);
    return w.data();
  };
  struct Case {
    const char* name;
    std::string before;
    bool found;
  } cases[] = {
      {"after the cart tag", chunk("rdxl", text), true},
      {"upper-case id", chunk("RDXL", text), false},
      {"no <cart> right after the header", chunk("rdxl", "<CART>" + text.substr(6)), false},
      {"past the first 8 KiB", "JUNK" + std::string(4, '\0') + std::string(8200, '\0') + chunk("rdxl", text),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFileBytes(dir / "r.wav",
                         test::MakeWavWithChunks(2, 44100, 16, c.before, test::PatternAudio(40), ""));
    const auto found = FindRdxl(SourceFile(dir / "r.wav"));
    EXPECT_EQ(found.has_value(), c.found);
    if (!found) continue;
    CartRecord r = Standard();
    ApplyRdxlToRecord(*found, r, kStereo44);
    EXPECT_EQ(CleanText(r.Artist), "Cap");                // "<Artist>" found whatever its letter case
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), 0);  // -1 is none
  }
  EXPECT_EQ(RdxlYearOf(":08/3:05/C/1998"), "1998");
  EXPECT_EQ(RdxlYearOf(":08\\3:05\\C\\2001"), "2001");
  // With no fourth field, or one that is not digits, the year is empty.
  EXPECT_EQ(RdxlYearOf(":08/3:05/C"), "");
  EXPECT_EQ(RdxlYearOf(":08/3:05/C/x"), "");
}

}  // namespace
}  // namespace airfoldex
