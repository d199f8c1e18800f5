/*
 * Tests the DAF header helpers: parsing a header block built by test::MakeDafHeader, copying its
 * texts into a cart record, and turning its flag word into a wave format.
 */
#include "sidecars/daf_header.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace airfoldex {
namespace {

TEST(DafHeader, BitsTextIsMostSignificantFirst) {
  EXPECT_EQ(BitsText(0x8000), "1000000000000000");
  EXPECT_EQ(BitsText(0x0001), "0000000000000001");
  EXPECT_EQ(BitsText(0xC018), "1100000000011000");
}

TEST(DafHeader, ReadsItsFieldsAndTheirTextsOverARecord) {
  const DafHeader h = ParseDafHeader(test::MakeDafHeader(0xC008));
  // The data length is kept in units of 256 bytes. Sixty seconds at 176400 bytes a second is
  // 10584000 bytes, which reads back as 10583808.
  EXPECT_EQ(DafDataLength(h), 176400u * 60 / 256 * 256);
  EXPECT_EQ(h.Flags, 0xC008);
  EXPECT_EQ(CleanText(h.IntroText), "15");

  CartRecord r;
  SetFixedText(r.Title, "previous");
  ApplyDafTexts(h, r);
  EXPECT_EQ(CleanText(r.Title), "Saturday Night Show");
  EXPECT_EQ(r.Title.bytes[19], '\0');  // NUL-padded
  EXPECT_EQ(CleanText(r.Artist), "DJ Nightowl");
  EXPECT_EQ(CleanText(r.CutID), "SN0412");
  EXPECT_EQ(CleanText(r.Category), "SHOW");
  EXPECT_EQ(r.TagText, "notes" + std::string(128, '\0'));

  // A file shorter than the header reads the missing bytes as zeros.
  const DafHeader cut = ParseDafHeader(test::MakeDafHeader(0xC008).substr(0, 60));
  EXPECT_EQ(CleanText(cut.Title), "Saturday Night Show");
  EXPECT_EQ(cut.DataLength256, 0);
  EXPECT_EQ(cut.Artist, std::string(64, '\0'));
}

TEST(DafHeader, FlagsGiveTheFormat) {
  struct Case {
    uint16_t flags;
    uint16_t channels, bits;
    uint32_t rate;
  };
  // Bit 15 sets stereo. Bits 14-13 pick the rate: 00 gives 48000, 01 gives 32000, 10 gives 44100
  // and 11 gives 16000. Bits 4-3 pick the sample bits: 00 gives 8, 01 gives 16, 10 gives 12 and 11
  // gives 4.
  const Case cases[] = {
      {0xC008, 2, 16, 44100},  // bit 15 stereo, bits 14-13 = 10, bits 4-3 = 01
      {0x0000, 1, 8, 48000},
      {0x2010, 1, 12, 32000},
      {0xE018, 2, 4, 16000},
  };
  WaveFormat previous;
  previous.FormatTag = 1;
  previous.BlockAlign = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const WaveFormat f = DafWaveFormat(c.flags, previous);
    EXPECT_EQ(f.Channels, c.channels);
    EXPECT_EQ(f.BitsPerSample, c.bits);
    EXPECT_EQ(f.SamplesPerSec, c.rate);
    EXPECT_EQ(f.BlockAlign, 4);  // not described by the flags
  }
}

}  // namespace
}  // namespace airfoldex
