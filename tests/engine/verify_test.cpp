// Reading written destinations back with the target's own reader: every pair that round-trips is
// found as meant, and a changed field or sample in a written file is caught and named.

#include "engine/verify.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "model/ascii_text.h"
#include "riff/bytes.h"
#include "riff/cart.h"
#include "support/job_bench.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

const fs::path kPairSources = fs::path(AIRFOLDEX_TEST_FIXTURES) / "pairs" / "source";

// A job whose every written destination is read back as soon as the file is finished; `before`
// may change the written files first.
struct VerifyBench : test::JobBench {
  using Tamper = std::function<void(const fs::path& written)>;
  std::map<std::string, std::vector<std::string>> found;  // by source name
  int verified = 0;

  VerifyBench(std::string_view from, std::string_view to, Tamper before = {}) : JobBench(from, to) {
    settings.ErrorStopsOff = true;
    settings.EncoDatabasePath = (fs::path(AIRFOLDEX_TEST_FIXTURES) / "enco" / "cuts.dbf").string();
    settings.CsvFieldRules.fill(1);
    ui.onFileFinished = [this, before](const FileReport& report) {
      if (report.result != FileReport::Result::Passed) return;
      const fs::path written = dst() / test::TextPath(report.destination);
      if (before) before(written);
      JobContext ctx{settings, session, ui, store, clock};
      found[report.name] = VerifyDestination(ctx, written);
      ++verified;
    };
  }

  void CopySources(std::initializer_list<std::string_view> names = {}) {
    for (const auto& entry : fs::directory_iterator(kPairSources)) {
      const std::string name = test::PathText(entry.path().filename());
      bool wanted = names.size() == 0;
      for (const auto n : names) wanted = wanted || n == name;
      if (wanted) fs::copy_file(entry.path(), src() / entry.path().filename());
    }
  }
};

// What the writers get wrong today, read back as it should be: each entry is a fault for the
// writer's owner, and fails this test once it no longer shows (so the list cannot go stale).
struct KnownFault {
  FormatCode to;
  FormatCode from;  // code::kNone: from any source
  std::string_view starts;
  std::string_view ends;
  const char* why;
};
constexpr KnownFault kKnownFaults[] = {
    {code::kMediaTouch, code::kMyriad, "segue: written", "read back \"0\"",
     "an intro dropped as past the audio leaves a cart chunk its reader takes for one without timers"},
    {code::kMediaTouch, code::kMyriad, "ending: written", "",
     "an intro dropped as past the audio leaves a cart chunk its reader takes for one without timers"},
    {code::kMediaTouch, code::kMaestro, "segue: written", "read back \"0\"",
     "an intro dropped as past the audio leaves a cart chunk its reader takes for one without timers"},
};

TEST(Verify, EveryPairThatRoundTripsReadsBackAsWritten) {
  std::ostringstream failures;
  std::vector<int> faultSeen(std::size(kKnownFaults));
  int pairs = 0;
  for (const auto& from : Entries(FormatList::From)) {
    for (const auto& to : Entries(FormatList::To)) {
      if (!CanVerify(to.code)) continue;
      VerifyBench bench(from.text, to.text);
      bench.CopySources();
      bench.job.RunJob();
      ++pairs;
      if (bench.verified == 0) failures << from.text << " -> " << to.text << ": no file was written\n";
      for (const auto& [name, lines] : bench.found) {
        for (const auto& line : lines) {
          bool known = false;
          for (std::size_t i = 0; i < std::size(kKnownFaults); ++i) {
            const KnownFault& k = kKnownFaults[i];
            if (k.to == to.code && (k.from == code::kNone || k.from == from.code) &&
                line.starts_with(k.starts) && line.ends_with(k.ends)) {
              known = true;
              ++faultSeen[i];
            }
          }
          if (!known) failures << from.text << " -> " << to.text << ": " << name << ": " << line << "\n";
        }
      }
    }
  }
  EXPECT_GT(pairs, 300);
  EXPECT_EQ(failures.str(), "");
  for (std::size_t i = 0; i < std::size(kKnownFaults); ++i) {
    EXPECT_GT(faultSeen[i], 0) << "no longer seen, remove it from the list: " << kKnownFaults[i].why;
  }
}

// A cart item with real dates, a title with a colon and a slash, and audio that is not a whole
// number of seconds reads back as written into every target: the fields a target keeps for the
// system that imports it but its reader here does not take (a scot chunk's dates), the length a
// scot chunk keeps in whole seconds, the characters a packed name cannot hold (a warning says
// so), are not mismatches.
TEST(Verify, DatesOddLengthsAndNameCharactersReadBackEverywhere) {
  CartRecord r;
  SetFixedText(r.ChunkId, "cart");
  SetFixedText(r.Version, "0101");
  SetFixedTextNulPadded(r.Title, "5: Sound Opinions, 11/8/2013");
  SetFixedTextNulPadded(r.Artist, "WBEZ");
  SetFixedTextNulPadded(r.CutID, "SO0415");
  SetFixedTextNulPadded(r.StartDate, "2011/04/14");
  SetFixedTextNulPadded(r.EndDate, "2031/04/14");
  SetFixedTextNulPadded(r.UserDef, ":01/0:04/F");
  const char* ids[] = {"INT ", "AUDs", "AUDe", "SEGs", "SEGe"};
  const int32_t frames[] = {8000, 0, 47920, 32000, 47920};  // 5.99 s at 8 kHz
  for (int i = 0; i < 5; ++i) {
    SetFixedText(r.PostTimers[i].Id, ids[i]);
    r.PostTimers[i].Value = frames[i];
  }
  const std::string wav =
      test::MakeWavWithChunks(1, 8000, 16, RenderCartChunk(r), test::PatternAudio(47920 * 2), "");
  std::ostringstream failures;
  for (const auto& to : Entries(FormatList::To)) {
    if (!CanVerify(to.code)) continue;
    test::JobBench bench("CART", to.text);
    bench.settings.ErrorStopsOff = true;
    bench.settings.Verify = true;
    std::vector<FileReport> reports;
    bench.ui.onFileFinished = [&](const FileReport& report) { reports.push_back(report); };
    bench.Run("SO0415.wav", wav);
    for (const auto& report : reports) {
      if (report.result != FileReport::Result::Passed || !report.verified)
        failures << to.text << ": " << report.reason << "\n";
      if (to.code == code::kArrakis) {
        EXPECT_NE(
            JoinTexts(report.warnings, "; ")
                .find(
                    "title: \"5: Sound Opinions, 11/8/2013\" is carried as \"5 Sound Opinions, 11_8_2013\""),
            std::string::npos)
            << JoinTexts(report.warnings, "; ");
      }
    }
  }
  EXPECT_EQ(failures.str(), "");
}

// Replaces the last place where `was` stands in a file by `now` (of the same length).
void ReplaceLast(const fs::path& file, std::string_view was, std::string_view now) {
  ASSERT_EQ(was.size(), now.size());
  std::string bytes = ReadFileBytes(file);
  const std::size_t at = bytes.rfind(was);
  ASSERT_NE(at, std::string::npos) << was << " in " << file;
  bytes.replace(at, now.size(), now);
  WriteFileBytes(file, bytes);
}

fs::path Beside(const fs::path& written, std::string_view extension) {
  fs::path p = written;
  p.replace_extension(extension);
  return p;
}

TEST(Verify, ChangedFieldInAWrittenFileIsNamed) {
  // The title sits in the chunk (or sidecar) that the target's reader takes it from, last in the file.
  struct Case {
    std::string_view to;
    std::function<void(const fs::path&)> tamper;
    std::string_view expected;
  };
  const Case cases[] = {
      {"CART Chunk", [](const fs::path& f) { ReplaceLast(f, "Sessions", "Passions"); },
       "title: written \"Caf\xC3\xA9 Sessions\", read back \"Caf\xC3\xA9 Passions\""},
      {"CART Chunk", [](const fs::path& f) { ReplaceLast(f, "MUS1234", "MUS9999"); },
       "cut: written \"MUS1234\", read back \"MUS9999\""},
      {"CART Chunk", [](const fs::path& f) { ReplaceLast(f, "12/31/2030", "12/31/2031"); },
       "end date: written \"12/31/2030\", read back \"12/31/2031\""},
      {"WideOrbit/Scott", [](const fs::path& f) { ReplaceLast(f, "The Night Crew", "The Night Crow"); },
       "artist: written \"The Night Crew\", read back \"The Night Crow\""},
      {"RCS NextGen/Zetta", [](const fs::path& f) { ReplaceLast(Beside(f, ".xml"), "Sessions", "Passions"); },
       "title: written \"Caf\xC3\xA9 Sessions\", read back \"Caf\xC3\xA9 Passions\""},
      {"AudioVault", [](const fs::path& f) { ReplaceLast(f, "Sessions", "Passions"); },
       "title: written \"Caf\xC3\xA9 Sessions\", read back \"Caf\xC3\xA9 Passions\""},
      {"Rivendell", [](const fs::path& f) { ReplaceLast(f, "The Night Crew", "The Night Crow"); },
       "artist: written \"The Night Crew\", read back \"The Night Crow\""},
      {"Rivendell", [](const fs::path& f) { ReplaceLast(f, "<talkEndPoint>1000<", "<talkEndPoint>1500<"); },
       "intro: written \"1\", read back \"1.5\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    VerifyBench bench("CART", c.to, c.tamper);
    bench.CopySources({"a-cart-rich.wav"});
    bench.job.RunJob();
    ASSERT_EQ(bench.verified, 1);
    EXPECT_EQ(bench.found["a-cart-rich.wav"], std::vector<std::string>{std::string(c.expected)});
  }
}

TEST(Verify, ChangedAudioInAWrittenFileIsCaught) {
  const auto dataAt = [](const std::string& bytes) { return bytes.find("data"); };
  struct Case {
    std::string_view what;
    std::function<void(std::string&)> change;
    std::string expected;
  };
  const Case cases[] = {
      {"a sample", [&](std::string& b) { b[dataAt(b) + 8 + 1000] ^= 0x01; },
       "audio: the destination's samples differ from the source's"},
      {"a shorter data chunk",
       [&](std::string& b) {
         const std::size_t at = dataAt(b) + 4;
         const uint32_t size = bytes::le32(b.data() + at) - 2;
         for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(size >> (8 * i));
       },
       "audio: 48000 bytes in the source, 47998 in the destination"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VerifyBench bench("CART", "CART Chunk", [&](const fs::path& f) {
      std::string b = ReadFileBytes(f);
      c.change(b);
      WriteFileBytes(f, b);
    });
    bench.CopySources({"a-cart-rich.wav"});
    bench.job.RunJob();
    ASSERT_EQ(bench.verified, 1);
    EXPECT_EQ(bench.found["a-cart-rich.wav"], std::vector<std::string>{c.expected});
  }
}

TEST(Verify, DestinationThatCannotBeReadIsOneEntry) {
  VerifyBench bench("CART", "CART Chunk", [](const fs::path& f) { WriteFileBytes(f, "not a wave file"); });
  bench.CopySources({"a-cart-rich.wav"});
  bench.job.RunJob();
  ASSERT_EQ(bench.found["a-cart-rich.wav"].size(), 1u);
  EXPECT_TRUE(bench.found["a-cart-rich.wav"][0].starts_with("the destination cannot be read back: "))
      << bench.found["a-cart-rich.wav"][0];
}

TEST(Verify, OnlyTargetsThatWriteAudioOfTheirOwnSourceFormCanBeReadBack) {
  for (const auto& to : Entries(FormatList::To)) {
    const bool expected = to.code != code::kMaestro && to.code != code::kReportOnly;
    EXPECT_EQ(CanVerify(to.code), expected) << to.text;
  }
}

TEST(Verify, FieldsTheTargetDropsAreNamed) {
  // The rich cart record into targets that keep less of it.
  struct Case {
    std::string_view to;
    std::vector<std::string_view> expected;
  };
  const Case cases[] = {
      {"CART Chunk", {}},
      {"WAV/PCM",
       {"cut", "title", "artist", "intro", "segue", "length", "ending", "start date", "end date", "category",
        "user def"}},
      // The scot chunk holds the dates for the system that imports it.
      {"WideOrbit/Scott", {"cut", "category", "user def"}},
      {"Generate Report Only", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    test::JobBench bench("CART", c.to);
    std::vector<std::string_view> notCarried;
    bench.ui.onFileFinished = [&](const FileReport&) {
      JobContext ctx{bench.settings, bench.session, bench.ui, bench.store, bench.clock};
      notCarried = FieldsNotCarried(ctx);
    };
    fs::copy_file(kPairSources / "a-cart-rich.wav", bench.src() / "a-cart-rich.wav");
    bench.job.RunJob();
    EXPECT_EQ(notCarried, c.expected);
  }
}

// With the read-back on, a job reports each file it found as written, and fails one whose audio
// does not match its source's (here the source changed under the copy, as a failing disk or
// cable would show it): the file names what differs, its written files are gone, and the source
// is copied into FAILED like any failed file's.
TEST(Verify, AJobFailsAFileThatDoesNotReadBackAsWrittenAndRemovesIt) {
  test::JobBench bench("CART", "RCS NextGen/Zetta");
  bench.settings.ErrorStopsOff = true;
  bench.settings.Verify = true;
  fs::copy_file(kPairSources / "a-cart-rich.wav", bench.src() / "a.wav");
  fs::copy_file(kPairSources / "a-cart-rich.wav", bench.src() / "b.wav");
  bool flipped = false;
  bench.ui.onYield = [&](int) {
    // The last of a.wav's audio is copied: a sample of its source changes before the read-back.
    if (flipped || bench.ui.filePercent != 100) return;
    std::string bytes = ReadFileBytes(bench.src() / "a.wav");
    const std::size_t sample = bytes.find("data") + 8 + 100;
    bytes[sample] = static_cast<char>(bytes[sample] ^ 0x55);
    WriteFileBytes(bench.src() / "a.wav", bytes);
    flipped = true;
  };
  std::vector<FileReport> reports;
  bench.ui.onFileFinished = [&](const FileReport& r) { reports.push_back(r); };
  const JobOutcome outcome = bench.job.RunJob();
  ASSERT_TRUE(flipped);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].result, FileReport::Result::Failed);
  EXPECT_NE(reports[0].reason.find("audio: the destination's samples differ from the source's"),
            std::string::npos)
      << reports[0].reason;
  EXPECT_FALSE(fs::exists(bench.dst() / "a.wav"));
  EXPECT_FALSE(fs::exists(bench.dst() / "a.xml"));
  EXPECT_TRUE(reports[0].record.files.empty());  // nothing is left of what was written
  EXPECT_TRUE(fs::exists(bench.src() / "FAILED" / "a.wav"));
  EXPECT_EQ(reports[1].result, FileReport::Result::Passed);
  EXPECT_TRUE(reports[1].verified);
  EXPECT_EQ(outcome.Verified, 1);
  EXPECT_NE(outcome.Details.find("1 read back and found as written"), std::string::npos) << outcome.Details;
  EXPECT_NE(bench.LogText().find("FAILED,a.wav,a.wav,"), std::string::npos) << bench.LogText();
}

}  // namespace
}  // namespace airfoldex
