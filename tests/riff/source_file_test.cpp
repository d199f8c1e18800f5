#include "riff/source_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "model/cart_record.h"
#include "riff/bytes.h"
#include "riff/cart.h"
#include "riff/disp.h"
#include "riff/list_info.h"
#include "riff/scot.h"
#include "riff/wav.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFileBytes;

// The reader keeps the first and the last bytes of a file and grows them as the readers look
// further; whatever it keeps, every read must give exactly the file's bytes.
TEST(SourceFile, ReadsGiveTheFileBytesWhereverTheyFall) {
  TempDir dir;
  for (const std::size_t size : {0ul, 1ul, 100ul, 16399ul, 16400ul, 16401ul, 49151ul, 81920ul, 200000ul,
                                 212992ul, 212993ul, 1ul << 20}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    const auto path = dir / ("f" + std::to_string(size));
    WriteFileBytes(path, bytes);
    const SourceFile file(path);
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.size(), size);
    // Reads in the order the chunk readers make them: the head, the tail windows searched back
    // from the end, then reads reaching further in, across the windows and past the end.
    const struct {
      int64_t from;  // from the start; negative: from the end
      uint64_t n;
    } reads[] = {{0, 12},      {0, 8203},   {-8193, 8203}, {-16385, 8203}, {-16385, 8192}, {16380, 20},
                 {-50000, 64}, {-20000, 4}, {81910, 20},   {100000, 50},   {-1, 10},       {0, 300000}};
    // The views of the kept bytes stay good while later reads load the other window.
    struct Seen {
      std::string_view view;
      std::string want;
    };
    std::vector<Seen> seen;
    std::list<std::string> keeps;
    for (const auto& r : reads) {
      const int64_t from = r.from >= 0 ? r.from : static_cast<int64_t>(size) + r.from;
      if (from < 0) continue;
      const auto offset = static_cast<uint64_t>(from);
      const std::string want = offset < size ? bytes.substr(offset, r.n) : std::string();
      EXPECT_EQ(file.Read(offset, r.n), want) << "at " << offset << " for " << r.n;
      std::string zeroFilled = want;
      zeroFilled.resize(r.n, '\0');
      EXPECT_EQ(file.ReadZeroFilled(offset, r.n), zeroFilled) << "at " << offset << " for " << r.n;
      seen.push_back({file.View(offset, r.n, keeps.emplace_back()), want});
    }
    for (const auto& s : seen) EXPECT_TRUE(s.view == s.want) << s.want.size();
    // What memory holds now, asked without a read: a small file whole, a large one's two ends only.
    const bool whole = size <= 212992;
    const auto all = file.Held(0, size);
    EXPECT_EQ(all.has_value(), whole && size > 0);
    if (all) {
      EXPECT_TRUE(*all == bytes);
    }
    if (size >= 100) {
      EXPECT_TRUE(file.Held(size - 100, 100) == std::string_view(bytes).substr(size - 100));
      EXPECT_FALSE(file.Held(size - 100, 101));  // past the end
    }
    if (!whole) {
      EXPECT_FALSE(file.Held(80 * 1024, 1));  // the first byte after the head
    }
  }
  {
    // Before any reader looked, nothing is held.
    const auto path = dir / "f100";
    const SourceFile file(path);
    EXPECT_FALSE(file.Held(0, 10));
  }
  // What is not a readable regular file is not open, and reads give nothing.
  for (const auto& path : {dir / "missing", dir.path()}) {
    const SourceFile file(path);
    EXPECT_FALSE(file.open());
    EXPECT_EQ(file.Read(0, 10), "");
  }
}

// A file opened ahead of the job is used only while its name still leads to it as it was opened.
TEST(SourceFile, UnchangedWhileTheNameLeadsToTheFileAsItWasOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "the file's identity is compared where the system gives it";
#else
  TempDir dir;
  const auto path = dir / "a.wav";
  struct Case {
    const char* what;
    std::function<void()> change;
    bool unchanged;
  };
  const Case cases[] = {
      {"left alone", [] {}, true},
      {"read", [&] { (void)test::ReadFileBytes(path); }, true},
      {"rewritten, another size", [&] { WriteFileBytes(path, "0123456789ab"); }, false},
      {"replaced under its name",
       [&] {
         WriteFileBytes(dir / "b", "0123456789");
         fs::last_write_time(dir / "b", fs::last_write_time(path));
         fs::rename(dir / "b", path);
       },
       false},
      {"touched", [&] { fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(5)); },
       false},
      {"removed", [&] { fs::remove(path); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path, "0123456789");
    const SourceFile file(path);
    ASSERT_TRUE(file.Unchanged());
    c.change();
    EXPECT_EQ(file.Unchanged(), c.unchanged);
  }
#endif
}

// A chunk whose size runs far past the end ends the chunk list, but the readers that search the
// start and the end of the file still find their chunks there, in the one view of the file.
TEST(SourceFile, ReadersFindTheirChunksWhenTheChunkListIsDamaged) {
  CartRecord cart;
  SetFixedText(cart.ChunkId, "cart");
  SetFixedText(cart.Version, "0101");
  SetFixedTextNulPadded(cart.Title, "Cart Title");
  SetFixedText(cart.PostTimers[0].Id, "INT ");  // a chunk without timers does not count as found
  cart.PostTimers[0].Value = 100;
  ScotRecord scot = BlankScotRecord();
  SetFixedText(scot.Title, "Scot Title");
  bytes::Writer broken;
  broken.raw("bext");
  broken.le32(0x7FFFFF00);  // far more than the file holds
  broken.raw(std::string(8, 'b'));
  const std::string before = broken.data() + RenderCartChunk(cart) + RenderScot(scot, false) +
                             test::MakeListInfo({{"INAM", "Start Title"}});
  const std::string after =
      test::MakeListInfo({{"INAM", "End Title"}}) + "DISP" + std::string("\x0a\0\0\0\x01\0\0\0Disp\0\0", 14);
  const SourceFile file(SourceFile::InMemory{},
                        test::MakeWavWithChunks(2, 44100, 16, before, test::PatternAudio(20000), after));

  bool wellFormed = true;
  WalkChunks(file, &wellFormed);
  EXPECT_FALSE(wellFormed);
  WaveFormat format;
  WavLayout layout;
  ASSERT_TRUE(IdentifyWav(file, format, layout));
  EXPECT_EQ(format.SamplesPerSec, 44100u);
  EXPECT_EQ(layout.AudioBytes, 20000u);
  CartRecord record;
  ASSERT_TRUE(FindCartAtStart(file, record));
  EXPECT_EQ(CleanText(record.Title), "Cart Title");
  ScotRecord foundScot = BlankScotRecord();
  ASSERT_TRUE(FindScot(file, foundScot));
  EXPECT_EQ(CleanText(foundScot.Title), "Scot Title");
  EXPECT_EQ(CleanText(ReadListInfoAtStart(file).values.Get("INAM")), "Start Title");
  EXPECT_EQ(CleanText(ReadListInfoAtEnd(file).values.Get("INAM")), "End Title");
  DispRecord disp;
  ASSERT_TRUE(ReadDispAtEnd(file, disp));
  EXPECT_EQ(disp.DispText, "Disp");
}

}  // namespace
}  // namespace airfoldex
