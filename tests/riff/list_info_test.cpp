/*
 * Tests the LIST/INFO support: the ListInfoValues store, and the two readers. ReadListInfoAtStart
 * (form A) walks from the start of the file and also decodes a playoutone timing comment.
 * ReadListInfoAtEnd (form B) searches the last windows of the file. It also tests
 * BuildCartFromListInfo and ApplySimianListRules, which turn values into a CartRecord, and
 * BuildListInfoPlayItLive and BuildListInfoGeneral, which write a LIST chunk followed by a DISP
 * chunk. Entries re-reads built chunks strictly by their size fields, so the builders' NUL padding
 * is checked exactly. Round trips read a built list back with form B and, when ffprobe is
 * installed, with ffprobe.
 */
#include "riff/list_info.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/time_text.h"
#include "model/version.h"
#include "riff/bytes.h"
#include "riff/disp.h"
#include "riff/wav.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::CorpusDir;
using test::PatternAudio;
using test::TempDir;
using test::WriteFileBytes;

// PCM, 2 channels, 44100 Hz, 176400 bytes per second (44100 * 4) and block align 4 for 16-bit
// samples. Inputs sizes its data from AvgBytesPerSec.
constexpr WaveFormat kCdFormat{1, 2, 44100, 176400, 4, 16};

// A subchunk whose size field is the value's length, with nothing after it.
std::string Sub(std::string_view tag, std::string_view value) {
  // No pad byte is added, so after an odd-sized value the next tag sits one byte early by the RIFF
  // rule; form B cases use this to test realigning.
  bytes::Writer w;
  w.raw(tag);
  w.le32(static_cast<uint32_t>(value.size()));
  w.raw(value);
  return w.data();
}

// A subchunk by the RIFF rule: a NUL pad byte after an odd-sized value.
std::string Padded(std::string_view tag, std::string_view value) {
  std::string out = Sub(tag, value);
  if (value.size() % 2 == 1) out.push_back('\0');
  return out;
}

std::string List(std::string_view type, std::string_view subchunks, std::string_view id = "LIST") {
  bytes::Writer w;
  w.raw(id);
  // The size counts the 4-byte list type plus the subchunks; no pad is added, even when that total
  // is odd.
  w.le32(static_cast<uint32_t>(subchunks.size() + 4));
  w.raw(type);
  w.raw(subchunks);
  return w.data();
}

// A 16-bit stereo WAV: fmt, `before`, data of `audioBytes`, `after`.
std::string Wav(std::string_view before, std::size_t audioBytes, std::string_view after = {}) {
  // before goes between fmt and data, and after follows data. Both are counted in the RIFF size
  // that is patched at the end.
  bytes::Writer w;
  const auto riff = w.BeginChunk("RIFF");
  w.raw("WAVE");
  const auto fmt = w.BeginChunk("fmt ");
  w.le16(1);       // PCM
  w.le16(2);       // channels
  w.le32(44100);   // samples per second
  w.le32(176400);  // average bytes per second
  w.le16(4);       // block align
  w.le16(16);      // bits per sample
  w.EndChunk(fmt);
  w.raw(before);
  const auto data = w.BeginChunk("data");
  w.raw(PatternAudio(audioBytes));
  w.EndChunk(data);
  w.raw(after);
  // Patched only after after is written, so trailing chunks fall inside the RIFF size, which is
  // the whole file less its own 8-byte header.
  w.PatchLe32(riff, static_cast<uint32_t>(w.size() - 8));
  return w.data();
}

// The subchunks of a LIST/INFO chunk as built: tag and value bytes, read strictly by their sizes.
std::vector<std::pair<std::string, std::string>> Entries(std::string_view list) {
  // Reads each value by its size field and skips no pad byte. A builder's padding must therefore
  // be counted in the subchunk size, which is why the expected values carry one or two trailing
  // NULs to reach an even length: "Fiver" becomes 6 bytes, and "Band" becomes 6.
  std::vector<std::pair<std::string, std::string>> out;
  bytes::Cursor c(list);
  EXPECT_EQ(c.fourcc(), "LIST");
  const uint32_t size = c.le32();
  EXPECT_EQ(size % 2, 0u);
  // The list must fit in the bytes given; a DISP chunk may follow it.
  EXPECT_LE(size + 8, list.size());
  EXPECT_EQ(c.fourcc(), "INFO");
  // overrun() ends the loop if a size points past the data, and the position check below then
  // fails.
  while (c.pos() < size + 8 && !c.overrun()) {
    std::string tag = c.fourcc();
    const uint32_t length = c.le32();
    out.emplace_back(std::move(tag), c.text(length));
  }
  EXPECT_EQ(c.pos(), size + 8);
  return out;
}

std::vector<std::string> Tags(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> tags;
  for (const auto& entry : entries) tags.push_back(entry.first);
  return tags;
}

std::string ValueOf(const std::vector<std::pair<std::string, std::string>>& entries, std::string_view tag) {
  for (const auto& entry : entries) {
    if (entry.first == tag) return entry.second;
  }
  // A marker that no built value matches, so a tag that is absent is told apart from an empty
  // value.
  return "<missing>";
}

std::string Nul(std::string_view text, int nuls) { return std::string(text) + std::string(nuls, '\0'); }

// The readers as the tests call them: the file opened for the call, what was read left in
// `values`, and a PlayoutONE comment's times in `log`.
bool AtStart(const fs::path& path, ListInfoValues& values, LogValues& log,
             const std::function<void()>& yield = {}, Diagnostics* diag = nullptr) {
  // values is replaced, not merged. The log fields are written only when a timing comment was
  // decoded, so otherwise they keep what they held.
  const ListInfoRead read = ReadListInfoAtStart(SourceFile(path), yield, diag);
  values = read.values;
  if (read.playoutOne) {
    log.LogIntro = read.playoutOne->intro;
    log.LogSegue = read.playoutOne->segue;
    log.LogLength = read.playoutOne->length;
  }
  return read.found;
}

bool AtEnd(const fs::path& path, ListInfoValues& values, Diagnostics* diag = nullptr) {
  const ListInfoRead read = ReadListInfoAtEnd(SourceFile(path), diag);
  values = read.values;
  return read.found;
}

// ---- values -----------------------------------------------------------------------------------

TEST(ListInfoValues, HoldsOneTextPerTagOfTheTable) {
  // Set on a tag outside kListInfoTags is ignored, and Get then returns "". Clear empties every
  // tag of the table.
  ListInfoValues values;
  for (const ListInfoTag& entry : kListInfoTags) values.Set(entry.tag, std::string(entry.tag) + " value");
  EXPECT_EQ(values.Get("TTTL"), "TTTL value");
  EXPECT_EQ(values.Get("IART"), "IART value");
  values.Set("XXXX", "ignored");
  EXPECT_EQ(values.Get("XXXX"), "");
  values.Clear();
  for (const ListInfoTag& entry : kListInfoTags) EXPECT_EQ(values.Get(entry.tag), "") << entry.tag;
}

// ---- form A -----------------------------------------------------------------------------------

TEST(ListInfoAtStart, SkipsOtherListTypesAndReadsItsTags) {
  const std::string info = Padded("INAM", Nul("Title", 1)) +      // 6 bytes
                           Padded("iart", "Artist") +             // lower-case tag, no NUL
                           Padded("IGNR", Nul("Rock", 1)) +       // odd: pad byte follows
                           Padded("ISFT", Nul("Other", 1)) +      // not kept by this reader
                           Padded("IYER", Nul("0", 1)) +          // kept as it stands
                           Padded("TTTL", Nul("  Spaced  ", 1));  // cleaned
  TempDir dir;
  const auto path = dir / "a.wav";
  // The adtl list comes first and must be skipped by its size before the INFO list is reached.
  WriteFileBytes(path, Wav(List("adtl", Padded("labl", "\1\0\0\0x")) + List("INFO", info), 1000));

  ListInfoValues values;
  // A value from an earlier file; the read must leave IPUB empty.
  values.Set("IPUB", "previous file");
  LogValues log;
  int yields = 0;
  ASSERT_TRUE(AtStart(path, values, log, [&] { ++yields; }));
  EXPECT_EQ(values.Get("INAM"), "Title");
  EXPECT_EQ(values.Get("IART"), "Artist");
  EXPECT_EQ(values.Get("IGNR"), "Rock");
  EXPECT_EQ(values.Get("ISFT"), "");
  EXPECT_EQ(values.Get("IYER"), "0");
  EXPECT_EQ(values.Get("TTTL"), "Spaced");
  EXPECT_EQ(values.Get("IPUB"), "");
  // The callback runs once per subchunk read, six in all, including the ISFT that is not kept.
  EXPECT_EQ(yields, 6);
}

TEST(ListInfoAtStart, LowerCaseListIdIsReadByNeitherForm) {
  // A lower-case "list" id is read by neither form. Form A reports it once, with the code
  // list-id-case.
  const std::string list = List("INFO", Padded("INAM", "Hidden"), "list");
  TempDir dir;
  const auto nearStart = dir / "start.wav";
  const auto nearEnd = dir / "end.wav";
  WriteFileBytes(nearStart, Wav(list, 1000));
  WriteFileBytes(nearEnd, Wav("", 20000, list));
  ListInfoValues values;
  LogValues log;
  Diagnostics diag;
  EXPECT_FALSE(AtStart(nearStart, values, log, {}, &diag));
  EXPECT_FALSE(AtEnd(nearEnd, values));
  EXPECT_EQ(values.Get("INAM"), "");
  ASSERT_EQ(diag.size(), 1u);
  EXPECT_EQ(diag[0].code, "list-id-case");
}

// The comment is split on commas. Counting from 1, fields 6, 7, 9 and 11 are milliseconds stored
// in TINT, ISRF, IMED and TTIM. Field 2 fills IYER only when the list has none. The log gets whole
// seconds, so 12000 gives "12". A comment carrying the name with too few fields, or with a field
// that is not a number, applies nothing and leaves one playoutone-comment note.
TEST(ListInfoAtStart, PlayoutOneCommentFillsTimingsAndLog) {
  struct Case {
    std::string comment;
    std::string yearTag;  // IYER already in the list
    bool applied;
    std::string year;
  };
  const Case cases[] = {
      {"PlayoutOne,1999,a,b,q,15000,12000,d,8000,e,215000", "", true, "1999"},
      {"PLAYOUTONE,1999,a,b,q,15000,12000,d,8000,e,215000", "2001", true, "2001"},
      {"exported by playoutone", "", false, ""},                              // too few fields
      {"playoutone,1999,a,b,q,15000,twelve,d,8000,e,215000", "", false, ""},  // not a number
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    std::string info = Padded("ICMT", Nul(c.comment, 1)) + Padded("IART", Nul("Artist", 1));
    if (!c.yearTag.empty()) info += Padded("IYER", Nul(c.yearTag, 1));
    const auto path = dir / "p1.wav";
    WriteFileBytes(path, Wav(List("INFO", info), 1000));

    ListInfoValues values;
    LogValues log;
    Diagnostics diag;
    // The list itself is read even when the comment is rejected, so the reader still returns true.
    ASSERT_TRUE(AtStart(path, values, log, {}, &diag));
    EXPECT_EQ(values.Get("IART"), "Artist");  // the list stays read either way
    EXPECT_EQ(values.Get("IYER"), c.year);
    if (c.applied) {
      EXPECT_EQ(values.Get("TINT"), "15000");
      EXPECT_EQ(values.Get("ISRF"), "12000");
      EXPECT_EQ(values.Get("IMED"), "8000");
      EXPECT_EQ(values.Get("TTIM"), "215000");
      EXPECT_EQ(log.LogIntro, "12");
      EXPECT_EQ(log.LogSegue, "8");
      EXPECT_EQ(log.LogLength, "215");
      EXPECT_TRUE(diag.empty());
    } else {
      EXPECT_EQ(values.Get("ISRF"), "");
      EXPECT_EQ(log.LogIntro, "");
      ASSERT_EQ(diag.size(), 1u);
      EXPECT_EQ(diag[0].code, "playoutone-comment");
    }
  }
}

// ---- form B -----------------------------------------------------------------------------------

TEST(ListInfoAtEnd, WalksByTheRiffRuleAndRealignsAfterAMissingPad) {
  // The same three values must come back whether the pads are NUL, 0x01 or missing. Form B
  // therefore cannot step strictly by the RIFF rule, and must find the next tag again when the
  // padded offset is wrong.
  struct Case {
    std::string name;
    std::string subchunks;
  };
  const Case cases[] = {
      {"padded with NUL", Padded("INAM", "Title") + Padded("IART", "Artist") + Padded("ICMT", "odd")},
      {"padded with 0x01", Sub("INAM", "Title") + "\1" + Sub("IART", "Artist") + Sub("ICMT", "odd") + "\1"},
      {"no pad bytes", Sub("INAM", "Title") + Sub("IART", "Artist") + Sub("ICMT", "odd")},
      // The size byte after the shifted tag is printable ('A'), so only the tag ending shows the shift.
      {"no pad, printable size",
       Sub("INAM", "Title") + Sub("IART", "Artist" + std::string(59, ' ')) + Sub("ICMT", "odd")},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "b.wav";
    WriteFileBytes(path, Wav("", 20000, List("INFO", c.subchunks)));
    ListInfoValues values;
    ASSERT_TRUE(AtEnd(path, values));
    EXPECT_EQ(values.Get("INAM"), "Title");
    EXPECT_EQ(values.Get("IART"), "Artist");
    EXPECT_EQ(values.Get("ICMT"), "odd");
  }
}

// Form B empties a year of "0", keeps the first four characters of a longer one and never stores
// IGNR. TREF "C1" at the end shows that the walk stays aligned after each form of year.
TEST(ListInfoAtEnd, YearZeroIsEmptyAndGenreIsNotRead) {
  struct Case {
    std::string year;
    std::string expected;
  };
  const Case cases[] = {
      {Nul("0", 1), ""},
      {Nul("1999", 2), "1999"},
      {"1999-05-01", "1999"},  // the first four characters
      {"99", "99"},            // a short year does not swallow the next tag
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string info = Padded("IYER", c.year) + Padded("IGNR", Nul("Rock", 2)) + Padded("TREF", "C1");
    const auto path = dir / "y.wav";
    WriteFileBytes(path, Wav("", 20000, List("INFO", info)));
    ListInfoValues values;
    ASSERT_TRUE(AtEnd(path, values));
    EXPECT_EQ(values.Get("IYER"), c.expected);
    EXPECT_EQ(values.Get("IGNR"), "");
    EXPECT_EQ(values.Get("TREF"), "C1");
  }
}

// A list is found only if it starts within the last 16 KiB, counted as two 8 KiB windows. An adtl
// list ahead of it is skipped in either window. A file of 8192 bytes or less is not searched, even
// though the list is in it.
TEST(ListInfoAtEnd, SearchesTheLastTwoWindowsOnly) {
  const std::string info = List("INFO", Padded("INAM", Nul("Found", 1)));
  const std::string adtl = List("adtl", Padded("labl", "\1\0\0\0x"));
  struct Case {
    std::string name;
    std::string file;
    bool found;
  };
  const Case cases[] = {
      {"in the last 8 KiB", Wav("", 20000, info), true},
      {"behind an adtl list", Wav("", 20000, adtl + info), true},
      {"8 to 16 KiB before the end", Wav("", 20000, info + std::string(10000, 'x')), true},
      {"adtl list before it in the second window", Wav("", 20000, adtl + info + std::string(10000, 'x')),
       true},
      {"more than 16 KiB before the end", Wav("", 20000, info + std::string(17000, 'x')), false},
      {"file of 8192 bytes or less", Wav("", 6000, info), false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "w.wav";
    WriteFileBytes(path, c.file);
    ListInfoValues values;
    EXPECT_EQ(AtEnd(path, values), c.found);
    EXPECT_EQ(values.Get("INAM"), c.found ? "Found" : "");
  }
}

TEST(ListInfoReaders, MalformedListsKeepWhatWasReadAndStop) {
  struct Case {
    std::string name;
    std::string list;
    std::string diagnostic;
  };
  // A list that claims 0x7FFFFF00 bytes; the readers clamp it to the file, note chunk-clamped and
  // still read the INAM inside it.
  bytes::Writer oversized;
  oversized.raw("LIST");
  oversized.le32(0x7FFFFF00u);
  oversized.raw("INFO");
  oversized.raw(Padded("INAM", Nul("Title", 1)));
  // The ICOP size is far larger than the list, so the IART after it is lost. In the last case only
  // the three bytes "IAR" remain where a header should start.
  const Case cases[] = {
      {"list runs past the file", oversized.data(), "chunk-clamped"},
      {"subchunk runs past the list",
       List("INFO", Padded("INAM", Nul("Title", 1)) + std::string("ICOP\xEF\xFF\xFF\xFF", 8) +
                        Padded("IART", "Lost")),
       "subchunk-overrun"},
      {"header cut off", List("INFO", Padded("INAM", Nul("Title", 1)) + "IAR"), "subchunk-truncated"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto atStart = dir / "s.wav";
    const auto atEnd = dir / "e.wav";
    // The same list follows 1000 bytes of audio for form A and 20000 bytes for form B.
    WriteFileBytes(atStart, Wav("", 1000) + c.list);
    WriteFileBytes(atEnd, Wav("", 20000) + c.list);
    ListInfoValues values;
    LogValues log;
    Diagnostics diag;
    // The INAM before the damage is kept and IART after it is lost; the last note names the kind
    // of damage.
    ASSERT_TRUE(AtStart(atStart, values, log, {}, &diag));
    EXPECT_EQ(values.Get("INAM"), "Title");
    EXPECT_EQ(values.Get("IART"), "");
    ASSERT_FALSE(diag.empty());
    EXPECT_EQ(diag.back().code, c.diagnostic);
    // Form B also reports the list as found and keeps the title.
    ASSERT_TRUE(AtEnd(atEnd, values));
    EXPECT_EQ(values.Get("INAM"), "Title");
  }
  ListInfoValues values;
  LogValues log;
  // A file that does not exist gives false from both forms.
  EXPECT_FALSE(AtStart(dir / "missing.wav", values, log));
  EXPECT_FALSE(AtEnd(dir / "missing.wav", values));
}

// A note names the subchunk it stopped at as text: an 8-bit tag went into it as raw bytes, and the
// JSON of inspect and the terminal then carried bytes that are no UTF-8.
TEST(ListInfoReaders, RegressionANoteNamesAnEightBitTagAsText) {
  // The second subchunk's id starts with byte C9, and its size 0x7FFFFFFF (2147483647) runs past
  // the list. The note must give the id as UTF-8 text, upper-cased: C9, taken as a Windows-1252
  // character, becomes the two bytes C3 89.
  const std::string body =
      "INFO" + Padded("INAM", Nul("Title", 1)) + std::string("\xC9tag\xFF\xFF\xFF\x7F", 8);
  for (const auto form : {ListInfoForm::kAtStart, ListInfoForm::kAtEnd}) {
    Diagnostics diag;
    // ParseListInfo takes the list body from its type onward. Both forms must stop at the same
    // subchunk and give the same note.
    EXPECT_EQ(ParseListInfo(body, 0, form, {}, &diag).Get("INAM"), "Title");
    ASSERT_EQ(diag.size(), 1u);
    EXPECT_EQ(diag[0].code, "subchunk-overrun");
    EXPECT_EQ(diag[0].text, "INFO subchunk \xC3\x89TAG of 2147483647 bytes runs past the end of the list");
  }
}

TEST(ListInfoReaders, CorpusFiles) {
  const fs::path corpus = CorpusDir();
  ListInfoValues values;
  LogValues log;

  ASSERT_TRUE(AtEnd(corpus / "go-audio-wav/listinfo.wav", values));
  EXPECT_EQ(values.Get("INAM"), "track title");
  EXPECT_EQ(values.Get("IART"), "artist");
  EXPECT_EQ(values.Get("ICMT"), "my comment");
  // Form B never stores IGNR, even when the file has one.
  EXPECT_EQ(values.Get("IGNR"), "");

  // Form A keeps IGNR, ISBJ and ISRF, which form B does not read or keeps empty.
  ASSERT_TRUE(AtStart(corpus / "atldotnet/broadcastwave_bext_info.wav", values, log));
  EXPECT_EQ(values.Get("IART"), "info.IART");
  EXPECT_EQ(values.Get("INAM"), "info.INAM");
  EXPECT_EQ(values.Get("IGNR"), "info.IGNR");
  EXPECT_EQ(values.Get("ISBJ"), "info.ISBJ");
  EXPECT_EQ(values.Get("ISRF"), "info.ISRF");

  // The list lies between 8 and 16 KiB before the end; the one of the other file before the data,
  // behind an odd value padded with 0x01.
  ASSERT_TRUE(AtEnd(corpus / "music-metadata/riff_adobe_audition.wav", values));
  EXPECT_FALSE(values.Get("IART").empty());
  EXPECT_TRUE(AtStart(corpus / "go-audio-wav/listChunkInHeader.wav", values, log));

  // A raw adtl list and a file cut to 100 bytes hold no INFO list.
  for (const char* name : {"wave-chunk-parser/list.blob", "music-metadata/odd-list-type.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(AtStart(corpus / name, values, log));
    EXPECT_FALSE(AtEnd(corpus / name, values));
  }

  // A subchunk size of 0xFFFFFFEF ends the walk.
  Diagnostics diag;
  // The reader still returns true because a list was found, even though the walk ends before any
  // value is read.
  EXPECT_TRUE(AtEnd(corpus / "taglib/infloop.wav", values, &diag));
  EXPECT_EQ(values.Get("INAM"), "");
  ASSERT_FALSE(diag.empty());
  EXPECT_EQ(diag.back().code, "subchunk-overrun");
}

// ---- record rules -------------------------------------------------------------------------------

ListInfoRecordInputs Inputs(uint32_t seconds = 200, std::string fileName = "song one.wav") {
  // dataSize is seconds * AvgBytesPerSec, 200 * 176400 = 35,280,000 by default. The file name is
  // where the cut id falls back to: "song one.wav" gives "SONG ONE".
  ListInfoRecordInputs in;
  in.format = kCdFormat;
  in.dataSize = seconds * kCdFormat.AvgBytesPerSec;
  in.fileName = std::move(fileName);
  return in;
}

// ISRF 5000 ms puts INT at 5 s, and TTIM 180000 puts AUDe at 180. SEGs is the length less IMED:
// 180 - 10 = 170. UserDef joins intro, segue start and ending with '/': ":05" for 5 s, "2:50" for
// 170 s, and "F" from BEND "Fade". Underscores in title and artist become spaces. The log length
// is the data's own 200 s, "03:20", not TTIM.
TEST(BuildCartFromListInfo, TimersUserDefAndLogFromTheValues) {
  ListInfoValues values;
  values.Set("ISRF", "5000");
  values.Set("TTIM", "180000");
  values.Set("IMED", "10000");
  values.Set("BEND", "Fade");
  values.Set("IART", "The_Band");
  values.Set("TTTL", "A_Song");
  const auto [cart, log] = BuildCartFromListInfo(values, DispRecord{}, Inputs());

  const std::pair<std::string_view, double> timers[] = {
      {"INT ", 5}, {"AUDs", 0}, {"AUDe", 180}, {"SEGs", 170}, {"SEGe", 180}};
  // The first five timer slots hold these ids in this fixed order.
  for (std::size_t slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(cart.PostTimers[slot].Id.view(), timers[slot].first);
    EXPECT_DOUBLE_EQ(GetTimerSeconds(cart, kCdFormat, timers[slot].first), timers[slot].second);
  }
  EXPECT_EQ(cart.PostTimers[5].Id.view(), std::string_view("\0\0\0\0", 4));
  EXPECT_EQ(CleanText(cart.UserDef), ":05/2:50/F");
  EXPECT_EQ(CleanText(cart.OutCue), "F");
  EXPECT_EQ(CleanText(cart.Title), "A Song");
  EXPECT_EQ(CleanText(cart.Artist), "The Band");
  EXPECT_EQ(CleanText(cart.CutID), "SONG ONE");
  EXPECT_EQ(CleanText(cart.ChunkId), "cart");
  EXPECT_EQ(cart.ChunkSize, 2050);
  EXPECT_EQ(CleanText(cart.Version), "0101");
  EXPECT_EQ(CleanText(cart.StartDate), "01/01/2000");
  EXPECT_EQ(CleanText(cart.EndTime), "23:59:59");
  EXPECT_EQ(cart.Title.bytes[6], '\0');  // filled up with NULs
  EXPECT_EQ(log.LogIntro, ":05");
  EXPECT_EQ(log.LogSegue, "2:50");
  EXPECT_EQ(log.LogEnding, "F");
  EXPECT_EQ(log.LogLength, "03:20");
}

// DISP text wins the title over INAM. TREF gives the cut id, otherwise the file name does. TEND
// wins the ending over BEND, and its first character is used, so "xyz" gives "x". IYER adds a
// fourth UserDef part. With neither TEND nor BEND, the ending is "C".
TEST(BuildCartFromListInfo, TitleCutIdEndingAndYearFallBacks) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> set;
    std::string dispText;
    std::string title, cutId, userDefEnd, outCue;
  };
  const Case cases[] = {
      {"title from DISP", {{"INAM", "Name"}}, "Shown", "Shown", "SONG ONE", "/C", "C"},
      {"title from INAM", {{"INAM", "Name"}, {"TREF", "C100"}}, "", "Name", "C100", "/C", "C"},
      {"TEND wins",
       {{"TTTL", "T"}, {"TEND", "xyz"}, {"BEND", "Cold"}, {"IYER", "1999"}},
       "",
       "T",
       "SONG ONE",
       "/x/1999",
       "x"},
      {"ending from BEND", {{"TTTL", "T"}, {"BEND", "Natural"}}, "", "T", "SONG ONE", "/N", "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListInfoValues values;
    for (const auto& [tag, value] : c.set) values.Set(tag, value);
    DispRecord disp;
    disp.DispText = c.dispText;
    const CartRecord cart = BuildCartFromListInfo(values, disp, Inputs()).record;
    EXPECT_EQ(CleanText(cart.Title), c.title);
    EXPECT_EQ(CleanText(cart.CutID), c.cutId);
    EXPECT_TRUE(CleanText(cart.UserDef).ends_with(c.userDefEnd)) << CleanText(cart.UserDef);
    EXPECT_EQ(CleanText(cart.OutCue), c.outCue);
  }
}

TEST(BuildCartFromListInfo, LongIntroAndShortAudio) {
  {
    ListInfoValues values;
    // An intro of 75 s is left out of UserDef and the log. With no IMED, the segue starts at the
    // length: 180 - 0 = 180 s, "3:00".
    values.Set("ISRF", "75000");
    values.Set("TTIM", "180000");
    const auto [cart, log] = BuildCartFromListInfo(values, DispRecord{}, Inputs());
    EXPECT_EQ(CleanText(cart.UserDef), "/3:00/C");
    EXPECT_EQ(log.LogIntro, "");
    EXPECT_EQ(log.LogSegue, "3:00");
    EXPECT_EQ(log.LogEnding, "C");
  }
  {
    // Without TTIM the length is the audio's, also for items under a minute.
    ListInfoValues values;
    // 15 s of audio gives AUDe 15 and SEGs 15, and the log length is written as "0:15".
    const auto [cart, log] = BuildCartFromListInfo(values, DispRecord{}, Inputs(15));
    EXPECT_DOUBLE_EQ(GetTimerSeconds(cart, kCdFormat, "AUDe"), 15);
    EXPECT_DOUBLE_EQ(GetTimerSeconds(cart, kCdFormat, "SEGs"), 15);
    EXPECT_EQ(CleanText(cart.UserDef), ":00/:15/C");
    EXPECT_EQ(log.LogLength, "0:15");
  }
  {
    // A format without block align makes the timer steps fail; the rest of the record is built.
    ListInfoValues values;
    values.Set("ISRF", "5000");
    values.Set("TTTL", "Still here");
    ListInfoRecordInputs in = Inputs();
    // Block align 0 makes the timer steps fail: timer values stay 0 and one record-step-skipped
    // note is left, while title and OutCue are still built.
    in.format.BlockAlign = 0;
    Diagnostics diag;
    const CartRecord cart = BuildCartFromListInfo(values, DispRecord{}, in, &diag).record;
    EXPECT_EQ(CleanText(cart.Title), "Still here");
    EXPECT_EQ(cart.PostTimers[0].Value, 0);
    EXPECT_EQ(CleanText(cart.OutCue), "C");
    ASSERT_FALSE(diag.empty()) << "a step left out is reported";
    EXPECT_EQ(diag[0].code, "record-step-skipped");
  }
}

// Values already set win: case three keeps IART "Iart". When they are empty, a found cart supplies
// artist and title; without a cart, ISBJ and ICMT do. DISP text is the title's last resort. A
// found DISP instead overrides the title and is also copied to INAM.
TEST(ApplySimianListRules, ArtistAndTitleFallBacks) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> set;
    bool cartFound, dispFound;
    std::string dispText;
    std::string artist, title, inam;
  };
  const Case cases[] = {
      {"cart artist and title", {}, true, false, "", "Cart Artist", "Cart Title", ""},
      {"subject, comment",
       {{"ISBJ", "Subject"}, {"ICMT", "Comment"}},
       false,
       false,
       "",
       "Subject",
       "Comment",
       ""},
      {"DISP found wins", {{"TTTL", "Tttl"}, {"IART", "Iart"}}, true, true, "Disp", "Iart", "Disp", "Disp"},
      {"DISP as last resort", {}, false, false, "Disp", "", "Disp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListInfoValues values;
    for (const auto& [tag, value] : c.set) values.Set(tag, value);
    DispRecord disp;
    disp.DispText = c.dispText;
    CartRecord cart;
    SetFixedText(cart.Artist, "Cart Artist");
    SetFixedText(cart.Title, "Cart Title");
    const SimianListRecord rules =
        ApplySimianListRules(cart, values, disp, c.cartFound, c.dispFound, Inputs());
    EXPECT_EQ(rules.values.Get("IART"), c.artist);
    EXPECT_EQ(rules.values.Get("TTTL"), c.title);
    EXPECT_EQ(rules.values.Get("INAM"), c.inam);
    EXPECT_EQ(CleanText(rules.record.Title), c.title);
    EXPECT_EQ(CleanText(rules.record.Artist), c.artist);
  }
}

// Splits on '/', keeps four parts and drops the rest. The ending is trimmed, and parts that are
// absent come back empty.
TEST(SplitUserDef, TakesFourPartsAndCleansTheEnding) {
  const UserDefParts full = SplitUserDef(":05/2:50/ F /1999/extra");
  EXPECT_EQ(full.intro, ":05");
  EXPECT_EQ(full.segue, "2:50");
  EXPECT_EQ(full.ending, "F");
  EXPECT_EQ(full.year, "1999");
  const UserDefParts shortText = SplitUserDef(":07");
  EXPECT_EQ(shortText.intro, ":07");
  EXPECT_EQ(shortText.segue, "");
  EXPECT_EQ(shortText.ending, "");
}

// ---- builders -----------------------------------------------------------------------------------

CartRecord RecordFor(std::string_view title, std::string_view userDef) {
  // Text fields only, NUL-padded, and no timers, so the builders must take times from UserDef or
  // from their defaults.
  CartRecord cart;
  SetFixedTextNulPadded(cart.Title, title);
  SetFixedTextNulPadded(cart.Artist, "Band");
  SetFixedTextNulPadded(cart.CutID, "C042");
  SetFixedTextNulPadded(cart.StartDate, "01/01/2000");
  SetFixedTextNulPadded(cart.StartTime, "00:00:00");
  SetFixedTextNulPadded(cart.EndDate, "12/31/2037");
  SetFixedTextNulPadded(cart.EndTime, "23:59:59");
  SetFixedTextNulPadded(cart.UserDef, userDef);
  return cart;
}

TEST(ListInfoBuild, PlayItLiveLeavesOutMissingTimesTheGeneralFormDefaultsThem) {
  // A segue end without a segue start: the segue runs from the item's start, as the list's reader
  // takes it back (segue start = length - IMED = 0). Without any segue timer there is no IMED.
  CartRecord cart = RecordFor("Fiver", "");
  SetFixedText(cart.PostTimers[4].Id, "SEGe");
  SetTimer(cart, kCdFormat, "SEGe", "180", false);
  // 180 s becomes "180000", six digits, so two NULs make it even.
  EXPECT_EQ(ValueOf(Entries(BuildListInfoPlayItLive(cart, Inputs())), "IMED"), Nul("180000", 2));
  ListInfoValues values;
  const auto general = Entries(BuildListInfoGeneral(cart, values, Inputs()));
  EXPECT_EQ(ValueOf(general, "IMED"), Nul("1000", 2));  // the general form wants both timers
  cart.PostTimers[4] = CartTimer{};
  const auto pil = Entries(BuildListInfoPlayItLive(cart, Inputs()));
  // With no timers and an empty UserDef, the PlayItLive form writes only these six tags, in this
  // order, with neither ISRF nor IMED.
  EXPECT_EQ(Tags(pil), (std::vector<std::string>{"IART", "INAM", "ICOM", "BEND", "ISFT", "ISRC"}));
  EXPECT_EQ(ValueOf(pil, "INAM"), Nul("Fiver", 1));  // 5 -> 6
  EXPECT_EQ(ValueOf(pil, "IART"), Nul("Band", 2));   // 4 -> 6
  EXPECT_EQ(ValueOf(pil, "BEND"), Nul("Natural", 1));
  const std::string software = "Airfoldex v" + VersionText();
  // ISFT carries the version text, so its number of NULs depends on that text's length.
  EXPECT_EQ(ValueOf(pil, "ISFT"), Nul(software, software.size() % 2 == 0 ? 2 : 1));
  EXPECT_EQ(ValueOf(pil, "ISRC"), Nul("AUDIO", 1));

  values.Set("IGNR", "Rock/Pop");
  // The general form still writes ISRF and IMED values, and converts the cart's fields. The end
  // date goes to IKEY as year/month/day, the start date to IGNR (here instead of the values'
  // "Rock/Pop"), and the start and end times to BSTM and BETM as hours:minutes.
  const auto noTimers = Entries(BuildListInfoGeneral(cart, values, Inputs()));
  EXPECT_EQ(Tags(noTimers), (std::vector<std::string>{"IART", "INAM", "ICOM", "ISRF", "IMED", "BEND", "ISFT",
                                                      "ITRK", "IKEY", "BSTM", "IGNR", "BETM"}));
  EXPECT_EQ(ValueOf(noTimers, "ISRF"), Nul("500", 1));
  EXPECT_EQ(ValueOf(noTimers, "IMED"), Nul("1000", 2));
  EXPECT_EQ(ValueOf(noTimers, "ITRK"), Nul("C042", 2));
  EXPECT_EQ(ValueOf(noTimers, "IKEY"), Nul("2037/12/31", 2));
  EXPECT_EQ(ValueOf(noTimers, "BSTM"), Nul("00:00", 1));
  EXPECT_EQ(ValueOf(noTimers, "IGNR"), Nul("2000/01/01", 2));
  EXPECT_EQ(ValueOf(noTimers, "BETM"), Nul("23:59", 1));
}

TEST(ListInfoBuild, TimesEndingAndSourceFormat) {
  CartRecord cart = RecordFor("Title", "/2:50/C");
  SetFixedText(cart.PostTimers[0].Id, "INT ");
  SetTimer(cart, kCdFormat, "INT ", "12", false);
  SetFixedText(cart.PostTimers[3].Id, "SEGs");
  SetTimer(cart, kCdFormat, "SEGs", "170", false);
  SetFixedText(cart.PostTimers[4].Id, "SEGe");
  SetTimer(cart, kCdFormat, "SEGe", "180.5", false);
  ListInfoRecordInputs in = Inputs();
  in.fromMp3 = true;

  ListInfoValues values;
  values.Set("IGNR", "Rock");
  for (bool general : {false, true}) {
    SCOPED_TRACE(general ? "general" : "PlayItLive");
    const std::string bytes =
        general ? BuildListInfoGeneral(cart, values, in) : BuildListInfoPlayItLive(cart, in);
    const auto entries = Entries(bytes);
    // ISRF is the 12 s intro in ms. IMED is the segue's length, 180.5 - 170 = 10.5 s = 10500 ms.
    // The ending "C" of UserDef gives BEND "Cold". fromMp3 adds BFMT and BFAD, and BFMT is written
    // with no NUL after it.
    EXPECT_EQ(ValueOf(entries, "ISRF"), Nul("12000", 1));
    EXPECT_EQ(ValueOf(entries, "IMED"), Nul("10500", 1));
    EXPECT_EQ(ValueOf(entries, "BEND"), Nul("Cold", 2));
    EXPECT_EQ(ValueOf(entries, "BFAD"), std::string("-1\0\x02", 4));
    EXPECT_EQ(ValueOf(entries, "BFMT"), "AX-MP3");
    if (general) {
      EXPECT_EQ(ValueOf(entries, "IGNR"), Nul("Rock", 2));
    }
    // The DISP chunk of the title follows the LIST chunk.
    EXPECT_TRUE(bytes.ends_with(BuildDispChunk("Title")));
  }

  // Without timers the intro comes from the UserDef text.
  const CartRecord noTimers = RecordFor("Title", "1:15/2:50/F");
  const auto entries = Entries(BuildListInfoPlayItLive(noTimers, Inputs()));
  // "1:15" from UserDef gives 75 s = 75000 ms, and the ending "F" gives "Fade". With the default
  // inputs, no BFAD is written.
  EXPECT_EQ(ValueOf(entries, "ISRF"), Nul("75000", 1));
  EXPECT_EQ(ValueOf(entries, "BEND"), Nul("Fade", 2));
  EXPECT_EQ(ValueOf(entries, "BFAD"), "<missing>");
}

// The general form's output goes after the audio and is read back by form B and ReadDispAtEnd.
// INAM and ICOM both carry the title, the UserDef intro ":07" comes back as ISRF 7000, and the
// ending "F" as BEND "Fade".
TEST(ListInfoBuild, WhatIsWrittenReadsBack) {
  CartRecord cart = RecordFor("Round Trip", ":07/2:50/F");
  const std::string chunks = BuildListInfoGeneral(cart, ListInfoValues{}, Inputs());
  TempDir dir;
  const auto path = dir / "rt.wav";
  WriteFileBytes(path, Wav("", 20000, chunks));

  ListInfoValues values;
  ASSERT_TRUE(AtEnd(path, values));
  EXPECT_EQ(values.Get("INAM"), "Round Trip");
  EXPECT_EQ(values.Get("ICOM"), "Round Trip");
  EXPECT_EQ(values.Get("IART"), "Band");
  EXPECT_EQ(values.Get("ISRF"), "7000");
  EXPECT_EQ(values.Get("BEND"), "Fade");
  DispRecord disp;
  ASSERT_TRUE(ReadDispAtEnd(SourceFile(path), disp));
  EXPECT_EQ(disp.DispText, "Round Trip");
}

TEST(ListInfoBuild, FfprobeReadsTitleAndArtist) {
  if (!test::HaveProgram("ffprobe")) GTEST_SKIP() << "ffprobe not installed";
  TempDir dir;
  const auto source = dir / "source.wav";
  const auto dest = dir / "dest.wav";
  WriteFileBytes(source, test::MakePcmWav(PatternAudio(44100 * 4)));
  WaveFormat format;
  WavLayout layout;
  // IdentifyWav supplies the format and layout that WriteDestinationWav needs to copy the source
  // audio.
  ASSERT_TRUE(IdentifyWav(SourceFile(source), format, layout));

  for (bool general : {false, true}) {
    SCOPED_TRACE(general ? "general" : "PlayItLive");
    // Titles of odd and even length, so both the one-NUL and the two-NUL values are read.
    CartRecord cart = RecordFor(general ? "Even" : "Odd Title", "");
    SetFixedTextNulPadded(cart.Artist, general ? "Odd Artist" : "Even");
    const std::string after = general ? BuildListInfoGeneral(cart, ListInfoValues{}, Inputs())
                                      : BuildListInfoPlayItLive(cart, Inputs());
    ASSERT_TRUE(WriteDestinationWav(source, dest, format, layout, TargetChunks{"", after, {}}).ok);

    std::string out;
    // nw=1 turns off section wrappers, so ffprobe prints one TAG:key=value line per tag, which the
    // find calls below match.
    ASSERT_EQ(test::RunCommand("ffprobe -v error -show_entries format_tags=title,artist -of default=nw=1 '" +
                                   dest.string() + "'",
                               &out),
              0);
    EXPECT_NE(out.find(general ? "TAG:title=Even\n" : "TAG:title=Odd Title\n"), std::string::npos) << out;
    EXPECT_NE(out.find(general ? "TAG:artist=Odd Artist\n" : "TAG:artist=Even\n"), std::string::npos) << out;
  }
}

// DateAsYmdSlashes reads month/day/year, year-month-day and year/month/day with one- or two-digit
// parts, and zero-pads them. 02/30/2000 and text it cannot read come back unchanged, while the
// leap day 02/29/2000 is converted. TimeAsHoursMinutes pads the hour and drops seconds and a
// trailing colon; "24:00" and words pass through as they are.
TEST(ListInfoText, DatesAndTimes) {
  const std::pair<std::string_view, std::string_view> dates[] = {
      {"12/31/2037", "2037/12/31"},
      {"1/2/2000", "2000/01/02"},
      {"2000-01-02", "2000/01/02"},
      {"2000/1/2", "2000/01/02"},
      {"02/30/2000", "02/30/2000"},
      {"02/29/2000", "2000/02/29"},
      {"soon", "soon"},
      {"", ""},
  };
  for (const auto& [in, out] : dates) EXPECT_EQ(DateAsYmdSlashes(in), out) << in;
  const std::pair<std::string_view, std::string_view> times[] = {
      {"23:59:59", "23:59"}, {"9:05", "09:05"}, {"9:05:", "09:05"}, {"24:00", "24:00"}, {"noon", "noon"},
  };
  for (const auto& [in, out] : times) EXPECT_EQ(TimeAsHoursMinutes(in), out) << in;
}

}  // namespace
}  // namespace airfoldex
