/*
 * Tests BuildDefaultCart, which rebuilds a blank CartRecord from the audio format, the data size
 * and optional LIST, scot, ID3 or DAF timings, and returns Ok plus ending or log texts. Timers are
 * read back in seconds through GetTimerSeconds under a 44100 Hz stereo 16-bit format. The
 * user-defined field is checked for intro/middle/ending notation, with a year appended in the ID3
 * form.
 */
#include "riff/default_cart.h"

#include <gtest/gtest.h>

namespace airfoldex {
namespace {

// There are 4 bytes per frame and 176400 bytes per second, so DataSize / 4 is the frame count and
// seconds * 176400 the byte count.
constexpr WaveFormat kCd{1, 2, 44100, 176400, 4, 16};

double Seconds(const CartRecord& r, std::string_view id) { return GetTimerSeconds(r, kCd, id); }

TEST(DefaultCart, BuildsLengthTimersAndTimingNotation) {
  struct Case {
    std::string_view name;
    DefaultCartInputs in;
    bool id3Form;
    std::string_view userDef;
    double intro, segue, length;
    std::string_view ending;
  };
  const auto cd = [](double seconds) {
    DefaultCartInputs in;
    in.Format = kCd;
    in.DataSize = static_cast<uint64_t>(seconds * 176400);
    in.Style = DefaultCartStyle::Standard;
    return in;
  };
  // ISRF and IMED are milliseconds: 8000 gives an 8 s intro, and 5000 puts the segue 5 s before
  // the 205 s end, at 200.
  DefaultCartInputs withList = cd(205);
  withList.ListFound = true;
  withList.Isrf = "8000";
  withList.Imed = "5000";
  DefaultCartInputs listAndScot = withList;
  listAndScot.ScotFound = true;  // the scot values win: LIST timings are not used
  DefaultCartInputs mp3 = cd(205);
  mp3.Style = DefaultCartStyle::Mp3;
  mp3.Id3Intro = "7400";
  mp3.Id3Segue = "12000";
  mp3.Id3Ending = "fade";
  mp3.Id3Year = "1999";
  DefaultCartInputs longTone = mp3;  // a secondary tone longer than the audio
  longTone.Id3Segue = "300000";
  DefaultCartInputs id3NoEnding = cd(205);
  id3NoEnding.Id3Year = " 2004";

  // In the notation, 7.4 s shows as :08 and 59.6 s as 1:00, so the parts round up. In the MP3 rows
  // the middle part is the segue: 205 - 12 = 193 s, or 3:13. A segue tone past the end gives 0 and
  // 0:00.
  const Case cases[] = {
      {"plain", cd(205), false, ":00/3:25/C", 0, 0, 205, "C"},
      {"LIST intro and segue", withList, false, ":08/3:25/C", 8, 200, 205, "C"},
      {"LIST with scot", listAndScot, false, ":00/3:25/C", 0, 0, 205, "C"},
      // The notation keeps whole seconds; the end timers stop at the last frame.
      {"59.6 s carries into the minute", cd(59.6), false, ":00/1:00/C", 0, 0, 59.6, "C"},
      {"119.7 s carries into the minute", cd(119.7), false, ":00/2:00/C", 0, 0, 119.7, "C"},
      {"long-form minutes stay whole", cd(125 * 60 + 5), false, ":00/125:05/C", 0, 0, 7505, "C"},
      {"MP3 with ID3 values", mp3, true, ":08/3:13/F/1999", 7.4, 193, 205, "F"},
      {"MP3 tone longer than the audio", longTone, true, ":08/0:00/F/1999", 7.4, 0, 205, "F"},
      {"ID3 form without ending", id3NoEnding, true, ":00/3:25/C/2004", 0, 0, 205, "C"},
  };
  for (const auto& c : cases) {
    CartRecord r;
    SetFixedText(r.Title, "left over");
    const auto result = BuildDefaultCart(r, c.in, c.id3Form);
    ASSERT_TRUE(result.Ok) << c.name;
    EXPECT_EQ(CleanText(r.UserDef), c.userDef) << c.name;
    EXPECT_NEAR(Seconds(r, "INT "), c.intro, 0.01) << c.name;
    EXPECT_NEAR(Seconds(r, "SEGs"), c.segue, 0.01) << c.name;
    EXPECT_NEAR(Seconds(r, "AUDe"), c.length, 0.01) << c.name;
    EXPECT_EQ(Seconds(r, "SEGe"), Seconds(r, "AUDe")) << c.name;
    EXPECT_EQ(Seconds(r, "AUDs"), 0) << c.name;
    // Every timer, unused ones included, is checked against the frame count DataSize / 4.
    for (const auto& t : r.PostTimers) EXPECT_LE(TimerFrames(t), c.in.DataSize / 4) << c.name;
    EXPECT_EQ(result.Ending, c.ending) << c.name;
    EXPECT_EQ(CleanText(r.Title), "") << c.name;  // the record starts blank
    EXPECT_EQ(CleanText(r.ChunkId), "cart");
    EXPECT_EQ(CleanText(r.StartDate), "01/01/2000");
    EXPECT_EQ(CleanText(r.EndTime), "23:59:59");
  }
}

TEST(DefaultCart, UnknownSampleSizeGivesZeroTimersWithIds) {
  DefaultCartInputs in;
  // With 0 bits per sample, the timers keep their ids but all hold 0, and the notation reads
  // :00/0:00/C.
  in.Format = WaveFormat{1, 2, 44100, 176400, 4, 0};
  in.DataSize = 1000000;
  CartRecord r;
  ASSERT_TRUE(BuildDefaultCart(r, in, false).Ok);
  EXPECT_EQ(CleanText(r.UserDef), ":00/0:00/C");
  const char* ids[] = {"INT ", "AUDs", "AUDe", "SEGs", "SEGe"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(std::string(r.PostTimers[i].Id.view()), ids[i]);
    EXPECT_EQ(r.PostTimers[i].Value, 0);
  }
  EXPECT_EQ(r.PostTimers[5].Id, FixedText<4>{});
}

TEST(DefaultCart, CompressedBroadcastWavsGoByTheirByteRate) {
  // MPEG Layer II broadcast WAVs store 0xFFFF as bits per sample.
  DefaultCartInputs in;
  // A byte rate of 32000 with DataSize 32000 * 65 gives 65 s, shown as 1:05.
  in.Format = WaveFormat{0x50, 2, 44100, 32000, 1, 0xFFFF};
  in.DataSize = 32000u * 65;
  CartRecord r;
  ASSERT_TRUE(BuildDefaultCart(r, in, false).Ok);
  EXPECT_EQ(CleanText(r.UserDef), ":00/1:05/C");
}

TEST(DefaultCart, MaestroKeepsItsTextsForTheLogAndFailsOnAZeroFormat) {
  DefaultCartInputs in;
  in.Style = DefaultCartStyle::Maestro;
  in.Format = kCd;
  // 100 s of CD audio plus 2048 bytes still gives the length text 1:40, and a 75 s DAF intro gives
  // 1:15.
  in.DataSize = 2048 + 176400u * 100;
  in.DafIntroSeconds = 75;
  CartRecord r;
  const auto result = BuildDefaultCart(r, in, false);
  ASSERT_TRUE(result.Ok);
  EXPECT_EQ(result.MaestroIntro, "1:15");
  EXPECT_EQ(result.MaestroLength, "1:40");
  // Maestro timers hold the seconds themselves.
  EXPECT_EQ(r.PostTimers[2].Value, 100);

  // A default WaveFormat makes the Maestro build return Ok false.
  in.Format = WaveFormat{};
  EXPECT_FALSE(BuildDefaultCart(r, in, false).Ok);
}

}  // namespace
}  // namespace airfoldex
