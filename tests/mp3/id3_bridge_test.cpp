/*
 * Tests the ID3 bridge in four table-driven cases. ScanTxxxFrames gets hand-built TXXX frames, and
 * the four values it fills are checked. StripUtf16Marker and YearOf get short texts.
 * ReadMp3Id3Values reads corpus MP3 files and copies tagged by mutagen through /usr/bin/python3.
 * SCOPED_TRACE names the failing case in each loop.
 */
#include "mp3/id3_bridge.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::CorpusDir;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// A TXXX frame as taggers write it: header, encoding byte, description, NUL, value.
std::string Txxx(std::string_view description, std::string_view value) {
  // The body is encoding byte 0, the description, a NUL, then the value; Txxx("Intro", "07000")
  // gives 1 + 5 + 1 + 5 = 12 bytes.
  std::string body =
      std::string(1, '\0') + std::string(description) + std::string(1, '\0') + std::string(value);
  std::string f = "TXXX";
  // The body size goes big-endian in four plain 8-bit bytes, not syncsafe, so 12 bytes become 00
  // 00 00 0C.
  for (int shift : {24, 16, 8, 0}) f += static_cast<char>((body.size() >> shift) & 0xFF);
  // Two zero flag bytes complete the 10-byte frame header that precedes the body.
  f += std::string(2, '\0');
  return f + body;
}

TEST(Id3Bridge, TxxxFramesOfTheFirstKilobyte) {
  // Fade is expected as "F" when "No fade" is "1" and as "C" when it is "0"; fields with no frame
  // stay empty.
  const auto Want = [](std::string intro, std::string secTone, std::string category, std::string fade) {
    Id3SourceValues v;
    v.Intro = std::move(intro);
    v.SecTone = std::move(secTone);
    v.Category = std::move(category);
    v.Fade = std::move(fade);
    return v;
  };
  struct Case {
    const char* name;
    std::string head;
    Id3SourceValues want;
  } cases[] = {
      {"intro then another frame", Txxx("Intro", "00008500") + Txxx("TLEN", "1"), Want("08500", "", "", "")},
      {"every kind",
       Txxx("Sec Tone", "12000") + Txxx("Intro", "03000") + Txxx("No fade", "1") +
           Txxx("Category", "MUSIC1") + Txxx("TLEN", "x"),
       Want("03000", "12000", "MUSIC1", "F")},
      {"fade off", Txxx("No fade", "0") + Txxx("TLEN", ""), Want("", "", "", "C")},
      // Version 2.3 taggers end each value with a NUL.
      {"values ending in a NUL",
       Txxx("Intro", std::string("12345\0", 6)) + Txxx("No fade", std::string("1\0", 2)) +
           Txxx("Sec Tone", std::string("00750\0", 6)),
       Want("12345", "00750", "", "F")},
      // The last frame has no next "TXXX" to end it: its size does.
      {"the last frame, read to its end", Txxx("Intro", "07000"), Want("07000", "", "", "")},
      {"an unknown frame ends the scan", Txxx("Mood", "x") + Txxx("Intro", "00001"), Want("", "", "", "")},
      {"no frames", std::string(1024, 'x'), Want("", "", "", "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Id3SourceValues per case, so a value found in one case cannot leak into the next.
    Id3SourceValues v;
    // The cases expect "00008500" to come back as "08500", and an unknown description such as
    // "Mood" to stop the scan before any later Intro is read.
    ScanTxxxFrames(c.head, v);
    EXPECT_EQ(v.Intro, c.want.Intro);
    EXPECT_EQ(v.SecTone, c.want.SecTone);
    EXPECT_EQ(v.Category, c.want.Category);
    EXPECT_EQ(v.Fade, c.want.Fade);
  }
  // A leading 0x01 encoding byte with the FF FE marker is dropped along with the trailing space;
  // the marker alone, without 0x01, is left as it is.
  EXPECT_EQ(StripUtf16Marker("\x01\xFF\xFEHello "), "Hello");
  EXPECT_EQ(StripUtf16Marker("\xFF\xFEHello"), "\xFF\xFEHello");
}

TEST(Id3Bridge, TheYearOfATag) {
  const std::pair<const char*, const char*> cases[] = {
      {"2004", "2004"},
      {" 1997 ", "1997"},
      {"2005-03-01", "2005"},
      {"2005-03-01T10:00", "2005"},
      {"2011 (remaster)", "2011"},
      {"05-03", ""},
      {"c. 1960", ""},
      {"", ""},
      {"\xFF\xFE", ""},
  };
  // A year is expected only from four leading digits after trimming spaces, so "05-03", "c. 1960"
  // and a bare FF FE give an empty text.
  for (const auto& [text, year] : cases) EXPECT_EQ(YearOf(text), year) << text;
}

TEST(Id3Bridge, TheTagsOfRealFiles) {
  struct Case {
    const char* file;
    const char *title, *artist, *genre, *year;
  } cases[] = {
      // ID3v2.2, no genre.
      {"id3v22-test.mp3", "cosmic american", "Anais Mitchell", "", "2004"},
      // ID3v2 and ID3v1: version 2 wins; its genre is a text.
      {"silence-44-s.mp3", "Silence", "jzig", "Silence", "2004"},
      // ID3v1 only: the genre as a number.
      {"silence-44-s-v1.mp3", "Silence", "piman", "50", "2004"},
      {"no-tags.mp3", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The expected titles and genres depend on these exact corpus files; the v1-only file reports
    // its genre as the number "50".
    const Id3SourceValues v = ReadMp3Id3Values(SourceFile(CorpusDir() / "mutagen" / c.file));
    EXPECT_EQ(v.Title, c.title);
    EXPECT_EQ(v.Artist, c.artist);
    EXPECT_EQ(v.Year, c.year);
    EXPECT_EQ(v.GenreText, c.genre);
  }
}

// Texts the tag holds in UTF-16 or UTF-8 reach the values as the characters they are. The tags are
// written by mutagen, another program.
TEST(Id3Bridge, UnicodeTextsAndGenresWrittenByAnotherTagger) {
  // Debian's own Python carries python3-mutagen; the first python3 on PATH may not.
  if (test::RunCommand("/usr/bin/python3 -c 'import mutagen' 2>/dev/null") != 0)
    GTEST_SKIP() << "mutagen is not installed";
  TempDir dir;
  struct Case {
    const char* name;
    const char* frames;  // mutagen frame constructors
    const char* title;
    const char* artist;
    const char* genre;
  } cases[] = {
      {"utf16",
       "TIT2(encoding=1, text='\\uc774\\uc18c\\ub77c'), TPE1(encoding=1, text='Caf\\u00e9 Band'), "
       "TCON(encoding=1, text='(17)')",
       "\xEC\x9D\xB4\xEC\x86\x8C\xEB\x9D\xBC", "Caf\xC3\xA9 Band", "Rock"},
      {"utf8",
       "TIT2(encoding=3, text='Caf\\u00e9'), TCON(encoding=3, text='Talk Radio'), TYER(encoding=0, "
       "text='1999')",
       "Caf\xC3\xA9", "", "Talk Radio"},
      {"genre 0", "TCON(encoding=0, text='(0)')", "", "", "[none]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path mp3 = dir / (std::string(c.name) + ".mp3");
    // Each case tags its own copy of the untagged file, so one case's frames never reach another.
    fs::copy_file(CorpusDir() / "mutagen" / "no-tags.mp3", mp3);
    // The script adds the case's frame constructors to an empty ID3 tag and saves it as version
    // 2.4.
    const std::string script = "from mutagen.id3 import ID3, TIT2, TPE1, TCON, TYER\nt = ID3()\nfor f in [" +
                               std::string(c.frames) + "]: t.add(f)\nt.save('" + mp3.string() +
                               "', v2_version=4)\n";
    WriteFileBytes(dir / "tag.py", script);
    // ASSERT ends the test at the first failed script, since reading an untagged file would only
    // give misleading mismatches.
    ASSERT_EQ(test::RunCommand("/usr/bin/python3 '" + (dir / "tag.py").string() + "'"), 0);
    const Id3SourceValues v = ReadMp3Id3Values(SourceFile(mp3));
    EXPECT_EQ(v.Title, c.title);
    EXPECT_EQ(v.Artist, c.artist);
    // A genre given as a number in parentheses is expected as its name: "(17)" gives "Rock" and
    // "(0)" gives "[none]".
    EXPECT_EQ(v.GenreText, c.genre);
  }
}

}  // namespace
}  // namespace airfoldex
