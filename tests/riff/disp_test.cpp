/*
 * Tests the DISP chunk helpers. BuildDispChunk is compared byte for byte with chunks put together
 * by the local Disp helper. ReadDispAtStart and ReadDispAtEnd are run on temporary files that
 * place one chunk near the start, near the end, or 8 to 16 KiB before the end. ParseDispChunk is
 * fed damaged chunks, both as bare bytes and inside a file. Each reader fills a DispRecord passed
 * by reference, and the checks show that a failed read leaves DispText empty even when the record
 * held text before.
 */
#include "riff/disp.h"

#include <gtest/gtest.h>

#include <string>

#include "riff/bytes.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

using test::CorpusDir;
using test::TempDir;
using test::WriteFileBytes;

// A DISP chunk with the size field as given, which need not match the text.
std::string Disp(uint32_t size, std::string_view text, uint32_t type = 1) {
  // Writes header and payload exactly as given, with no pad byte and no check of the size against
  // the text, so a case can state a size that lies; any NULs must already be in text.
  bytes::Writer w;
  w.raw("DISP");
  w.le32(size);  // size: type and text
  w.le32(type);  // type: 1 = text
  w.raw(text);
  return w.data();
}

// The expected size is 4 for the type, plus the text, plus one NUL, rounded up to even. "Fiver"
// gives 4 + 5 + 1 = 10, so one NUL. The empty title gives 4 + 0 + 1 = 5, so a second NUL is needed
// to make 6.
TEST(DispBuild, SizeCountsTheNulAndThePadNul) {
  struct Case {
    std::string_view title;
    uint32_t size;
    std::string_view text;  // text as written, NULs included
  };
  const Case cases[] = {
      {"Sixsix", 12, std::string_view("Sixsix\0\0", 8)},  // 6 + 5 = 11, made even
      {"Fiver", 10, std::string_view("Fiver\0", 6)},
      {"", 6, std::string_view("\0\0", 2)},
      {"  Trim me\0\0", 12, std::string_view("Trim me\0", 8)},  // cleaned first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title));
    // The whole chunk is compared, so the id, the little-endian size, type 1 and every trailing
    // NUL must all match.
    EXPECT_EQ(BuildDispChunk(c.title), Disp(c.size, c.text));
  }
}

// The chunk is 18 bytes. nearStart puts it at offset 100 of a 30,118-byte file. nearEnd puts it
// 100 bytes before the end. beforeLastWindow leaves 12,000 bytes after it, so it starts 12,018
// bytes from the end. The start reader must find only the first, and the end reader only the last
// two.
TEST(DispRead, EachFormFindsOnlyTheChunkInItsWindow) {
  TempDir dir;
  const std::string chunk = Disp(10, std::string_view("Title\0", 6));
  const std::string filler(30000, 'x');
  const auto nearStart = dir / "start.wav";
  const auto nearEnd = dir / "end.wav";
  const auto beforeLastWindow = dir / "second.wav";  // 8 to 16 KiB from the end
  WriteFileBytes(nearStart, std::string(100, 'x') + chunk + filler);
  WriteFileBytes(nearEnd, filler + chunk + std::string(100, 'x'));
  WriteFileBytes(beforeLastWindow, filler + chunk + std::string(12000, 'x'));

  struct Case {
    std::filesystem::path path;
    bool atStart, atEnd;
  };
  for (const Case& c :
       {Case{nearStart, true, false}, Case{nearEnd, false, true}, Case{beforeLastWindow, false, true}}) {
    SCOPED_TRACE(c.path.filename().string());
    // A fresh record for each case, so the first expectation on DispText depends only on
    // ReadDispAtStart.
    DispRecord disp;
    const SourceFile file(c.path);
    EXPECT_EQ(ReadDispAtStart(file, disp), c.atStart);
    EXPECT_EQ(disp.DispText, c.atStart ? "Title" : "");
    // The record still holds whatever the start read left. In the nearStart case, expecting ""
    // after this read shows that a failed ReadDispAtEnd clears text a successful read put there.
    EXPECT_EQ(ReadDispAtEnd(file, disp), c.atEnd);
    EXPECT_EQ(disp.DispText, c.atEnd ? "Title" : "");
    if (c.atEnd) {
      EXPECT_EQ(disp.DispId, "DISP");
      // DispSize is the stored size field: 4 for the type plus 6 for "Title" and its NUL.
      EXPECT_EQ(disp.DispSize, 10);
      EXPECT_EQ(disp.DispType, 1);
    }
  }
}

// Each case runs twice: ParseDispChunk on the bare bytes with 20 as its second argument, and
// ReadDispAtStart on a file with 20 filler bytes ahead of the same bytes. A size below the 4-byte
// type, a size with the top bit set, a cut-off header and a type other than 1 are rejected. A size
// running past the data still yields the text that is there.
TEST(DispRead, MalformedChunksNeverReadPastTheFile) {
  TempDir dir;
  struct Case {
    std::string name;
    std::string bytes;
    bool found;
    std::string text;
  };
  const Case cases[] = {
      {"size below the type", Disp(3, "abc"), false, ""},
      {"negative size", Disp(0xFFFFFFF0u, "abc"), false, ""},
      {"text past the end", Disp(0x7FFFFFF0u, "Cut off"), true, "Cut off"},
      {"header cut off", std::string("DISP\x10\0", 6), false, ""},
      {"no chunk", "nothing to see", false, ""},
      {"a picture is no title", Disp(12, "\x28\x29\x2a\x2b\x2d\x2e\x2f\x30", 8), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bytes alone, and the same bytes found in a file.
    DispRecord parsed;
    Diagnostics diag;
    EXPECT_EQ(ParseDispChunk(c.bytes, 20, parsed, &diag), c.found);
    EXPECT_EQ(parsed.DispText, c.text);
    // Only cases whose bytes begin with the DISP id must leave a diagnostic; the case with no
    // chunk may stay silent.
    if (!c.found && c.bytes.rfind("DISP", 0) == 0) {
      EXPECT_FALSE(diag.empty()) << "a skipped chunk is reported";
    }

    const auto path = dir / "f.wav";
    WriteFileBytes(path, std::string(20, 'x') + c.bytes);
    DispRecord disp;
    // Text from an earlier file must be replaced by the new text, or cleared when nothing is
    // found.
    disp.DispText = "previous file";
    EXPECT_EQ(ReadDispAtStart(SourceFile(path), disp), c.found);
    EXPECT_EQ(disp.DispText, c.text);
  }
  DispRecord disp;
  // A file that does not exist makes the reader return false; no exception escapes.
  EXPECT_FALSE(ReadDispAtStart(SourceFile(dir / "missing.wav"), disp));
}

TEST(DispRead, CorpusFiles) {
  const auto corpus = CorpusDir();
  DispRecord disp;

  // Adobe Audition's display title lies between 8 and 16 KiB before the end.
  EXPECT_FALSE(ReadDispAtStart(SourceFile(corpus / "music-metadata/riff_adobe_audition.wav"), disp));
  // The start reader misses this title, but the end reader finds it.
  ASSERT_TRUE(ReadDispAtEnd(SourceFile(corpus / "music-metadata/riff_adobe_audition.wav"), disp));
  EXPECT_EQ(disp.DispText, "Display Title");
  EXPECT_EQ(disp.DispType, 1);

  // A type without text, as the last 12 bytes of the file.
  ASSERT_TRUE(ReadDispAtEnd(SourceFile(corpus / "chart_chunk/a6ab232/NEW1234.wav"), disp));
  // A size of 4 covers the type alone, so the text comes back empty and nothing past the chunk is
  // taken.
  EXPECT_EQ(disp.DispSize, 4);
  EXPECT_EQ(disp.DispType, 1);
  EXPECT_EQ(disp.DispText, "");
}

}  // namespace
}  // namespace airfoldex
