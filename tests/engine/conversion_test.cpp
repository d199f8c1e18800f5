// Whole conversions through the job driver: the source chain fills the record, the destination
// gets the target's chunks, and our own readers and other programs read the result back.

#include <gtest/gtest.h>

#include "riff/bytes.h"
#include "riff/cart.h"
#include "riff/disp.h"
#include "riff/list_info.h"
#include "sidecars/csv_metadata.h"
#include "support/job_bench.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::FakeUi;
using test::FixedClock;
using test::MemorySettings;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

constexpr WaveFormat kCd{1, 2, 44100, 176400, 4, 16};

std::string ListInfo(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  return test::MakeListInfo(entries);
}

CartRecord SampleCart() {
  CartRecord r;
  SetFixedText(r.ChunkId, "cart");
  SetFixedText(r.Version, "0101");
  SetFixedTextNulPadded(r.Title, "Morning Drive Open");
  SetFixedTextNulPadded(r.Artist, "WKRP Imaging");
  SetFixedTextNulPadded(r.CutID, "ID0042");
  SetFixedTextNulPadded(r.UserDef, ":05/0:10/");
  SetFixedTextNulPadded(r.StartDate, "01/01/2020");
  const char* ids[] = {"INT ", "AUDs", "AUDe", "SEGs", "SEGe"};
  const int32_t seconds[] = {5, 0, 12, 10, 12};
  for (int i = 0; i < 5; ++i) {
    SetFixedText(r.PostTimers[i].Id, ids[i]);
    r.PostTimers[i].Value = seconds[i] * 44100;
  }
  return r;
}

// RIFF WAVE (44.1 kHz 16-bit stereo): fmt, the chunks before the audio, data, the chunks after it.
std::string BuildWav(std::string_view before, std::string_view audio, std::string_view after) {
  return test::MakeWavWithChunks(kCd.Channels, kCd.SamplesPerSec, kCd.BitsPerSample, before, audio, after);
}

struct Conversion : test::JobBench {
  using JobBench::JobBench;
  std::string Log() const { return LogText(); }
};

const std::string kAudio = test::PatternAudio(12 * 176400);

TEST(Conversion, CartSourceToCartTargetKeepsTheRecordAndTheAudio) {
  Conversion c("CART", "CART Chunk");
  const auto outcome = c.Run("open.wav", BuildWav(RenderCartChunk(SampleCart()), kAudio, ""));
  ASSERT_EQ(outcome.Passed, 1) << (c.ui.messages.empty() ? "" : c.ui.messages[0].text);

  CartRecord back;
  ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("open.wav")), back));
  EXPECT_EQ(CleanText(back.Title), "Morning Drive Open");
  EXPECT_EQ(CleanText(back.CutID), "ID0042");
  EXPECT_EQ(back.PostTimers[3].Value, 10 * 44100);
  EXPECT_EQ(CleanText(back.ProducerAppID), "");  // writers clear the producer
  WaveFormat format;
  WavLayout layout;
  ASSERT_TRUE(IdentifyWav(SourceFile(c.Out("open.wav")), format, layout));
  EXPECT_EQ(ReadFileBytes(c.Out("open.wav")).substr(layout.DataOffset + 8, kAudio.size()), kAudio);
  EXPECT_NE(c.Log().find(
                "SUCCESS,open.wav,open.wav,ID0042,Morning Drive Open,WKRP Imaging,:05/0:10/,:05,0:10,0:12,"),
            std::string::npos)
      << c.Log();
}

TEST(Conversion, PlainWavWithListInfoBecomesACartRecord) {
  Conversion c("WAV/PCM", "CART Chunk");
  const std::string list = ListInfo({{"IART", "Jingle Co"}, {"TTTL", "Top of Hour"}, {"ISRF", "3000"}});
  c.Run("toh.wav", BuildWav("", kAudio, list));
  CartRecord back;
  ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("toh.wav")), back));
  EXPECT_EQ(CleanText(back.Title), "Top of Hour");
  EXPECT_EQ(CleanText(back.Artist), "Jingle Co");
  EXPECT_EQ(CleanText(back.CutID), "TOH");  // from the file name
  EXPECT_EQ(back.PostTimers[0].Value, 3 * 44100);
}

TEST(Conversion, ListTargetsCarryListInfoAndDispThatOtherProgramsRead) {
  for (const char* to : {"PlayItLive", "BSI/Simian", "LIST Chunk"}) {
    Conversion c("CART", to);
    c.Run("open.wav", BuildWav(RenderCartChunk(SampleCart()), kAudio, ""));
    const SourceFile written(c.Out("open.wav"));
    const ListInfoRead list = ReadListInfoAtEnd(written);
    ASSERT_TRUE(list.found) << to;
    EXPECT_EQ(CleanText(list.values.Get("INAM")), "Morning Drive Open") << to;
    DispRecord disp;
    EXPECT_TRUE(ReadDispAtEnd(written, disp)) << to;
    EXPECT_EQ(disp.DispText, "Morning Drive Open") << to;
    if (test::HaveProgram("ffprobe")) {
      std::string probe;
      test::RunCommand("ffprobe -v error -show_entries format_tags=title,artist -of default=nw=1 '" +
                           c.Out("open.wav").string() + "'",
                       &probe);
      EXPECT_NE(probe.find("TAG:title=Morning Drive Open"), std::string::npos) << to << probe;
      EXPECT_NE(probe.find("TAG:artist=WKRP Imaging"), std::string::npos) << to << probe;
    }
  }
}

TEST(Conversion, TargetAdjustmentsOfTheRecord) {
  {
    Conversion c("CART", "StationPlaylist");  // an open ending becomes cold
    c.Run("a.wav", BuildWav(RenderCartChunk(SampleCart()), kAudio, ""));
    CartRecord back;
    ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("a.wav")), back));
    EXPECT_EQ(CleanText(back.UserDef), ":05/0:10/C");
  }
  {
    Conversion c("CART", "MediaTouch");  // only the intro and the segue timers stay
    c.Run("a.wav", BuildWav(RenderCartChunk(SampleCart()), kAudio, ""));
    const std::string bytes = ReadFileBytes(c.Out("a.wav"));
    const auto at = bytes.find("cart");
    ASSERT_NE(at, std::string::npos);
    const CartRecord back = ParseCartChunk(std::string_view(bytes).substr(at));
    EXPECT_EQ(std::string(back.PostTimers[0].Id.view()), "INT ");
    EXPECT_EQ(std::string(back.PostTimers[2].Id.view()), "    ");
    EXPECT_EQ(back.PostTimers[2].Value, 0);
    EXPECT_EQ(std::string(back.PostTimers[3].Id.view()), "SEG ");
    EXPECT_EQ(back.PostTimers[3].Value, 10 * 44100);
  }
}

TEST(Conversion, ReportOnlyLogsTheRecordItWouldWrite) {
  Conversion c("CART", "Generate Report Only");
  c.Run("open.wav", BuildWav(RenderCartChunk(SampleCart()), kAudio, ""));
  EXPECT_TRUE(fs::is_empty(c.dir / "dst"));
  EXPECT_NE(
      c.Log().find(
          "SUCCESS,open.wav,open.wav,ID0042,Morning Drive Open,WKRP Imaging,:05/0:10/,:05,0:10,0:12,F,"),
      std::string::npos)
      << c.Log();
}

TEST(Conversion, RecordsRebuiltFromListInfoKeepWhatTheCartChunkSaid) {
  // LIST/INFO with nothing but a comment must not wipe the cart chunk's texts.
  const std::string wav = BuildWav(RenderCartChunk(SampleCart()), kAudio, ListInfo({{"ICMT", "a comment"}}));
  for (auto [from, to] : {std::pair{"CART", "BSI/Simian"}, std::pair{"WAV/PCM", "CART Chunk"},
                          std::pair{"BSI/Simian", "LIST Chunk"}}) {
    Conversion c(from, to);
    c.Run("keep.wav", wav);
    CartRecord back;
    ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("keep.wav")), back)) << from << " -> " << to;
    EXPECT_EQ(CleanText(back.Artist), "WKRP Imaging") << from << " -> " << to;
    EXPECT_EQ(CleanText(back.CutID), "ID0042") << from << " -> " << to;
    if (std::string_view(from) != "BSI/Simian") {  // the BSI/Simian rules take the comment as title
      EXPECT_EQ(CleanText(back.Title), "Morning Drive Open") << from << " -> " << to;
    }
  }

  // The list holds no intro, segue or air dates: the rebuilt record keeps the cart chunk's, in its
  // cart chunk (as libsndfile reads it) and in the list the target writes.
  CartRecord dated = SampleCart();
  SetFixedTextNulPadded(dated.EndDate, "12/31/2030");
  const std::string datedWav = BuildWav(RenderCartChunk(dated), kAudio, ListInfo({{"IART", "List Artist"}}));
  for (const char* to : {"BSI/Simian", "LIST Chunk"}) {
    SCOPED_TRACE(to);
    Conversion c("CART", to);
    ASSERT_EQ(c.Run("dated.wav", datedWav).Passed, 1) << c.Log();
    CartRecord back;
    ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("dated.wav")), back));
    EXPECT_EQ(CleanText(back.Artist), "List Artist");
    EXPECT_EQ(GetTimerSeconds(back, kCd, "INT "), 5);
    EXPECT_EQ(GetTimerSeconds(back, kCd, "SEGs"), 10);
    EXPECT_EQ(CleanText(back.UserDef).substr(0, 3), ":05");
    if (const auto sndfile = test::SndfileCart(c.Out("dated.wav")); sndfile && !sndfile->empty()) {
      EXPECT_NE(sndfile->find("start_date=01/01/2020"), std::string::npos) << *sndfile;
      EXPECT_NE(sndfile->find("end_date=12/31/2030"), std::string::npos) << *sndfile;
    }
    const ListInfoRead list = ReadListInfoAtEnd(SourceFile(c.Out("dated.wav")));
    ASSERT_TRUE(list.found);
    if (std::string_view(to) == "BSI/Simian") {
      EXPECT_EQ(CleanText(list.values.Get("ISRF")), "5000");
      EXPECT_EQ(CleanText(list.values.Get("IMED")), "2000");
    }
  }
}

TEST(Conversion, StandardInfoTitlesReachCartTargets) {
  // Most programs keep the title in INAM and have no TTTL entry.
  Conversion c("CART", "PlayItLive");
  c.Run("std.wav", BuildWav("", kAudio, ListInfo({{"INAM", "Standard Title"}, {"IART", "Standard Artist"}})));
  CartRecord back;
  ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("std.wav")), back));
  EXPECT_EQ(CleanText(back.Title), "Standard Title");
  EXPECT_EQ(CleanText(back.Artist), "Standard Artist");
}

TEST(Conversion, NoFileInheritsTheValuesOfTheFileBeforeIt) {
  Conversion c("PlayoutONE/Pro", "CART Chunk");
  // The first file carries LIST/INFO with a PlayoutONE comment (which also sets log values) and a
  // DISP title; the second carries nothing.
  const std::string comment = "playoutone,1999,a,b,q,15000,12000,d,8000,e,215000";
  bytes::Writer disp;
  const auto d = disp.BeginChunk("DISP");
  disp.le32(1);
  disp.raw(std::string_view("Shown Title\0", 12));
  disp.EndChunk(d);
  test::WriteFileBytes(
      c.dir / "src" / "1-first.wav",
      BuildWav(ListInfo({{"IART", "First Artist"}, {"ICMT", comment}}) + disp.data(), kAudio, ""));
  test::WriteFileBytes(c.dir / "src" / "2-second.wav", BuildWav("", kAudio, ""));
  ASSERT_EQ(c.job.RunJob().Passed, 2);

  CartRecord second;
  ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("2-second.wav")), second));
  EXPECT_EQ(CleanText(second.Artist), "");
  EXPECT_EQ(CleanText(second.Title), "");
  const std::string log = c.Log();
  const auto line = log.substr(log.find("SUCCESS,2-second.wav"));
  EXPECT_EQ(line.substr(0, line.find("\r\n"))
                .rfind("SUCCESS,2-second.wav,2-second.wav,2-second,,,:00/0:12/C,:00,0:00,0:00,C,", 0),
            0u)
      << log;
  EXPECT_NE(log.find("SUCCESS,1-first.wav,1-first.wav,1-first,,First Artist,:00/0:12/C,:12,0:08,3:35,C,"),
            std::string::npos)
      << log;
}

TEST(Conversion, AListAtTheEndWithoutTitleTakesTheDispText) {
  // The DISP chunk after the list names the item; a TTTL entry, when there is one, stays.
  const std::pair<const char*, std::string> cases[] = {
      {"Display", ListInfo({{"IART", "Artist"}})},
      {"Kept", ListInfo({{"IART", "Artist"}, {"TTTL", "Kept"}})},
  };
  for (const auto& [title, list] : cases) {
    SCOPED_TRACE(title);
    Conversion c("CART", "CART Chunk");
    bytes::Writer disp;
    const auto d = disp.BeginChunk("DISP");
    disp.le32(1);
    disp.raw(std::string_view("Display\0", 8));
    disp.EndChunk(d);
    ASSERT_EQ(c.Run("end.wav", BuildWav("", kAudio, list + disp.data())).Passed, 1);
    CartRecord back;
    ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("end.wav")), back));
    EXPECT_EQ(CleanText(back.Title), title);
  }
}

TEST(Conversion, MaestroHeadersFillTheRecordOfAReport) {
  Conversion c("Maestro", "Generate Report Only");
  // Stereo (bit 15), 16 bits (bits 14-13 = 10), 44100 Hz (bits 4-3 = 01).
  ASSERT_EQ(c.Run("show.DAF", test::MakeDafHeader(0xC008)).Passed, 1);
  const Session& session = c.session;
  EXPECT_EQ(session.Format.Channels, 2);
  EXPECT_EQ(session.Format.BitsPerSample, 16);
  EXPECT_EQ(session.Format.SamplesPerSec, 44100u);
  EXPECT_EQ(CleanText(session.Cart.Title), "Saturday Night Show");
  EXPECT_EQ(CleanText(session.Cart.Category), "SHOW");
  EXPECT_EQ(session.Cart.TagText.substr(0, 5), "notes");
  const std::string log = c.Log();
  EXPECT_EQ(log.rfind("SUCCESS,show.DAF,show.DAF,SN0412,Saturday Night Show,DJ Nightowl,", 0), 0u) << log;
}

// A .daf file's audio follows its header: PCM is copied into a WAV that says what it holds, MPEG
// audio is decoded, other codings fail with the reason. Its timers, seconds in the record, reach
// the cart chunk as sample frames.
TEST(Conversion, MaestroAudioBecomesAWavThatDescribesIt) {
  const auto daf = [](uint16_t flags, const std::string& audio) {
    std::string h = test::MakeDafHeader(flags);
    h.replace(80, 2, std::string("1\0", 2));  // an intro of one second
    bytes::Writer length;
    length.le32(static_cast<uint32_t>(audio.size() / 256));
    h.replace(108, 4, length.data());
    return h + audio;
  };
  const std::string pcm = test::PatternAudio(64000);  // 2 s of 16-bit mono at 16 kHz
  {
    Conversion c("Maestro", "CART Chunk");
    // Mono, 16 bits (bits 14-13 = 10), 16000 Hz (bits 4-3 = 11).
    ASSERT_EQ(c.Run("show.daf", daf(0x4018, pcm)).Passed, 1) << c.Log();
    EXPECT_EQ(test::FolderNames(c.dst()), std::vector<std::string>{"show.wav"});
    WaveFormat format;
    WavLayout layout;
    ASSERT_TRUE(IdentifyWav(SourceFile(c.Out("show.wav")), format, layout));
    EXPECT_EQ(format, (WaveFormat{1, 1, 16000, 32000, 2, 16}));
    EXPECT_EQ(ReadFileBytes(c.Out("show.wav")).substr(layout.DataOffset + 8, layout.AudioBytes), pcm);
    CartRecord back;
    ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("show.wav")), back));
    EXPECT_EQ(CleanText(back.Title), "Saturday Night Show");
    EXPECT_EQ(back.PostTimers[0].Value, 16000);  // the intro: one second in frames, not the number 1
    EXPECT_EQ(back.PostTimers[2].Value, 32000);  // the end
  }
  {
    // The text replacements of MACRO.txt name a .daf source's WAV as they name a WAV source's.
    Conversion c("Maestro", "CART Chunk");
    WriteFileBytes(c.src() / "MACRO.txt", "[macro]\r\nmacro1=replace _ with s\r\n");
    c.store.values[{"macro", "macro1"}] = "replace _ with s";
    ASSERT_EQ(c.Run("late_show.daf", daf(0x4018, pcm)).Passed, 1) << c.Log();
    EXPECT_EQ(test::FolderNames(c.dst()), (std::vector<std::string>{"late show.wav"}));
  }
  {
    Conversion c("Maestro", "CART Chunk");
    std::string mp3 = ReadFileBytes(test::CorpusDir() / "mutagen" / "no-tags.mp3");
    mp3.resize(mp3.size() / 256 * 256);
    ASSERT_EQ(c.Run("mpeg.daf", daf(0x4018, mp3)).Passed, 1) << c.Log();
    WaveFormat format;
    WavLayout layout;
    ASSERT_TRUE(IdentifyWav(SourceFile(c.Out("mpeg.wav")), format, layout));
    EXPECT_EQ(format.FormatTag, 1);
    EXPECT_EQ(format.SamplesPerSec, 44100u);  // the stream's own rate, not the header's
    EXPECT_EQ(test::FolderNames(c.dst()), std::vector<std::string>{"mpeg.wav"});
  }
  {
    Conversion c("Maestro", "CART Chunk");
    c.settings.ErrorStopsOff = true;
    // 12-bit samples (bits 14-13 = 01): no coding this version can carry.
    EXPECT_EQ(c.Run("adpcm.daf", daf(0x2018, pcm)).Failed, 1);
    EXPECT_TRUE(fs::is_empty(c.dst()));
    ASSERT_EQ(c.ui.reports.size(), 1u);
    EXPECT_EQ(
        c.ui.reports[0].reason,
        "the audio of the .daf file is coded in 12-bit samples, which this version cannot carry into a WAV");
  }
}

// A PlayItLive list that another program rewrites while the job runs is read again for the next
// file; an unchanged list is not read for every file.
TEST(Conversion, APlayItLiveListIsReadAgainWhenItChanges) {
  Conversion c("Use CSV file to populate Meta-Data", "CART Chunk");
  c.settings.CsvFieldRules.fill(1);
  const auto list = [](const std::string& title) {
    std::string out = "Artist,Title\r\n";
    for (const char* cut : {"a", "b", "c"}) {
      std::vector<std::string> f(22);
      f[0] = "Ann";
      f[1] = title;
      f[4] = "2";
      f[17] = cut;
      for (std::size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
      out += "\r\n";
    }
    return out;
  };
  test::WriteFileBytes(c.src() / "xpil.csv", list("Old"));
  for (const char* name : {"a.wav", "b.wav", "c.wav"})
    test::WriteFileBytes(c.src() / name, BuildWav("", kAudio, ""));
  c.ui.onFileFinished = [&](const FileReport& report) {
    if (report.name == "a.wav") test::WriteFileBytes(c.src() / "xpil.csv", list("Newer"));
  };
  ASSERT_EQ(c.job.RunJob().Passed, 3);
  const std::string log = c.Log();
  EXPECT_NE(log.find("SUCCESS,a.wav,a.wav,a,Old,Ann,"), std::string::npos) << log;
  EXPECT_NE(log.find("SUCCESS,b.wav,b.wav,b,Newer,Ann,"), std::string::npos) << log;
  EXPECT_NE(log.find("SUCCESS,c.wav,c.wav,c,Newer,Ann,"), std::string::npos) << log;
  EXPECT_EQ(std::count(c.ui.statuses.begin(), c.ui.statuses.end(),
                       "Loading PIL CSV file into memory. Please wait..."),
            2);
}

// Chunks a target does not write are dropped by default; on request they follow everything the
// target writes, and a chunk the target writes itself is never doubled.
TEST(Conversion, OtherChunksAreKeptOnRequestAfterTheAudio) {
  bytes::Writer other;
  const auto bext = other.BeginChunk("bext");
  other.fixed("A broadcast description", 256);
  other.fixed("Originator", 32);
  other.fixed("", 314);
  other.EndChunk(bext);
  const auto adtl = other.BeginChunk("LIST");
  other.raw("adtl");
  const auto labl = other.BeginChunk("labl");
  other.le32(1);
  other.raw(std::string_view("Cue\0", 4));
  other.EndChunk(labl);
  other.EndChunk(adtl);
  const std::string source =
      BuildWav(other.data() + RenderCartChunk(SampleCart()), kAudio, ListInfo({{"IART", "Listed"}}));

  struct Case {
    const char* to;
    bool keep;
    std::vector<std::string> ids;
  } cases[] = {
      {"PlayItLive", false, {"fmt ", "cart", "data", "LIST/INFO", "DISP"}},
      {"PlayItLive", true, {"fmt ", "cart", "data", "LIST/INFO", "DISP", "bext", "LIST/adtl"}},
      {"CART Chunk", true, {"fmt ", "cart", "data", "bext", "LIST/adtl", "LIST/INFO"}},
      {"WAV/PCM", false, {"fmt ", "data"}},
      {"WAV/PCM", true, {"fmt ", "data", "bext", "LIST/adtl", "cart", "LIST/INFO"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.to) + (k.keep ? " kept" : " designed output"));
    Conversion c("CART", k.to);
    c.settings.KeepChunkMode = k.keep ? KeepChunks::All : KeepChunks::None;
    ASSERT_EQ(c.Run("open.wav", source).Passed, 1);
    bool wellFormed = false;
    std::vector<std::string> ids;
    for (const auto& chunk : WalkChunks(SourceFile(c.Out("open.wav")), &wellFormed)) {
      ids.push_back(chunk.id + (chunk.listType.empty() ? "" : "/" + chunk.listType));
    }
    EXPECT_TRUE(wellFormed);
    EXPECT_EQ(ids, k.ids);
    if (k.keep && test::HaveProgram("ffprobe")) {
      // ffmpeg reads bext wherever it lies (the description as its comment).
      std::string probe;
      test::RunCommand("ffprobe -v error -show_entries format_tags=comment,encoded_by -of default=nw=1 '" +
                           c.Out("open.wav").string() + "'",
                       &probe);
      EXPECT_NE(probe.find("TAG:comment=A broadcast description"), std::string::npos) << probe;
    }
  }
}

// A timer far past the end of the audio is damage: it reaches neither the destination nor the log,
// and the file says why. A negative number is no time before the start: the chunk's positions are
// unsigned, so it lies far past the end.
TEST(Conversion, RegressionTimersOutsideTheAudioAreDropped) {
  CartRecord r = SampleCart();                // 12 s of audio
  r.PostTimers[0].Value = 10 * 3600 * 44100;  // a 10-hour intro
  r.PostTimers[3].Value = -5 * 44100;         // 0xFFFC9D5C frames
  Conversion c("CART", "CART Chunk");
  ASSERT_EQ(c.Run("t.wav", BuildWav(RenderCartChunk(r), kAudio, "")).Passed, 1);
  CartRecord back;
  ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("t.wav")), back));
  EXPECT_EQ(back.PostTimers[0], CartTimer{});
  EXPECT_EQ(back.PostTimers[3], CartTimer{});
  EXPECT_EQ(back.PostTimers[2].Value, 12 * 44100);  // the audio's end stays
  const std::string log = c.Log();
  EXPECT_NE(log.find(",:00,0:00,0:12,"), std::string::npos) << log;
  // No negative time among the times; the dropped timers are the line's warnings.
  const auto fields = SplitCsvLine(log.substr(0, log.find("\r\n")));
  ASSERT_EQ(fields.size(), 13u) << log;
  for (std::size_t i = 7; i < 10; ++i) EXPECT_EQ(fields[i].find('-'), std::string::npos) << log;
  EXPECT_NE(fields[12].find(
                "post timer 3 (SEGs) at 97386.5486621315 s lies past the end of the audio (12 s); dropped"),
            std::string::npos)
      << log;
  int dropped = 0;
  for (const auto& d : c.session.FileDiagnostics) dropped += d.code == "timer-outside-audio";
  EXPECT_EQ(dropped, 2);
}

// Whole-second notations round the end up: a timer less than a second past the audio is its end,
// set there with a warning, and every independent reader then finds it inside the audio.
TEST(Conversion, ATimerLessThanASecondPastTheEndIsTheEnd) {
  CartRecord r = SampleCart();  // 12 s of audio
  r.PostTimers[2].Value = 12 * 44100 + 22050;
  r.PostTimers[4].Value = 12 * 44100 + 44100;
  Conversion c("CART", "CART Chunk");
  ASSERT_EQ(c.Run("t.wav", BuildWav(RenderCartChunk(r), kAudio, "")).Passed, 1);
  CartRecord back;
  ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("t.wav")), back));
  EXPECT_EQ(back.PostTimers[2].Value, 12 * 44100);
  EXPECT_EQ(back.PostTimers[4].Value, 12 * 44100);
  const auto fields = SplitCsvLine(c.Log().substr(0, c.Log().find("\r\n")));
  ASSERT_EQ(fields.size(), 13u) << c.Log();
  EXPECT_NE(
      fields[12].find("post timer 2 (AUDe) at 12.5 s lies past the end of the audio (12 s); set to its end"),
      std::string::npos)
      << c.Log();
}

// The note on a dropped timer shows its id as text: an id of 8-bit bytes went into it as they
// stand, and the JSON of inspect and the terminal then carried bytes that are no UTF-8.
TEST(Conversion, RegressionTheNoteOnADroppedTimerShowsItsIdAsText) {
  CartRecord r = SampleCart();
  SetFixedText(r.PostTimers[5].Id, "\xC9nd ");
  r.PostTimers[5].Value = 10 * 3600 * 44100;
  Conversion c("CART", "CART Chunk");
  ASSERT_EQ(c.Run("t.wav", BuildWav(RenderCartChunk(r), kAudio, "")).Passed, 1);
  std::vector<std::string> notes;
  for (const auto& d : c.session.FileDiagnostics) {
    if (d.code == "timer-outside-audio") notes.push_back(d.text);
  }
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].rfind("post timer 5 (\xC3\x89nd) at 36000 s", 0), 0u) << notes[0];
}

// MACRO.txt may send files into another folder, but never among the sources or their FAILED
// copies: such an item fails with the reason, and the sources stay as they were.
TEST(Conversion, TextReplacementsNeverAimAtTheSourceFolder) {
  // (The macro language reads an "s" in a replacement as a space: the folders have none. The
  // replacements act on the path as the system writes it.)
  const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
  for (const std::string& into : {sep + "in" + sep, sep + "in" + sep + "FAILED" + sep}) {
    SCOPED_TRACE(into);
    Conversion c("CART", "CART Chunk");
    c.settings.ErrorStopsOff = true;
    const fs::path in = c.dir / "in", out = c.dir / "out";
    fs::create_directories(in / "FAILED");
    fs::create_directories(out);
    c.settings.SourceFolder = in.string();
    c.settings.DestinationFolder = out.string();
    const std::string source = BuildWav(RenderCartChunk(SampleCart()), kAudio, "");
    const std::string other = BuildWav(RenderCartChunk(SampleCart()), std::string(kAudio.size(), '\x11'), "");
    WriteFileBytes(in / "a.wav", source);
    WriteFileBytes(in / "b.wav", other);
    WriteFileBytes(in / "MACRO.txt", "[macro]\r\nmacro1=x\r\n");
    c.store.values[{"macro", "macro1"}] = "replace " + sep + "out" + sep + " with " + into;
    c.store.values[{"macro", "macro2"}] = "replace a.wav with b.wav";
    const JobOutcome outcome = c.job.RunJob();
    EXPECT_EQ(outcome.Failed, 2) << c.Log();
    EXPECT_EQ(ReadFileBytes(in / "a.wav"), source);
    EXPECT_EQ(ReadFileBytes(in / "b.wav"), other);
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_NE(c.Log().find("would be written into the source"), std::string::npos) << c.Log();
  }
}

// A name too long for file systems (titles and artists of 64 accented letters, all in the name) is
// that item's problem: it fails with the length, and the job goes on with the next.
TEST(Conversion, ANameTooLongFailsItsItemOnly) {
  Conversion c("CART", "CART Chunk");
  c.settings.ErrorStopsOff = true;
  c.settings.UseFileNaming = true;
  c.settings.DestinationNaming.FieldOrder = "12";
  c.settings.DestinationNaming.Separator = "/-/";
  CartRecord longer = SampleCart();
  SetFixedTextNulPadded(longer.Title, std::string(64, '\xE9'));
  SetFixedTextNulPadded(longer.Artist, std::string(64, '\xE8'));
  WriteFileBytes(c.src() / "a.wav", BuildWav(RenderCartChunk(longer), kAudio, ""));
  const JobOutcome outcome = c.Run("b.wav", BuildWav(RenderCartChunk(SampleCart()), kAudio, ""));
  EXPECT_EQ(outcome.Failed, 1) << c.Log();
  EXPECT_EQ(outcome.Passed, 1) << c.Log();
  EXPECT_NE(c.Log().find("the name for this item would be 263 bytes long, and file names may have 255"),
            std::string::npos)
      << c.Log();
  EXPECT_EQ(test::FolderNames(c.dst()).size(), 1u);
}

// "Use CutID for filename": an item without a cut number keeps its own name (never the hidden
// ".wav" that every other such item would collide with).
TEST(Conversion, NamingByCutNumberKeepsTheNameOfAnItemWithoutOne) {
  Conversion c("CART", "CART Chunk");
  c.settings.ErrorStopsOff = true;
  c.settings.UseCutIdForFileName = true;
  CartRecord none = SampleCart();
  SetFixedTextNulPadded(none.CutID, "");
  WriteFileBytes(c.src() / "a.wav", BuildWav(RenderCartChunk(none), kAudio, ""));
  WriteFileBytes(c.src() / "b.wav", BuildWav(RenderCartChunk(none), kAudio, ""));
  const JobOutcome outcome = c.Run("c.wav", BuildWav(RenderCartChunk(SampleCart()), kAudio, ""));
  EXPECT_EQ(outcome.Passed, 3) << c.Log();
  EXPECT_EQ(test::FolderNames(c.dst()), (std::vector<std::string>{"ID0042.wav", "a.wav", "b.wav"}));
}

// A sidecar describes one item: one larger than any such file (a gigabyte of XML) fails its item
// with the reason instead of being read whole.
TEST(Conversion, AnOversizedSidecarFailsItsItem) {
  Conversion c("RCS NextGen/Zetta", "CART Chunk");
  c.settings.ErrorStopsOff = true;
  WriteFileBytes(c.src() / "a.xml",
                 "<XMLDAT><Title>x</Title>" + std::string(2 * 1024 * 1024, ' ') + "</XMLDAT>");
  const JobOutcome outcome = c.Run("a.wav", BuildWav(RenderCartChunk(SampleCart()), kAudio, ""));
  EXPECT_EQ(outcome.Failed, 1) << c.Log();
  EXPECT_NE(
      c.Log().find(
          "the sidecar a.xml cannot be read (it holds 2 MiB, more than the 1 MiB such a file may have)"),
      std::string::npos)
      << c.Log();
}

TEST(Conversion, RealBroadcastWavsConvertAndReadBack) {
  const auto source = test::CorpusDir() / "wavefile" / "cc_0101.wav";
  CartRecord original;
  ASSERT_TRUE(FindCartAtStart(SourceFile(source), original));
  Conversion c("CART", "CART Chunk");
  c.Run("cc_0101.wav", ReadFileBytes(source));
  CartRecord back;
  ASSERT_TRUE(FindCartAtStart(SourceFile(c.Out("cc_0101.wav")), back));
  EXPECT_EQ(CleanText(back.Title), CleanText(original.Title));
  EXPECT_EQ(CleanText(back.Artist), CleanText(original.Artist));
  EXPECT_EQ(CleanText(back.CutID), CleanText(original.CutID));
}

// A PlayItLive item into Zetta: the record the sidecar is made from is rebuilt from LIST/INFO, and
// the log shows that record's times as the builder gives them (intro and segue texts, the length
// of the audio), not what the reader of the source left (nothing, here).
TEST(Conversion, PlayItLiveIntoZettaLogsTheTimesOfTheRebuiltRecord) {
  Conversion c("PlayItLive", "RCS NextGen/Zetta");
  std::filesystem::copy_file(
      std::filesystem::path(AIRFOLDEX_TEST_FIXTURES) / "pairs" / "source" / "c1-list-first.wav",
      c.src() / "c1.wav");
  ASSERT_EQ(c.job.RunJob().Passed, 1) << c.Log();
  const auto fields = SplitCsvLine(c.Log().substr(0, c.Log().find("\r\n")));
  ASSERT_EQ(fields.size(), 13u) << c.Log();
  EXPECT_EQ(fields[6], ":02/:03/F/2001");
  EXPECT_EQ((std::vector<std::string>{fields[7], fields[8], fields[9]}),
            (std::vector<std::string>{":02", ":03", "0:03"}));
}

// A round trip through Myriad keeps the intro: the chunk written for Myriad holds sample frames
// before the audio, and reading it back as a Myriad source does not take them for tenths (which
// made a 5 s intro 50 s, then dropped it as past the audio).
TEST(Conversion, ARoundTripThroughMyriadKeepsTheIntro) {
  Conversion out("CART", "Myriad");
  ASSERT_EQ(out.Run("rt.wav", BuildWav(RenderCartChunk(SampleCart()), kAudio, "")).Passed, 1) << out.Log();
  Conversion back("Myriad", "CART Chunk");
  std::filesystem::copy_file(out.Out("rt.wav"), back.src() / "rt.wav");
  ASSERT_EQ(back.job.RunJob().Passed, 1) << back.Log();
  CartRecord r;
  ASSERT_TRUE(FindCartAtStart(SourceFile(back.Out("rt.wav")), r));
  EXPECT_EQ(GetTimerSeconds(r, kCd, "INT ", {}), 5.0);
  EXPECT_EQ(GetTimerSeconds(r, kCd, "AUDe", {}), 12.0);
}

}  // namespace
}  // namespace airfoldex
