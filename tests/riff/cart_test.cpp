/*
 * Tests the cart chunk code end to end. ParseCartChunk reads the fixed 2048-byte layout and the
 * tag text after it, and RenderCartChunk writes that layout back. FindCartAtStart and
 * FindCartAtEnd search built and corpus files for a chunk and, under some rules, rewrite timer
 * ids. PrepareCartForWrite, MarkMp3Producer and IsRivendellProducer adjust a record before it is
 * written. The helpers build records, chunks and whole PCM WAVs in memory, and the file tests
 * write them into a TempDir first. The finders can fill the record and still return false, and
 * they report codes and file offsets through an optional Diagnostics list, so the tests check the
 * return value, the record and the diagnostics separately.
 */
#include "riff/cart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "riff/bytes.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::CorpusDir;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Every field a test fills goes through SetFixedTextNulPadded. Tests that need the other setter
// call SetFixedText directly.
template <std::size_t N>
void Set(FixedText<N>& field, std::string_view text) {
  SetFixedTextNulPadded(field, text);
}

// The rendered chunk of a record with version "0101", title `title` and the given timer ids,
// changed further by `edit`.
std::string CartChunk(std::string_view title, std::array<std::string_view, 8> ids = {"INT ", "AUDs", "SEGs"},
                      const std::function<void(CartRecord&)>& edit = {}) {
  CartRecord r;
  Set(r.Version, "0101");
  Set(r.Title, title);
  // Timer k gets the value 1000 * (k + 1), so timer 0 holds 1000 and timer 7 holds 8000. Ids past
  // the three defaults are empty views.
  for (std::size_t k = 0; k < ids.size(); ++k) {
    Set(r.PostTimers[k].Id, ids[k]);
    r.PostTimers[k].Value = static_cast<int32_t>(1000 * (k + 1));
  }
  // `edit` runs after the defaults, so it can override the version, the ids or any text set above.
  if (edit) edit(r);
  // The render tests below show that RenderCartChunk ignores ChunkSize and TagText and always
  // gives 2058 bytes.
  return RenderCartChunk(r);
}

// BeginChunk's result is handed back to EndChunk, which closes the chunk after its body. Built
// this way, the fmt chunk takes 8 + 16 bytes.
std::string Chunk(std::string_view id, std::string_view body) {
  bytes::Writer w;
  const auto at = w.BeginChunk(id);
  w.raw(body);
  w.EndChunk(at);
  return w.data();
}

// A PCM WAV with `before` between its fmt and data chunks: a cart chunk put first lies at 36.
std::string Wav(std::string_view before, std::size_t audioBytes = 400) {
  // The 16-byte fmt body holds 2 channels of 16 bits at 44100 Hz: 4 bytes per frame and 44100 * 4
  // = 176400 bytes per second.
  bytes::Writer fmt;
  fmt.le16(1);       // format tag: PCM
  fmt.le16(2);       // channels
  fmt.le32(44100);   // samples per second
  fmt.le32(176400);  // average bytes per second
  fmt.le16(4);       // block align
  fmt.le16(16);      // bits per sample
  // The layout is 12 bytes of RIFF header, then 24 bytes of fmt chunk, then `before`, then
  // `audioBytes` bytes of 0x11. That puts the start of `before` at 12 + 24 = 36.
  const std::string chunks =
      Chunk("fmt ", fmt.data()) + std::string(before) + Chunk("data", std::string(audioBytes, '\x11'));
  bytes::Writer w;
  w.raw("RIFF");
  // The RIFF size counts the 4-byte WAVE form type as well as the chunks, hence the + 4.
  w.le32(static_cast<uint32_t>(chunks.size() + 4));
  w.raw("WAVE");
  w.raw(chunks);
  return w.data();
}

// A cart chunk written by hand, every field distinct, followed by the header of the next chunk.
std::string HandWrittenChunk() {
  // The fixed fields add up to 2048 bytes: 4 of version, seven 64-byte texts (448), 36 of dates
  // and times, three more 64-byte texts (192), a 4-byte level, 64 of timers, 276 reserved and 1024
  // of URL.
  bytes::Writer w;
  w.raw("cart");                                 // chunk id
  w.le32(2048 + 6);                              // chunk size: fixed fields and 6 bytes of tag text
  w.raw("0100");                                 // version
  w.fixed("Title", 64);                          // title
  w.fixed("Artist", 64);                         // artist
  w.fixed("CUT-7", 64);                          // cut id
  w.fixed("Client", 64);                         // client id
  w.fixed("Category", 64);                       // category
  w.fixed("Class", 64);                          // classification
  w.fixed("Out cue", 64);                        // out cue
  w.raw("2024/03/22");                           // start date
  w.raw("06:00:00");                             // start time
  w.raw("2037/12/31");                           // end date
  w.raw("23:59:59");                             // end time
  w.fixed("Producer", 64);                       // producer application id
  w.fixed("1.0", 64);                            // producer application version
  w.fixed(":05/3:25/C", 64);                     // user-defined text
  w.le32(static_cast<uint32_t>(-12345));         // level reference
  w.raw("INT ");                                 // timer 0 id
  w.le32(220500);                                // timer 0 position
  w.raw("SEGs");                                 // timer 1 id
  w.le32(0xFFFFFFFF);                            // timer 1 position: -1
  w.fixed("", 48);                               // timers 2 to 7 unused
  w.fixed("reserved", 276);                      // reserved
  w.fixed("http://example.org", 1024);           // URL
  w.raw(std::string_view("tag\r\n\0", 6));       // tag text, NUL-terminated
  // These 8 bytes lie outside the declared 2054, so a parser that keeps to the declared size never
  // reads them.
  w.raw(std::string_view("data\x10\0\0\0", 8));  // the next chunk's header
  return w.data();
}

// ---- bytes ------------------------------------------------------------------------------------

TEST(CartChunk, ParsesEveryFieldFromItsOffset) {
  // Each field is written with its own text, so a field read from a shifted offset shows up as the
  // wrong text rather than passing as blank.
  const CartRecord r = ParseCartChunk(HandWrittenChunk());
  EXPECT_EQ(r.ChunkId.view(), "cart");
  // The size is kept as read: 2048 fixed bytes plus 6 of tag text.
  EXPECT_EQ(r.ChunkSize, 2054);
  EXPECT_EQ(r.Version.view(), "0100");
  EXPECT_EQ(CleanText(r.Title), "Title");
  EXPECT_EQ(CleanText(r.Artist), "Artist");
  EXPECT_EQ(CleanText(r.CutID), "CUT-7");
  EXPECT_EQ(CleanText(r.ClientID), "Client");
  EXPECT_EQ(CleanText(r.Category), "Category");
  EXPECT_EQ(CleanText(r.Classification), "Class");
  EXPECT_EQ(CleanText(r.OutCue), "Out cue");
  EXPECT_EQ(r.StartDate.view(), "2024/03/22");
  EXPECT_EQ(r.StartTime.view(), "06:00:00");
  EXPECT_EQ(r.EndDate.view(), "2037/12/31");
  EXPECT_EQ(r.EndTime.view(), "23:59:59");
  EXPECT_EQ(CleanText(r.ProducerAppID), "Producer");
  EXPECT_EQ(CleanText(r.ProducerAppVersion), "1.0");
  EXPECT_EQ(CleanText(r.UserDef), ":05/3:25/C");
  // The value is written as the unsigned form of -12345, so this check proves LevelReference is
  // read as signed.
  EXPECT_EQ(r.LevelReference, -12345);
  EXPECT_EQ(r.PostTimers[0].Id.view(), "INT ");
  EXPECT_EQ(r.PostTimers[0].Value, 220500);
  EXPECT_EQ(r.PostTimers[1].Id.view(), "SEGs");
  EXPECT_EQ(r.PostTimers[1].Value, -1);
  // Timer 7 was written as eight zero bytes, and it compares equal to a default CartTimer.
  EXPECT_EQ(r.PostTimers[7], CartTimer{});
  EXPECT_EQ(CleanText(r.Reserved), "reserved");
  EXPECT_EQ(CleanText(r.URL), "http://example.org");
}

// The tag text is the rest of the chunk body. Reading its first two bytes as a length would take
// "ta" (24948 bytes) and run on into the chunks after it.
TEST(CartChunk, TagTextEndsWithTheChunk) {
  // The tag bytes are "tag\r\n" followed by a NUL, and the NUL is dropped.
  EXPECT_EQ(ParseCartChunk(HandWrittenChunk()).TagText, "tag\r\n");

  // With a declared size of 0x7FFFFFFF, the body runs to the end of the bytes given. The 14 bytes
  // after the fixed fields are the tag, its NUL and the data header. The expected 11 bytes keep
  // the inner NUL but lose the header's three trailing NULs.
  std::string huge = HandWrittenChunk();
  bytes::Writer size;
  size.le32(0x7FFFFFFF);
  huge.replace(4, 4, size.data());
  EXPECT_EQ(ParseCartChunk(huge).TagText, std::string_view("tag\r\n\0data\x10", 11));
}

TEST(CartChunk, RenderWritesTheFieldsItParses) {
  const std::string hand = HandWrittenChunk();
  const CartRecord parsed = ParseCartChunk(hand);
  const std::string rendered = RenderCartChunk(parsed);
  // Rendering drops the 6 tag bytes and writes 2 NULs after the 2048 fixed bytes: 8 + 2048 + 2 =
  // 2058, with a size of 2050.
  ASSERT_EQ(rendered.size(), 2058u);
  EXPECT_EQ(rendered.substr(0, 4), "cart");
  EXPECT_EQ(bytes::le32(rendered.data() + 4), 2050u);
  // The fixed fields come back byte for byte, including the version "0100" the hand chunk was
  // written with.
  EXPECT_EQ(rendered.substr(8, 2048), hand.substr(8, 2048));
  EXPECT_EQ(rendered.substr(2056), std::string(2, '\0'));

  // Read back, the rendered chunk matches the parsed record except for the size, now 2050, and the
  // tag text, since its 2 NULs read as empty text.
  CartRecord expected = parsed;
  expected.ChunkSize = 2050;
  expected.TagText.clear();
  EXPECT_EQ(ParseCartChunk(rendered), expected);
}

TEST(CartChunk, RenderIsAlways2058BytesWithSize2050) {
  // A default record has a blank ChunkId, yet it still renders with the id "cart".
  const std::string blank = RenderCartChunk(CartRecord{});
  ASSERT_EQ(blank.size(), 2058u);
  EXPECT_EQ(blank.substr(0, 4), "cart");
  EXPECT_EQ(bytes::le32(blank.data() + 4), 2050u);
  EXPECT_EQ(blank.substr(8), std::string(2050, '\0')) << "a blank record gives zero bytes in every field";

  // ChunkSize and TagText on the record never reach the output: the size stays 2050 and the last 2
  // bytes stay NUL.
  CartRecord odd;
  odd.ChunkSize = 9999;
  odd.TagText = "carried tag text";
  const std::string rendered = RenderCartChunk(odd);
  ASSERT_EQ(rendered.size(), 2058u);
  EXPECT_EQ(bytes::le32(rendered.data() + 4), 2050u);
  EXPECT_EQ(rendered.substr(2056), std::string(2, '\0'));
}

// A chunk that declares fewer bytes than the fixed fields ends there: the next chunk and the audio
// never fill its cut number or artist.
TEST(CartChunk, RegressionADeclaredSizeEndsTheChunk) {
  std::string chunk = HandWrittenChunk();
  // 0x44 is 68 bytes, exactly the 4-byte version plus the 64-byte title. The "LIST" id and the 'Z'
  // bytes after it would fill the artist and cut id if the parser read past that size.
  chunk.replace(4, 4, std::string("\x44\0\0\0", 4));  // 68 bytes: version and title
  const std::string followed = chunk.substr(0, 8 + 68) + "LIST" + std::string(3000, 'Z');
  const CartRecord r = ParseCartChunk(followed);
  EXPECT_EQ(CleanText(r.Version), "0100");
  EXPECT_EQ(CleanText(r.Title), "Title");
  EXPECT_EQ(r.Artist, FixedText<64>{});
  EXPECT_EQ(r.CutID, FixedText<64>{});
  EXPECT_TRUE(r.TagText.empty());

  // The same bytes follow a 12-byte RIFF/WAVE header whose size field is zero. The finder reads
  // the same short record and adds a cart-short diagnostic.
  TempDir dir;
  WriteFileBytes(dir / "short.wav", "RIFF\0\0\0\0WAVE" + followed);
  CartRecord found;
  Diagnostics diag;
  FindCartAtStart(SourceFile(dir / "short.wav"), found, &diag);
  EXPECT_EQ(CleanText(found.Title), "Title");
  EXPECT_EQ(found.CutID, FixedText<64>{});
  ASSERT_FALSE(diag.empty());
  EXPECT_EQ(diag[0].code, "cart-short");
}

TEST(CartChunk, ShortBytesReadAsZero) {
  // Only the chunk id survives from this corpus blob, and every other field compares equal to a
  // default record.
  const CartRecord header =
      ParseCartChunk(ReadFileBytes(CorpusDir() / "wave-chunk-parser/cart_bad_length.blob"));
  CartRecord expected;
  Set(expected.ChunkId, "cart");
  EXPECT_EQ(header, expected);

  // 80 bytes hold the 8-byte header, the 4-byte version, the 64-byte title and 4 bytes of artist.
  // So the artist keeps "Arti", and its other 60 bytes read as NUL.
  const CartRecord cut = ParseCartChunk(HandWrittenChunk().substr(0, 80));
  EXPECT_EQ(CleanText(cut.Title), "Title");
  EXPECT_EQ(cut.Artist.view(), "Arti" + std::string(60, '\0'));
  EXPECT_TRUE(CleanText(cut.URL).empty());
  EXPECT_TRUE(cut.TagText.empty());
}

// Raw chunks from another parser's test data, against its expected values.
TEST(CartChunk, CorpusBlobsMatchTheirExpectations) {
  struct Case {
    const char* blob;
    const char* title;
    const char* cutId;
    const char* clientId;
    const char* tagText;
  };
  for (const Case& c : {
           // The long title is exactly 64 characters and fills its field with no NUL, yet
           // CleanText still returns all of it.
           Case{"cart_long.blob", "This is a cart with a really long title that should be trunkated",
                "LONGCART", "Biscuit Muncher", "A load of junk goes in here.\r\n"},
           Case{"cart_no_tag.blob", "A cart with no tag text", "TAGLESS", "Free Spirit", ""},
       }) {
    SCOPED_TRACE(c.blob);
    const CartRecord r = ParseCartChunk(ReadFileBytes(CorpusDir() / "wave-chunk-parser" / c.blob));
    EXPECT_EQ(r.Version.view(), "0101");
    EXPECT_EQ(CleanText(r.Title), c.title);
    EXPECT_EQ(CleanText(r.CutID), c.cutId);
    EXPECT_EQ(CleanText(r.ClientID), c.clientId);
    EXPECT_EQ(CleanText(r.Category), "DEMO");
    EXPECT_EQ(CleanText(r.Classification), "Demo and sample files");
    EXPECT_EQ(CleanText(r.OutCue), "Nom Nom Nom!");
    EXPECT_EQ(std::string(r.StartDate.view()) + std::string(r.StartTime.view()), "1900/01/0100:00:00");
    EXPECT_EQ(std::string(r.EndDate.view()) + std::string(r.EndTime.view()), "2099/12/3123:59:59");
    EXPECT_EQ(CleanText(r.ProducerAppID), "Hand Crafted");
    EXPECT_EQ(CleanText(r.ProducerAppVersion), "MK1 Eyeball");
    EXPECT_EQ(CleanText(r.UserDef), "Some stuff goes in here....");
    EXPECT_EQ(r.LevelReference, 32768);
    EXPECT_EQ(r.PostTimers[0], (CartTimer{{{'I', 'N', 'T', 's'}}, 0}));
    EXPECT_EQ(r.PostTimers[1], (CartTimer{{{'I', 'N', 'T', 'e'}}, 1024}));
    EXPECT_EQ(r.PostTimers[2], (CartTimer{{{'S', 'E', 'G', ' '}}, 2048}));
    EXPECT_EQ(CleanText(r.URL), "http://www.example.com/");
    EXPECT_EQ(r.TagText, c.tagText);
  }
}

// ---- finding the chunk in real files --------------------------------------------------------

TEST(CartFind, CartChunkOrgDemoReadsAsStored) {
  CartRecord r;
  Diagnostics diag;
  ASSERT_TRUE(FindCartAtStart(SourceFile(CorpusDir() / "wavefile/cc_0101.wav"), r, &diag));
  EXPECT_EQ(CleanText(r.Title), "Cart Chunk: the traffic data file format for the Radio Industry");
  EXPECT_EQ(CleanText(r.Artist), "Jay Rose, dplay.com");
  EXPECT_EQ(CleanText(r.CutID), "DEMO-0101");
  EXPECT_EQ(CleanText(r.ProducerAppID), "AUDICY");
  // 2568 is 2048 fixed bytes plus 520 of tag text, which is why TagText may hold at most 520
  // bytes.
  EXPECT_EQ(r.ChunkSize, 2568);
  EXPECT_EQ(r.PostTimers[0], (CartTimer{{{'M', 'R', 'K', ' '}}, 112000}));
  EXPECT_EQ(r.PostTimers[1], (CartTimer{{{'S', 'E', 'C', '1'}}, 152533}));
  // Timers 2 to 6 have blank ids and the value -1. They lie between two used timers and the EOD
  // timer in slot 7.
  for (std::size_t k = 2; k < 7; ++k) EXPECT_EQ(r.PostTimers[k], (CartTimer{{}, -1})) << k;
  EXPECT_EQ(r.PostTimers[7], (CartTimer{{{'E', 'O', 'D', ' '}}, 201024}));
  EXPECT_TRUE(r.TagText.starts_with("The radio traf"));
  EXPECT_LE(r.TagText.size(), 520u);
  // The bext chunk before it mentions "cart chunks"; that text is passed over.
  ASSERT_FALSE(diag.empty());
  // 106 is the file offset of the rejected "cart" text, ahead of the real chunk.
  EXPECT_EQ(diag.front().code, "cart-candidate-skipped");
  EXPECT_EQ(diag.front().offset, 106u);
}

TEST(CartFind, TestCartsFoundAtTheStartWithIntroRepaired) {
  // Both corpus files must give the same record. Timer 0 is expected in the form "INT ", which the
  // start search writes when it rewrites intro ids (see StartRepairsTimerIds).
  for (const char* name : {"valid_with_markers.wav", "invalid_wrong_order.wav"}) {
    SCOPED_TRACE(name);
    CartRecord r;
    ASSERT_TRUE(FindCartAtStart(SourceFile(CorpusDir() / "wave-chunk-parser" / name), r));
    EXPECT_EQ(CleanText(r.Title), "Test Cart Title");
    EXPECT_EQ(CleanText(r.CutID), "TESTCART01");
    EXPECT_EQ(r.PostTimers[0], (CartTimer{{{'I', 'N', 'T', ' '}}, 0}));
    EXPECT_EQ(r.PostTimers[1], (CartTimer{{{'I', 'N', 'T', 'e'}}, 41373}));
    EXPECT_EQ(r.PostTimers[2], (CartTimer{{{'S', 'E', 'G', ' '}}, 108118}));
    EXPECT_EQ(r.TagText, "Load of text goes in here.\r\n");
  }
}

// Real chunks without post timers are read into the record but do not count as found.
TEST(CartFind, CorpusChunksWithoutTimersAreReadButNotCounted) {
  // atEnd marks a file whose chunk only FindCartAtEnd reaches.
  struct Case {
    const char* file;
    bool atEnd;
    std::string title;
  };
  for (const Case& c : {
           Case{"wavefile/60315.wav", false, "AfropopW 110414 SGMT 02 Floating Cutaway APWW 041411"},
           Case{"nu_wav/test_bwf.wav", false, "5: 415: Sound Opinions Show, 11/8/2013"},
           Case{"atldotnet/cart.wav", false, "title"},
           Case{"chart_chunk/a6ab232/SampleWav.wav", true,
                "Atitle789012345678901234567890123456789012345678901234567890123A"},
       }) {
    SCOPED_TRACE(c.file);
    const fs::path path = CorpusDir() / c.file;
    CartRecord r;
    Diagnostics diag;
    // The start search finds nothing and leaves r blank. The end search then reads the chunk into
    // r but still returns false.
    if (c.atEnd) {
      EXPECT_FALSE(FindCartAtStart(SourceFile(path), r));
      EXPECT_EQ(r, CartRecord{}) << "nothing near the start, the record stays blank";
      EXPECT_FALSE(FindCartAtEnd(SourceFile(path), r, CartEndRules{}, {}, &diag));
    } else {
      EXPECT_FALSE(FindCartAtStart(SourceFile(path), r, &diag));
    }
    // In every case the record is filled, and the last diagnostic names why the result was false.
    EXPECT_EQ(r.ChunkId.view(), "cart");
    EXPECT_EQ(CleanText(r.Title), c.title);
    ASSERT_FALSE(diag.empty());
    EXPECT_EQ(diag.back().code, "cart-without-timers");
  }
}

// ---- the candidate test -----------------------------------------------------------------------

TEST(CartFind, CandidateNeedsVersionTextOrIntroTimer) {
  // Builds an `edit` that replaces the version CartChunk writes.
  const auto withVersion = [](std::string_view version) {
    return [version](CartRecord& r) { Set(r.Version, version); };
  };
  // "cart" followed 4 bytes later by a real chunk: neither test passes at the first "cart", and
  // the search goes on 8 bytes after it, past the real chunk's id.
  const std::string overlapping = "cart" + CartChunk("hidden");
  struct Case {
    const char* name;
    std::string file;
    bool found;
    std::string title;  // empty: the record stays blank
  };
  for (const Case& c : {
           // A candidate passes with version 0101 or 0100, or with another version and "INTs" as
           // its first timer. Version 0200 with "AUDs" first fails, and that rejected candidate
           // leaves the record blank. In the LIST case, both "cart" runs inside the title text are
           // passed over before "real" is found.
           Case{"version 0101 at offset 36", Wav(CartChunk("at 36")), true, "at 36"},
           Case{"version 0100", Wav(CartChunk("v0100", {"INT "}, withVersion("0100"))), true, "v0100"},
           Case{"odd version, first timer INT", Wav(CartChunk("by timer", {"INTs"}, withVersion("0200"))),
                true, "by timer"},
           Case{"odd version, first timer AUDs",
                Wav(CartChunk("skipped", {"AUDs", "", "SEGs"}, withVersion("0200"))), false, ""},
           Case{"cart inside an earlier title",
                Wav(Chunk("LIST",
                          std::string("INFOINAM") + "Upcart special cartoon" + std::string(800, '\0')) +
                    CartChunk("real")),
                true, "real"},
           Case{"search resumes 8 bytes after a rejected candidate", Wav(Chunk("JUNK", overlapping)), false,
                ""},
       }) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir / "a.wav", c.file);
    CartRecord r;
    EXPECT_EQ(FindCartAtStart(SourceFile(dir / "a.wav"), r), c.found);
    // An empty expected title means the record must still equal a default one.
    if (c.title.empty()) {
      EXPECT_EQ(r, CartRecord{});
    } else {
      EXPECT_EQ(CleanText(r.Title), c.title);
    }
  }
}

// ---- windows near the end -----------------------------------------------------------------------

TEST(CartFind, EndWindows) {
  // In the 100000-byte files, window A starts at 91807 and window B at 59039.
  constexpr std::size_t kLength = 100000;
  constexpr std::size_t kA = kLength - 8193;   // start of window A
  constexpr std::size_t kB = kLength - 40961;  // start of window B
  struct Placed {
    std::size_t offset;
    std::string bytes;
  };
  struct Case {
    const char* name;
    std::size_t length;
    std::vector<Placed> placed;
    bool found;
  };
  const std::string chunk = CartChunk("tail");
  // A chunk 30000 bytes from the end sits 10961 bytes into window B and is not found. One at kB +
  // 11000 is found once a "cart" at kB + 8000 opens a new window. A file of 8192 bytes is one byte
  // short of window A.
  for (const Case& c : {
           Case{"window A", kLength, {{kA + 100, chunk}}, true},
           Case{"window A, chunk ends one byte before the end",
                kLength,
                {{kLength - 1 - chunk.size(), chunk}},
                true},
           Case{
               "window A, after a rejected candidate", kLength, {{kA + 10, "cart"}, {kA + 500, chunk}}, true},
           Case{"window B", kLength, {{kB + 500, chunk}}, true},
           Case{"window B's first cart opens a new window",
                kLength,
                {{kB + 8000, "cart"}, {kB + 11000, chunk}},
                true},
           Case{"between the windows", kLength, {{kLength - 30000, chunk}}, false},
           Case{"before window B", kLength, {{kLength - 50000, chunk}}, false},
           Case{"file too short for any window", 8192, {{100, chunk}}, false},
       }) {
    SCOPED_TRACE(c.name);
    // The 0x55 filler holds no "cart" text, so only the placed bytes can match.
    std::string file(c.length, '\x55');
    for (const auto& p : c.placed) file.replace(p.offset, p.bytes.size(), p.bytes);
    TempDir dir;
    WriteFileBytes(dir / "long.wav", file);
    CartRecord r;
    int yields = 0;
    // `yields` counts the calls FindCartAtEnd makes to the callback while it searches.
    EXPECT_EQ(FindCartAtEnd(SourceFile(dir / "long.wav"), r, CartEndRules{}, [&yields] { ++yields; }),
              c.found);
    EXPECT_EQ(CleanText(r.Title), c.found ? "tail" : "");
    // Only the case with a rejected "cart" ahead of the chunk inside window A meets this
    // condition.
    if (c.placed.size() > 1 && c.placed.front().bytes == "cart" && c.placed.front().offset >= kA) {
      EXPECT_GE(yields, 1) << "the UI runs between candidates";
    }
    // In these files every found chunk sits at or past offset 59039, where the start search must
    // not reach.
    if (c.length > 40960 && c.found) {
      CartRecord atStart;
      EXPECT_FALSE(FindCartAtStart(SourceFile(dir / "long.wav"), atStart));
    }
  }
}

TEST(CartFind, ChunkCutByTheEndOfTheFileReadsZeros) {
  // The cut keeps 1040 bytes of the 2058-byte chunk. The URL starts 1032 bytes in (8 of header,
  // 1024 of earlier fields), so only its first 8 characters survive.
  const std::string chunk =
      CartChunk("cut short", {"INT "}, [](CartRecord& r) { Set(r.URL, "http://a.example"); });
  TempDir dir;
  WriteFileBytes(dir / "cut.wav", std::string(40, '\0') + chunk.substr(0, 1040));
  CartRecord r;
  Diagnostics diag;
  // The chunk counts as found even though it is cut. The one cart-truncated diagnostic points at
  // offset 40, where the chunk begins after the NULs.
  EXPECT_TRUE(FindCartAtStart(SourceFile(dir / "cut.wav"), r, &diag));
  EXPECT_EQ(CleanText(r.Title), "cut short");
  EXPECT_EQ(CleanText(r.URL), "http://a");
  ASSERT_EQ(diag.size(), 1u);
  EXPECT_EQ(diag[0].code, "cart-truncated");
  EXPECT_EQ(diag[0].offset, 40u);

  // A file that cannot be read has nothing to find, and the record stays as it was.
  const SourceFile missing(dir / "missing.wav");
  EXPECT_FALSE(missing.open());
  // A missing file returns false even with myriadTimerIds switched on, and r keeps what the last
  // search put there.
  EXPECT_FALSE(FindCartAtEnd(missing, r, CartEndRules{.myriadTimerIds = true}));
  EXPECT_FALSE(FindCartAtStart(missing, r));
  EXPECT_EQ(CleanText(r.Title), "cut short");
}

// ---- repairs and the found rule -------------------------------------------------------------------

std::array<std::string, 8> TimerIds(const CartRecord& r) {
  // Copies the 8 timer ids as 4-byte strings, NULs included, so a blank id compares as four NULs.
  std::array<std::string, 8> ids;
  for (std::size_t k = 0; k < 8; ++k) ids[k] = std::string(r.PostTimers[k].Id.view());
  return ids;
}

TEST(CartFind, StartRepairsTimerIds) {
  TempDir dir;
  // "INTS", "ints", "Seg1" and "SEG1" in timers 0 to 3 become "INT " or "SEGs". The same "ints"
  // and "seg1" in timers 4 and 5 stay as written.
  WriteFileBytes(dir / "a.wav", Wav(CartChunk("x", {"INTS", "ints", "Seg1", "SEG1", "ints", "seg1"})));
  CartRecord r;
  ASSERT_TRUE(FindCartAtStart(SourceFile(dir / "a.wav"), r));
  const std::array<std::string, 8> expected{
      "INT ", "INT ", "SEGs", "SEGs", "ints", "seg1", std::string(4, '\0'), std::string(4, '\0')};
  EXPECT_EQ(TimerIds(r), expected);
  EXPECT_EQ(r.PostTimers[0].Value, 1000) << "values stay";
}

TEST(CartFind, RivendellChunkMovesClientIdAndUserDef) {
  // Builds an edit that sets the given producer id plus distinct cut id, client id, out cue and
  // user-defined text, so any move between these fields shows.
  const auto rivendell = [](std::string_view producer) {
    return [producer](CartRecord& r) {
      Set(r.ProducerAppID, producer);
      Set(r.CutID, "old cut");
      SetFixedText(r.ClientID, "  1998 Client");
      Set(r.OutCue, "old out cue");
      Set(r.UserDef, "012345");
    };
  };
  TempDir dir;
  // With the first producer text, timer 3's "IntE" becomes "INT ", the trimmed client id lands in
  // the out cue, and the cut id ends up equal to the user-defined field.
  WriteFileBytes(dir / "r.wav", Wav(CartChunk("x", {"INT ", "", "SEGs", "IntE"}, rivendell(" RIVENDELL "))));
  CartRecord r;
  ASSERT_TRUE(FindCartAtStart(SourceFile(dir / "r.wav"), r));
  EXPECT_EQ(r.PostTimers[3].Id.view(), "INT ");
  EXPECT_EQ(r.OutCue.view(), "1998 Client" + std::string(53, '\0'));
  EXPECT_EQ(r.CutID, r.UserDef);

  // The second producer text, with a capital and a suffix, leaves the timer id, the out cue and
  // the cut id as they were written.
  WriteFileBytes(dir / "o.wav", Wav(CartChunk("x", {"INT ", "", "SEGs", "IntE"}, rivendell("Rivendell 3"))));
  ASSERT_TRUE(FindCartAtStart(SourceFile(dir / "o.wav"), r));
  EXPECT_EQ(r.PostTimers[3].Id.view(), "IntE");
  EXPECT_EQ(CleanText(r.OutCue), "old out cue");
  EXPECT_EQ(CleanText(r.CutID), "old cut");
}

TEST(CartFind, MyriadEndRepairs) {
  // The chunk sits 20000 bytes in with 100 NULs after it. In the 22158-byte file that lies inside
  // window A, which starts at 13965.
  const std::string file = std::string(20000, '\0') +
                           CartChunk("m", {"INTS", std::string_view("int\0", 4), "SEG1",
                                           std::string_view("Int\0", 4), "seg1", "ints"}) +
                           std::string(100, '\0');
  TempDir dir;
  WriteFileBytes(dir / "m.wav", file);
  CartRecord r;
  // With myriadTimerIds, timers 0 to 4 become "INT " or "SEGs", the lowercase and NUL-ended forms
  // included. Timer 5's "ints" stays.
  ASSERT_TRUE(FindCartAtEnd(SourceFile(dir / "m.wav"), r, CartEndRules{.myriadTimerIds = true}));
  const std::string nul(4, '\0');
  EXPECT_EQ(TimerIds(r),
            (std::array<std::string, 8>{"INT ", "INT ", "SEGs", "INT ", "SEGs", "ints", nul, nul}));

  ASSERT_TRUE(FindCartAtEnd(SourceFile(dir / "m.wav"), r, CartEndRules{}));
  EXPECT_EQ(TimerIds(r), (std::array<std::string, 8>{"INTS", std::string("int\0", 4), "SEG1",
                                                     std::string("Int\0", 4), "seg1", "ints", nul, nul}))
      << "other sources keep their ids, and the start repairs do not run at the end";
}

TEST(CartFind, FoundOnlyWithTimerZeroOrTwo) {
  struct Case {
    std::array<std::string_view, 8> ids;
    bool found;
  };
  // Timer 0 or timer 2 must hold a non-blank id, and spaces or NUL-and-space mixes count as blank.
  // A single "X" in timer 0 is enough. The title is read in every case, found or not.
  for (const Case& c : {
           Case{{"", "AUDs", ""}, false},
           Case{{"  ", "AUDs", std::string_view("\0 \0 ", 4)}, false},
           Case{{"", "", "SEGs"}, true},
           Case{{"X"}, true},
       }) {
    SCOPED_TRACE(std::string(c.ids[0]) + "|" + std::string(c.ids[2]));
    TempDir dir;
    WriteFileBytes(dir / "a.wav", Wav(CartChunk("kept", c.ids)));
    CartRecord r;
    EXPECT_EQ(FindCartAtStart(SourceFile(dir / "a.wav"), r), c.found);
    EXPECT_EQ(CleanText(r.Title), "kept");
  }
}

// ---- normalisation before writing -----------------------------------------------------------------

TEST(CartPrepare, ResetsHeaderProducerAndTagText) {
  // The hand chunk was read with version 0100, size 2054 and tag text. Preparing it resets these
  // to what a rendered chunk carries and blanks both producer fields.
  CartRecord r = ParseCartChunk(HandWrittenChunk());
  PrepareCartForWrite(r);
  EXPECT_EQ(r.ChunkId.view(), "cart");
  EXPECT_EQ(r.Version.view(), "0101");
  EXPECT_EQ(r.ChunkSize, 2050);
  EXPECT_TRUE(r.TagText.empty());
  EXPECT_EQ(r.ProducerAppID, FixedText<64>{});
  EXPECT_EQ(r.ProducerAppVersion, FixedText<64>{});
  EXPECT_EQ(r.PostTimers[1].Id.view(), "SEGs") << "a chunk that was read keeps its timer ids";
  // With a ChunkId already set, the blank timer 2 is not filled in.
  EXPECT_EQ(r.PostTimers[2].Id, FixedText<4>{});
  EXPECT_EQ(CleanText(r.Title), "Title");
}

TEST(CartPrepare, BlankChunkIdGetsTheSystemTimerIds) {
  CartRecord r;
  // With ChunkId blank, preparing fills timers 0 to 5 with INT, AUDs, AUDe, SEGs, SEGe and EOD in
  // that order and leaves 6 and 7 blank. The values 1 to 8 set here pass through unchanged.
  for (std::size_t k = 0; k < 8; ++k) r.PostTimers[k].Value = static_cast<int32_t>(k + 1);
  Set(r.PostTimers[5].Id, "EOD ");
  PrepareCartForWrite(r);
  EXPECT_EQ(r.ChunkId.view(), "cart");
  EXPECT_EQ(r.Version.view(), "0101");
  const std::string nul(4, '\0');
  EXPECT_EQ(TimerIds(r),
            (std::array<std::string, 8>{"INT ", "AUDs", "AUDe", "SEGs", "SEGe", "EOD ", nul, nul}));
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(r.PostTimers[k].Value, static_cast<int32_t>(k + 1));
}

TEST(CartPrepare, UrlCleanedOrClearedAndYearCarried) {
  struct Case {
    const char* url;
    const char* userDef;
    std::string url2;  // CleanText of the URL afterwards
    std::string outCue;
    std::string userDef2;  // the whole field afterwards, NULs dropped
  };
  const std::string old = "old cue";
  // URLs are trimmed, and the two cleared ones both contain junk in some letter case. A kept URL
  // that starts with 1999, 2001 or 2099 copies that year into the out cue and appends it to timing
  // notation, after trailing spaces are trimmed. When the user-defined field holds no notation, it
  // is cleared. 1900 and 2100 are not carried.
  for (const Case& c : {
           Case{"  http://a.example  ", ":05/3:25/C", "http://a.example", old, ":05/3:25/C"},
           Case{"http://JunK.example", ":05/3:25/C", "", old, ":05/3:25/C"},
           Case{"1999", ":05/3:25/C", "1999", "1999", ":05/3:25/C1999"},
           Case{"  2001/09/13 ", ":05/3:25/C  ", "2001/09/13", "2001", ":05/3:25/C2001"},
           Case{"2099 hits", "no timing notation", "2099 hits", "2099", ""},
           Case{"1900", ":05/3:25/C", "1900", old, ":05/3:25/C"},
           Case{"2100", ":05/3:25/C", "2100", old, ":05/3:25/C"},
           Case{"1999 junk", ":05/3:25/C", "", old, ":05/3:25/C"},
       }) {
    SCOPED_TRACE(c.url);
    CartRecord r;
    Set(r.ChunkId, "cart");
    SetFixedText(r.URL, c.url);
    Set(r.UserDef, c.userDef);
    Set(r.OutCue, old);
    PrepareCartForWrite(r);
    EXPECT_EQ(CleanText(r.URL), c.url2);
    EXPECT_EQ(r.URL.view().find(' ', c.url2.size()), std::string_view::npos) << "NUL-padded";
    EXPECT_EQ(CleanText(r.OutCue), c.outCue);
    // The user-defined field must start with the expected text and hold only blank bytes after it.
    EXPECT_EQ(r.UserDef.view().substr(0, c.userDef2.size()), c.userDef2);
    EXPECT_EQ(CleanText(r.UserDef.view().substr(c.userDef2.size())), "");
    EXPECT_EQ(r.UserDef.view().find(' ', c.userDef2.size()), std::string_view::npos) << "NUL-padded";
  }
}

TEST(CartPrepare, Mp3MarkAndRivendellProducer) {
  CartRecord r;
  MarkMp3Producer(r);
  // MarkMp3Producer writes its mark NUL-padded to the full 64 bytes.
  EXPECT_EQ(r.ProducerAppID.view(), "AX-MP3" + std::string(58, '\0'));

  // IsRivendellProducer accepts only the lowercase word, with spaces and NULs around it allowed. A
  // capital letter or an extra character fails, and r is reused because each Set replaces the
  // whole field.
  for (const auto& [producer, expected] :
       std::vector<std::pair<std::string, bool>>{{"rivendell", true},
                                                 {std::string("  rivendell\0 ", 13), true},
                                                 {"Rivendell", false},
                                                 {"rivendell2", false}}) {
    Set(r.ProducerAppID, producer);
    EXPECT_EQ(IsRivendellProducer(r), expected) << producer;
  }
}

}  // namespace
}  // namespace airfoldex
