/*
 * Tests ReadApeTag and ParseApeItems on APEv2 tags. The cases cover which tags at the end of a WAV
 * count, and what text values come out for duration, artist, title, intro and segue. They also
 * cover the fallback to the audio length passed in, and how damaged items or impossible sizes are
 * handled. Tag() and Item() build the tag bytes directly. One test tags real files with mutagen
 * and another reads a shared corpus; both skip when their tool or files are absent.
 */
#include "riff/ape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "riff/bytes.h"
#include "support/test_support.h"

namespace airfoldex {

// Lets gtest print ApeValues in failure messages, in the same member order as the braced
// initialisers below.
void PrintTo(const ApeValues& v, std::ostream* os) {
  *os << "{Duration " << v.Duration << ", Artist " << v.Artist << ", Title " << v.Title << ", Intro "
      << v.Intro << ", Segue " << v.Segue << "}";
}

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct KV {
  std::string key, value;
  uint32_t flags = 0;
};

// Item layout: a little-endian 32-bit value length, 32-bit flags, the key, a NUL, then the value
// with no terminator.
std::string Item(const KV& kv) {
  bytes::Writer w;
  w.le32(static_cast<uint32_t>(kv.value.size()));
  w.le32(kv.flags);
  w.raw(kv.key);
  w.raw("\0"s);
  w.raw(kv.value);
  return w.data();
}

// A tag as APEv2 lays it out: an optional header, the items, the footer. Both records give the
// size of the items and the footer.
std::string Tag(const std::vector<KV>& items, bool header = false) {
  std::string body;
  for (const auto& kv : items) body += Item(kv);
  // Builds one 32-byte record: "APETAGEX", version 2000, a size of items plus 32, the item count,
  // flags and 8 zero bytes (8 + 16 + 8 = 32).
  const auto record = [&](uint32_t flags) {
    bytes::Writer w;
    w.raw("APETAGEX");
    w.le32(2000);
    w.le32(static_cast<uint32_t>(body.size() + 32));
    w.le32(static_cast<uint32_t>(items.size()));
    w.le32(flags);
    w.raw(std::string(8, '\0'));
    return w.data();
  };
  // Bit 31 goes on both records when a header exists; bit 29 marks the header itself. Without a
  // header, only a plain footer is written.
  constexpr uint32_t kHasHeader = 1u << 31, kIsHeader = 1u << 29;
  return (header ? record(kHasHeader | kIsHeader) : "") + body + record(header ? kHasHeader : 0);
}

std::string Wav() { return test::MakePcmWav(test::PatternAudio(4000)); }

// seconds is the audio length. With the default of 205, a tag without times reports "205000" for
// both duration and segue.
std::optional<ApeValues> Read(const std::string& bytes, double seconds = 205, Diagnostics* diag = nullptr) {
  return ReadApeTag(SourceFile(SourceFile::InMemory{}, bytes), seconds, diag);
}

const std::vector<KV> kFive = {
    {"Duration", "185000"}, {"Title", "Song"}, {"Artist", "Ann"}, {"Intro", "8000"}, {"Segue", "180000"}};
// Members in ApeValues order (Duration, Artist, Title, Intro, Segue), which differs from the item
// order in kFive.
const ApeValues kFiveValues{"185000", "Ann", "Song", "8000", "180000"};

// Tags written by another program, mutagen, whose items come in order of size with the longest
// (here the duration) last, between a header and a footer.
TEST(ApeTag, TagsWrittenByMutagen) {
  // Skips the test when python3 or mutagen is unavailable.
  if (test::RunCommand("/usr/bin/python3 -c 'import mutagen' 2>/dev/null") != 0)
    GTEST_SKIP() << "mutagen is not installed";
  test::TempDir dir;
  struct Case {
    const char* name;
    const char* items;  // Python dict
    std::optional<ApeValues> values;
  } cases[] = {
      {"five items",
       "{'Duration': '185000', 'Title': 'Song', 'Artist': 'Ann', 'Intro': '8000', 'Segue': '180000'}",
       kFiveValues},
      {"UTF-8, upper-case keys, no times", "{'TITLE': 'Caf\\u00e9 \\u2603', 'ARTIST': 'Ann', 'INTRO': '-1'}",
       ApeValues{"205000", "Ann", "Caf\xE9 ?", "0", "205000"}},
      {"no intro", "{'Title': 'Song', 'Artist': 'Ann', 'Duration': '185000'}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path wav = dir / "tagged.wav";
    // Rewrites a plain WAV for each case so that no earlier tag remains in the file.
    test::WriteFileBytes(wav, Wav());
    test::WriteFileBytes(dir / "tag.py", "from mutagen.apev2 import APEv2\nt = APEv2()\nfor k, v in " +
                                             std::string(c.items) + ".items(): t[k] = v\nt.save('" +
                                             wav.string() + "')\n");
    ASSERT_EQ(test::RunCommand("/usr/bin/python3 '" + (dir / "tag.py").string() + "'"), 0);
    EXPECT_EQ(ReadApeTag(SourceFile(wav), 205), c.values);
  }
}

TEST(ApeTag, WhichTagsAreRead) {
  std::vector<KV> sixItems = kFive;
  sixItems.push_back({"Album", "X"});
  const std::vector<KV> durationOnly = {{"Duration", "185000"}, {"Intro", "8000"}, {"Segue", "180000"}};
  const std::vector<KV> namesOnly = {{"Title", "Song"}, {"Artist", "Ann"}, {"Intro", "8000"}};
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<ApeValues> values;
  } cases[] = {
      {"at the end, with one more item", Wav() + Tag(sixItems), kFiveValues},
      {"at the end, the segue last", Wav() + Tag(kFive), kFiveValues},
      {"a header before the items", Wav() + Tag(kFive, true), kFiveValues},
      {"a duration without names", Wav() + Tag(durationOnly), ApeValues{"185000", "", "", "8000", "180000"}},
      {"names without times: the audio's length", Wav() + Tag(namesOnly),
       ApeValues{"205000", "Ann", "Song", "8000", "205000"}},
      {"a title alone", Wav() + Tag({{"Title", "Song"}, {"Intro", "8000"}}), std::nullopt},
      {"an empty intro", Wav() + Tag({{"Duration", "185000"}, {"Intro", ""}}), std::nullopt},
      {"no intro", Wav() + Tag({{"Duration", "185000"}}), std::nullopt},
      {"an intro that is no number", Wav() + Tag({{"Duration", "1"}, {"Intro", "8000ms"}}), std::nullopt},
      {"a binary intro", Wav() + Tag({{"Duration", "1"}, {"Intro", "8000", 2}}), std::nullopt},
      // Further back than the end, a tag counts by its duration only.
      {"one byte after a tag with a duration", Wav() + Tag(kFive, true) + "\0"s, kFiveValues},
      {"one byte after a tag without", Wav() + Tag(namesOnly) + "\0"s, std::nullopt},
      {"an ID3v1 tag after it", Wav() + Tag(kFive) + "TAG" + std::string(125, ' '), kFiveValues},
      {"more than 8 KiB back", Wav() + Tag(kFive) + std::string(8200, '\0'), std::nullopt},
      {"none", Wav(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.bytes), c.values);
  }
  // A length of 59.6 s is 59600 ms, not a minute.
  EXPECT_EQ(Read(Wav() + Tag(namesOnly), 59.6)->Duration, "59600");
}

// ParseApeItems keeps every item read before the first one that does not fit. A count that
// disagrees with the items present adds no diagnostic, but damage does.
TEST(ApeTag, DamagedTagsAreReadAsFarAsTheyHold) {
  const std::string good = Item({"Title", "Song"}) + Item({"Artist", "Ann"});
  struct Case {
    const char* name;
    std::string items;
    uint32_t count;
    std::size_t read;
    bool noted;
  } cases[] = {
      {"whole", good, 2, 2, false},
      {"fewer than counted", good, 9, 2, false},
      {"more than counted", good, 1, 1, false},
      {"a size past the end", good + Item({"Intro", "8000"}).substr(0, 16), 3, 2, true},
      {"a size of 4 GiB", good + "\xff\xff\xff\xff"s + std::string(4, '\0') + "Key\0"s, 3, 2, true},
      {"a key without its NUL", good + std::string(8, '\0') + "Key", 3, 2, true},
      {"a key of control bytes", good + std::string(8, '\0') + "\x01\x02\0"s, 3, 2, true},
      {"a header cut off", good + std::string(5, '\0'), 3, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Diagnostics diag;
    const auto items = ParseApeItems(c.items, c.count, &diag);
    ASSERT_EQ(items.size(), c.read);
    EXPECT_EQ(items[0].key, "Title");
    EXPECT_EQ(items[0].value, "Song");
    EXPECT_EQ(!diag.empty(), c.noted);
  }

  // Sizes in the header or footer that the file cannot hold are no tag.
  std::string tooLarge = Wav() + Tag(kFive);
  // The footer's size field lies 20 bytes before the end (footer start + 12). 0x7FFFFFFF is more
  // than the file holds, and 16 below is smaller than the 32-byte footer.
  tooLarge.replace(tooLarge.size() - 20, 4, "\xff\xff\xff\x7f");
  EXPECT_EQ(Read(tooLarge), std::nullopt);
  std::string tooSmall = Wav() + Tag(kFive);
  tooSmall.replace(tooSmall.size() - 20, 4, "\x10\0\0\0"s);
  EXPECT_EQ(Read(tooSmall), std::nullopt);
  // A bare preamble and an empty file both give no tag.
  EXPECT_EQ(Read("APETAGEX"), std::nullopt);
  EXPECT_EQ(Read(""), std::nullopt);
}

// Every file of the shared corpus (APE tags on MP3s among them) is read without a crash.
TEST(ApeTag, WholeCorpusStaysInBounds) {
  // The title-length check confirms that values come only from bytes inside the file. At least 101
  // files must be read for the test to count.
  const auto root = test::SharedCorpus();
  if (!root)
    GTEST_SKIP() << "no shared corpus: set AIRFOLDEX_CORPUS or place the corpus beside the repository";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(*root)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    Diagnostics diag;
    const auto values = ReadApeTag(SourceFile(entry.path()), 1, &diag);
    if (values) {
      EXPECT_LE(values->Title.size(), entry.file_size());
    }
  }
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace airfoldex
