/*
 * Tests ID3 tag reading. ParseId3Tag walks a tag held in memory and fills ListInfoValues entries
 * through the frame-to-entry mapping that Id3FrameEntry exposes. ReadId3Chunk finds an "id3 "
 * chunk in a SourceFile, either through the chunk list WalkChunks returns or, when that list is
 * empty, only near the end of the file. Local helpers build frames, tags and RIFF chunks byte by
 * byte, so each case can vary version, flags, sizes and text encoding. Later tests read corpus
 * files, tags written by mutagen when it is installed, and a shared corpus when one is present.
 */
#include "riff/id3_chunk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "riff/bytes.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Splits v into four 7-bit groups, most significant first, with every high bit clear. For example,
// 300 = 2 * 128 + 44 gives the bytes 0, 0, 2, 44. Bits above 28 are dropped.
std::string Syncsafe(uint32_t v) {
  return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
          static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

// One frame of an ID3v2.3 (plain size) or 2.4 (syncsafe size) tag.
std::string Frame(std::string_view id, std::string_view data, int version = 3,
                  std::string_view flags = "\0\0"s) {
  bytes::Writer w;
  w.raw(id);
  // ID3v2.4 stores frame sizes syncsafe and ID3v2.3 as a plain big-endian count. The two differ
  // from 128 bytes up, which is why the 300-byte value is tried in both versions.
  if (version == 4) {
    w.raw(Syncsafe(static_cast<uint32_t>(data.size())));
  } else {
    w.be32(static_cast<uint32_t>(data.size()));
  }
  // The two flag bytes; the default uses the s suffix so both NULs are kept.
  w.raw(flags);
  w.raw(data);
  return w.data();
}

// A Latin-1 text frame.
std::string Text(std::string_view id, std::string_view text, int version = 3) {
  // Prepends encoding byte 0 (ISO-8859-1), so the frame's size is the text length plus one.
  return Frame(id, "\0"s + std::string(text), version);
}

std::string Tag(std::string_view frames, int version = 3, char flags = 0) {
  // "ID3", the major version, revision 0, the flags byte, then the syncsafe size of the frames
  // alone. The 10-byte header is not counted in that size.
  return "ID3"s + static_cast<char>(version) + '\0' + flags + Syncsafe(static_cast<uint32_t>(frames.size())) +
         std::string(frames);
}

std::string Chunk(std::string_view id, std::string_view tag) {
  bytes::Writer w;
  const auto at = w.BeginChunk(id);
  w.raw(tag);
  w.EndChunk(at);
  return w.data();
}

// The six entries every ID3 case checks. Positional initialisers fill them in the order TTTL,
// IART, ICMT, IYER, ICOM, IPUB, and any entry left out must read back empty.
struct Entries {
  std::string TTTL{}, IART{}, ICMT{}, IYER{}, ICOM{}, IPUB{};
};

void ExpectEntries(const ListInfoValues& v, const Entries& e) {
  EXPECT_EQ(v.Get("TTTL"), e.TTTL);
  EXPECT_EQ(v.Get("IART"), e.IART);
  EXPECT_EQ(v.Get("ICMT"), e.ICMT);
  EXPECT_EQ(v.Get("IYER"), e.IYER);
  EXPECT_EQ(v.Get("ICOM"), e.ICOM);
  EXPECT_EQ(v.Get("IPUB"), e.IPUB);
}

// Three Latin-1 frames shared by many cases. The expectations {"Song", "Ann", "Rock"} show they
// land in TTTL, IART and ICMT.
const std::string kThree = Text("TIT2", "Song") + Text("TPE1", "Ann") + Text("TCON", "Rock");

// Every case must parse with no diagnostic. COMM and APIC are skipped by their sizes, so the
// frames after them still line up, and two NUL bytes after the last frame count as padding. A date
// keeps only its first four characters: "1999-05-01" gives IYER "1999". When TPE1 and TPE2 both
// feed IART, the later frame wins.
TEST(Id3Chunk, FramesFillTheirEntriesByTheirWholeSizes) {
  const std::string long300(300, 'L');
  struct Case {
    const char* name;
    std::string tag;
    Entries entries;
  } cases[] = {
      {"three frames", Tag(kThree), {"Song", "Ann", "Rock"}},
      {"two bytes of padding", Tag(kThree + "\0\0"s), {"Song", "Ann", "Rock"}},
      {"a frame the table does not know first",
       Tag(Frame("COMM", "\0eng\0a comment"s) + Frame("APIC", std::string(700, 'p')) + kThree),
       {"Song", "Ann", "Rock"}},
      {"a value of 300 bytes", Tag(Text("TIT2", long300) + Text("TPE1", "Ann")), {long300, "Ann"}},
      {"ID3v2.4 sizes are syncsafe",
       Tag(Text("TIT2", long300, 4) + Text("TPE1", "Ann", 4), 4),
       {long300, "Ann"}},
      {"the year of a date",
       Tag(Text("TYER", "1999-05-01") + Text("TALB", "Album")),
       {.IYER = "1999", .ICOM = "Album"}},
      {"the year of an ID3v2.4 date", Tag(Text("TDRC", "2018-01-09 01:23:45", 4), 4), {.IYER = "2018"}},
      {"a later frame of the same entry wins",
       Tag(Text("TPE1", "Ann") + Text("TPE2", "Band")),
       {.IART = "Band"}},
      {"ids in lower case", Tag(Text("tit2", "Song")), {"Song"}},
      {"spaces and NULs cleaned", Tag(Text("TIT2", "  Song \0"s)), {"Song"}},
      {"an empty frame", Tag(Frame("TIT2", "") + Text("TPE1", "Ann")), {.IART = "Ann"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListInfoValues values;
    Diagnostics diag;
    // The diagnostics pointer is optional; here it collects notes, which must stay empty.
    EXPECT_TRUE(ParseId3Tag(c.tag, values, &diag));
    ExpectEntries(values, c.entries);
    EXPECT_TRUE(diag.empty());
  }
}

TEST(Id3Chunk, TextsByTheirEncodingInWindows1252) {
  struct Case {
    const char* name;
    std::string frame;
    const char* text;
  } cases[] = {
      {"ISO-8859-1", Frame("TIT2", "\0Caf\xE9"s), "Caf\xE9"},
      {"UTF-16 little-endian with its mark",
       Frame("TIT2",
             "\x01\xFF\xFE"
             "C\0a\0f\0\xE9\0\0\0"s),
       "Caf\xE9"},
      {"UTF-16 big-endian with its mark", Frame("TIT2", "\x01\xFE\xFF\0C\0a\0f\0\xE9\0\0"s), "Caf\xE9"},
      {"UTF-16BE", Frame("TIT2", "\x02\0C\0a\0f\0\xE9"s), "Caf\xE9"},
      {"UTF-16 beyond the BMP and unpaired",
       Frame("TIT2",
             "\x01\xFF\xFE"
             "A\0\x3D\xD8\x00\xDE\x00\xD8"s),
       "A??"},
      {"UTF-8",
       Frame("TIT2",
             "\x03"
             "Caf\xC3\xA9 \xE2\x82\xAC"s),
       "Caf\xE9 \x80"},
      {"UTF-8 outside Windows-1252", Frame("TIT2", "\x03\xE7\x88\xB6"s), "?"},
      {"several strings: the first", Frame("TIT2", "\x03One\0Two"s, 4), "One"},
      {"a user text: its value", Frame("TXXX", "\0TES1\0Test!"s), "Test!"},
      {"a UTF-16 user text", Frame("TXXX", "\x01\xFF\xFEK\0\0\0\xFF\xFEV\0"s), "V"},
      {"a frame without encoding byte", Frame("INAM", "Plain text"), "Plain text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListInfoValues values;
    ASSERT_TRUE(ParseId3Tag(Tag(c.frame, 4), values));
    // The first four bytes of what Frame wrote are the frame id.
    const auto entry = Id3FrameEntry(c.frame.substr(0, 4));
    ASSERT_TRUE(entry);
    EXPECT_EQ(values.Get(*entry), c.text);
  }
}

// walked is ParseId3Tag's result. Entries read before the damage are kept even when it returns
// false, and every false return must leave a diagnostic. ID3v2.2 uses 3-byte ids and 3-byte sizes;
// Syncsafe(18) is the TT2 frame (6 + 5) plus the empty TP1 (6 + 1). The v2.3 extended header's
// size of 6 leaves out its own four bytes, while the v2.4 one's size of 6 includes them.
// Unsynchronised data has each FF 00 turned back into FF, so 7 bytes read as 6.
TEST(Id3Chunk, TagLayoutsAndDamage) {
  const std::string unsynced = "\0Caf\xFF\0\xE9"s;  // "Caf\xFF\xE9" once resynchronised
  struct Case {
    const char* name;
    std::string tag;
    bool walked;
    Entries entries;
  } cases[] = {
      {"ID3v2.2", "ID3\x02\0\0"s + Syncsafe(18) + "TT2\0\0\x05\0Song"s + "TP1\0\0\x01\0"s, true, {"Song"}},
      {"an ID3v2.3 extended header",
       Tag("\0\0\0\x06"s + std::string(6, '\0') + kThree, 3, 0x40),
       true,
       {"Song", "Ann", "Rock"}},
      {"an ID3v2.4 extended header",
       Tag(Syncsafe(6) + "\x01\0"s + kThree, 4, 0x40),
       true,
       {"Song", "Ann", "Rock"}},
      // The frame's size counts its data once resynchronised.
      {"ID3v2.3 unsynchronised as a whole",
       Tag("TIT2\0\0\0\x06\0\0"s + unsynced + "\0"s, 3, '\x80'),
       true,
       {"Caf\xFF\xE9"}},
      {"ID3v2.4 frames unsynchronised with a data length",
       Tag(Frame("TIT2", "\0\0\0\x06"s + unsynced, 4, "\0\x03"s), 4),
       true,
       {"Caf\xFF\xE9"}},
      {"a compressed frame is skipped",
       Tag(Frame("TIT2", "xyz", 3, "\0\x80"s) + Text("TPE1", "Ann")),
       true,
       {.IART = "Ann"}},
      {"a grouped frame", Tag(Frame("TIT2", "\x07\0Song"s, 4, "\0\x40"s), 4), true, {"Song"}},
      {"a frame past the end of the tag",
       Tag(Text("TIT2", "Song") + Frame("TPE1", "\0Ann"s).substr(0, 12)),
       false,
       {"Song"}},
      {"bytes that are no frame",
       Tag(Text("TIT2", "Song") + "\xFF\xFB\x90\x64" + std::string(20, 'x')),
       false,
       {"Song"}},
      {"the tag runs past its chunk", Tag(kThree).substr(0, 25), false, {"Song"}},
      {"no ID3 header", "TAG" + kThree, false, {}},
      {"ID3v2.5", Tag(kThree, 5), false, {}},
      {"nothing", "", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListInfoValues values;
    Diagnostics diag;
    EXPECT_EQ(ParseId3Tag(c.tag, values, &diag), c.walked);
    ExpectEntries(values, c.entries);
    if (!c.walked) {
      EXPECT_FALSE(diag.empty());
    }
  }
}

// Files are built in memory with chunks before or after the audio. With WalkChunks' list, the tag
// is found wherever it sits, and "ID3 " is accepted but "id3x" is not. With an empty list, only a
// chunk near the end is found: the 9000-byte JUNK chunk after the far tag puts it out of reach.
TEST(Id3Chunk, TheChunkFromTheChunkListOrNearTheEnd) {
  const std::string tag = Tag(kThree);
  const std::string far = Chunk("id3 ", tag) + Chunk("JUNK", std::string(9000, '\0'));
  struct Case {
    const char* name;
    std::string before, after;
    bool useWalk;
    bool found;
  } cases[] = {
      {"after the audio", "", Chunk("id3 ", tag), true, true},
      {"upper-case id", "", Chunk("ID3 ", tag), true, true},
      {"before the audio, far from the end", far, "", true, true},
      {"near the end without a chunk list", "", Chunk("id3 ", tag), false, true},
      {"far from the end without a chunk list", far, "", false, false},
      {"another id", "", Chunk("id3x", tag), true, false},
      {"none", "", "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceFile file(SourceFile::InMemory{},
                          test::MakeWavWithChunks(2, 44100, 16, c.before, test::PatternAudio(1000), c.after));
    const auto chunks = c.useWalk ? WalkChunks(file, nullptr) : std::vector<ChunkInfo>{};
    ListInfoValues values;
    // The test expects ReadId3Chunk to empty every entry first, so this value from an earlier file
    // is gone whether or not a tag is found.
    values.Set("ISRF", "from an earlier file");
    EXPECT_EQ(ReadId3Chunk(file, chunks, values), c.found);
    EXPECT_EQ(values.Get("ISRF"), "");
    EXPECT_EQ(values.Get("TTTL"), c.found ? "Song" : "");
  }
}

// Chunks written by other programs: Audacity, the atldotnet tests (ID3v2.4 with a comment among
// the frames), mutagen's test data (upper-case id, UTF-16, a picture) and a damaged one.
TEST(Id3Chunk, ChunksWrittenByOtherPrograms) {
  // walked is ReadId3Chunk's result. For the damaged file it is false, and no entry may be set. A
  // tag holding only an unmapped frame still counts as walked.
  struct Case {
    const char* file;
    bool walked;
    Entries entries;
  } cases[] = {
      {"atldotnet/audacityTags.wav", true, {.TTTL = "yeah", .IART = "artist", .IPUB = "Test!"}},
      {"atldotnet/broadcastwave_bext_info.wav",
       true,
       {"info.INAM", "info.IART", "info.IGNR", "2018", "info.IPRD"}},
      {"mutagen/silence-2s-PCM-16000-08-ID3v23.wav",
       true,
       {"Silence", "piman / jzig", "Silence", "2004", "Quod Libet Test Data"}},
      {"go-audio-wav/bwf.wav", true, {}},  // one GEOB frame
      {"taglib/invalid-chunk.wav", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const SourceFile file(test::CorpusDir() / c.file);
    ListInfoValues values;
    EXPECT_EQ(ReadId3Chunk(file, WalkChunks(file, nullptr), values), c.walked);
    ExpectEntries(values, c.entries);
  }
}

// Tags written into a WAV by mutagen, which pads them and puts the frames it likes where it likes.
TEST(Id3Chunk, ChunksWrittenByMutagen) {
  // Needs python3 at /usr/bin with mutagen importable; without them the test is skipped rather
  // than failed.
  if (test::RunCommand("/usr/bin/python3 -c 'import mutagen' 2>/dev/null") != 0)
    GTEST_SKIP() << "mutagen is not installed";
  test::TempDir dir;
  for (const int version : {3, 4}) {
    SCOPED_TRACE(version);
    const fs::path wav = dir / "tagged.wav";
    test::WriteFileBytes(wav, test::MakePcmWav(test::PatternAudio(4000)));
    // The script puts a picture and a comment ahead of the text frames and uses encodings 0, 1 and
    // 3, including a UTF-16 TIT2 of over 300 characters. The reader must therefore skip unmapped
    // frames by their sizes and convert every encoding. The file is saved once as v2.3 and once as
    // v2.4, so both frame-size forms are read.
    const std::string script =
        "from mutagen.wave import WAVE\n"
        "from mutagen.id3 import TIT2, TPE1, TCON, TDRC, COMM, APIC, TXXX\n"
        "f = WAVE('" +
        wav.string() +
        "')\nf.add_tags()\n"
        "for fr in [APIC(encoding=0, mime='image/png', type=3, desc='', data=b'x' * 400),\n"
        "           COMM(encoding=1, lang='eng', desc='', text='a comment'),\n"
        "           TIT2(encoding=1, text='Caf\\u00e9 ' + 'x' * 300), TPE1(encoding=3, text='Ann'),\n"
        "           TCON(encoding=0, text='Rock'), TDRC(encoding=0, text='1999-05-01'),\n"
        "           TXXX(encoding=1, desc='Label', text='Records')]: f.tags.add(fr)\n"
        "f.save(v2_version=" +
        std::to_string(version) + ")\n";
    test::WriteFileBytes(dir / "tag.py", script);
    ASSERT_EQ(test::RunCommand("/usr/bin/python3 '" + (dir / "tag.py").string() + "'"), 0);
    const SourceFile file(wav);
    ListInfoValues values;
    Diagnostics diag;
    EXPECT_TRUE(ReadId3Chunk(file, WalkChunks(file, nullptr), values, &diag));
    // TIT2 comes back with é as the single byte E9. TDRC is cut to its year. ICOM stays empty
    // because no TALB frame is written. IPUB gets the TXXX value, not its description.
    ExpectEntries(values, {"Caf\xE9 " + std::string(300, 'x'), "Ann", "Rock", "1999", "", "Records"});
    EXPECT_TRUE(diag.empty());
  }
}

// Runs over every .wav and .bwf file in the shared corpus. Each file's TTTL text is bounded by the
// file size, and at least 10 walks must succeed, so a reader that stops matching real tags fails
// the test.
TEST(Id3Chunk, WholeCorpusStaysInBounds) {
  const auto root = test::SharedCorpus();
  if (!root)
    GTEST_SKIP() << "no shared corpus: set AIRFOLDEX_CORPUS or place the corpus beside the repository";
  int walked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(*root)) {
    const auto ext = entry.path().extension().string();
    if (ext != ".wav" && ext != ".bwf") continue;
    SCOPED_TRACE(entry.path().string());
    const SourceFile file(entry.path());
    ListInfoValues values;
    if (ReadId3Chunk(file, WalkChunks(file, nullptr), values)) ++walked;
    // The read must not fail on any file; this only bounds the text by the size of the file.
    EXPECT_LE(values.Get("TTTL").size(), entry.file_size());
  }
  EXPECT_GE(walked, 10);  // the corpus holds 14 such chunks, one of them broken
}

}  // namespace
}  // namespace airfoldex
