// What a destination lacks or what was repaired on the way makes a passed file "ok with warnings":
// each kind of loss, from the source that shows it, reaches the file's report, its log line and
// the job's counts; a file that loses nothing passes clean.

#include "engine/warnings.h"

#include <gtest/gtest.h>

#include <functional>

#include "riff/bytes.h"
#include "riff/cart.h"
#include "sidecars/csv_metadata.h"
#include "support/job_bench.h"

namespace airfoldex {
namespace {

const std::string kAudio = test::PatternAudio(3 * 176400);  // 3 s of CD audio

CartRecord Cart(std::string_view title = "Morning Drive Open") {
  CartRecord r;
  SetFixedText(r.ChunkId, "cart");
  SetFixedText(r.Version, "0101");
  SetFixedTextNulPadded(r.Title, title);
  SetFixedTextNulPadded(r.Artist, "WKRP Imaging");
  SetFixedTextNulPadded(r.CutID, "ID0042");
  SetFixedTextNulPadded(r.UserDef, ":01/0:02/F");
  const char* ids[] = {"INT ", "AUDs", "AUDe", "SEGs", "SEGe"};
  const int32_t seconds[] = {1, 0, 3, 2, 3};
  for (int i = 0; i < 5; ++i) {
    SetFixedText(r.PostTimers[i].Id, ids[i]);
    r.PostTimers[i].Value = seconds[i] * 44100;
  }
  return r;
}

std::string Wav(std::string_view before, std::string_view audio = kAudio, std::string_view after = "") {
  return test::MakeWavWithChunks(2, 44100, 16, before, audio, after);
}

// A chunk whose size field claims far more than the file holds.
std::string ClaimingChunk(std::string_view id, uint32_t claimed, std::string_view body) {
  bytes::Writer w;
  w.raw(id);
  w.le32(claimed);
  w.raw(body);
  return w.data();
}

// The data chunk claims twice the audio the file holds: a file cut off in its audio.
std::string CutOff() {
  std::string wav = Wav(RenderCartChunk(Cart()));
  const std::size_t data = wav.find("data");
  const std::string doubled = [&] {
    bytes::Writer w;
    w.le32(static_cast<uint32_t>(2 * kAudio.size()));
    return w.data();
  }();
  wav.replace(data + 4, 4, doubled);
  return wav;
}

CartRecord WithIntroPastTheEnd() {
  CartRecord r = Cart();
  r.PostTimers[0].Value = 60 * 44100;
  return r;
}

struct Case {
  const char* what;
  const char* from;
  const char* to;
  std::function<std::string()> source;
  const char* warning;  // a part of the warnings the file must raise; empty: none at all
};

TEST(Warnings, EachLossMakesTheFileOkWithWarnings) {
  const Case cases[] = {
      {"nothing lost", "CART", "CART Chunk", [] { return Wav(RenderCartChunk(Cart())); }, ""},
      {"audio cut short", "CART", "CART Chunk", CutOff,
       "the data chunk claims 1058400 bytes but the file holds 529200"},
      {"a chunk's size past the file", "CART", "CART Chunk",
       [] { return Wav(RenderCartChunk(Cart()), kAudio, ClaimingChunk("bext", 0x7FFFFFFF, "desc")); },
       "bext chunk: the chunk claims 2147483647 bytes"},
      {"a timer outside the audio dropped", "CART", "CART Chunk",
       [] { return Wav(RenderCartChunk(WithIntroPastTheEnd())); },
       "post timer 0 (INT) at 60 s lies past the end of the audio (3 s); dropped"},
      {"a text cut to its field", "CART", "WideOrbit/Scott",
       [] {
         return Wav(RenderCartChunk(Cart("A title far longer than the forty-three characters of scot")));
       },
       "(the scot chunk holds 43 characters)"},
      {"fields the target does not carry", "CART", "WAV/PCM", [] { return Wav(RenderCartChunk(Cart())); },
       "not carried by WAV/PCM: cut, title, artist, intro, segue, ending"},
      {"source chunks not carried", "WAV/PCM", "CART Chunk",
       [] {
         return Wav(test::MakeListInfo({{"ICMT", "a comment"}}));
       },
       "source chunks not carried: LIST/INFO"},
      {"a sidecar the source system expects", "RCS NextGen/Zetta", "CART Chunk",
       [] { return Wav(RenderCartChunk(Cart())); }, "no XMLDAT sidecar beside the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::JobBench bench(c.from, c.to);
    bench.settings.ErrorStopsOff = true;
    std::vector<FileReport> reports;
    bench.ui.onFileFinished = [&](const FileReport& r) { reports.push_back(r); };
    const JobOutcome outcome = bench.Run("a.wav", c.source());
    ASSERT_EQ(outcome.Passed, 1) << bench.LogText();
    ASSERT_EQ(reports.size(), 1u);
    const std::string line = bench.LogText().substr(0, bench.LogText().find("\r\n"));
    const auto fields = SplitCsvLine(line);
    ASSERT_EQ(fields.size(), 13u) << line;
    if (*c.warning == '\0') {
      EXPECT_TRUE(reports[0].warnings.empty()) << reports[0].warnings.front();
      EXPECT_EQ(fields[12], "");
      EXPECT_EQ(outcome.Warned, 0);
      EXPECT_EQ(outcome.Details, "");
      continue;
    }
    std::string joined;
    for (const auto& w : reports[0].warnings) joined += (joined.empty() ? "" : "; ") + w;
    EXPECT_NE(joined.find(c.warning), std::string::npos) << joined;
    EXPECT_EQ(fields[12], joined);
    EXPECT_EQ(outcome.Warned, 1);
    EXPECT_EQ(outcome.Message, "Job Completed! Files Passed: 1 Failures: 0");  // the words stay
    EXPECT_EQ(outcome.Details, "1 of the passed files with warnings");
  }
}

// Texts of a Unicode source that Windows-1252 cannot hold, or that are longer than their field:
// the warning gives the text whole, the record and the log what the file carries.
TEST(Warnings, UnicodeTextsReplacedOrCutAreNamedWithTheirWholeText) {
  test::JobBench bench("Use CSV file to populate Meta-Data", "CART Chunk");
  bench.settings.ErrorStopsOff = true;
  bench.settings.Unattended = true;
  bench.settings.CsvFieldRules.fill(1);  // the list's values replace the file's
  const std::string longTitle(70, 'x');
  test::WriteFileBytes(
      bench.src() / "lst.csv",
      "Success,SourceName,DestName,CutNumber,Title,Artist,User,Intro,Segue,Length,Ending,Date\r\n"
      "SUCCESS,a.wav,a.wav,A1,\xE5\xA4\x9C\xE3\x81\xAB\xE9\xA7\x86\xE3\x81\x91\xE3\x82\x8B,Caf\xC3\xA9,,"
      ",,,,\r\n"
      "SUCCESS,b.wav,b.wav,B1," +
          longTitle + ",Band,,,,,,\r\n");
  test::WriteFileBytes(bench.src() / "b.wav", Wav(""));
  std::vector<FileReport> reports;
  bench.ui.onFileFinished = [&](const FileReport& r) { reports.push_back(r); };
  bench.Run("a.wav", Wav(""));
  ASSERT_EQ(reports.size(), 2u) << bench.LogText();
  EXPECT_EQ(reports[0].record.title, "?????");
  EXPECT_EQ(reports[0].record.artist, "Caf\xC3\xA9");  // é is in Windows-1252
  ASSERT_EQ(reports[0].warnings.size(), 1u);
  EXPECT_EQ(reports[0].warnings[0],
            "title: 5 characters not in Windows-1252 replaced by ? "
            "(\"\xE5\xA4\x9C\xE3\x81\xAB\xE9\xA7\x86\xE3\x81\x91\xE3\x82\x8B\")");
  ASSERT_EQ(reports[1].warnings.size(), 1u);
  EXPECT_EQ(reports[1].warnings[0], "title: cut to the field's 64 characters (\"" + longTitle + "\")");
  EXPECT_NE(bench.LogText().find(",A1,?????,Caf\xC3\xA9,"), std::string::npos) << bench.LogText();
}

// A job over one WAV, a.wav, whose CSV list gives it the cut A1, `title` and the artist "Café".
JobOutcome RunFromCsvList(test::JobBench& bench, const std::string& title) {
  bench.settings.Unattended = true;
  bench.settings.CsvFieldRules.fill(1);  // the list's values replace the file's
  test::WriteFileBytes(
      bench.src() / "lst.csv",
      "Success,SourceName,DestName,CutNumber,Title,Artist,User,Intro,Segue,Length,Ending,Date\r\n"
      "SUCCESS,a.wav,a.wav,A1," +
          title + ",Caf\xC3\xA9,,,,,,\r\n");
  return bench.Run("a.wav", Wav(""));
}

// XML holds every character: the sidecars and the rdxl chunk keep a title that Windows-1252 cannot,
// as python's XML reader finds it, while the cart chunk beside them carries what it can (and the
// warning says so).
TEST(Warnings, XmlDocumentsKeepTheCharactersTheCartChunkCannot) {
  if (!test::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string title = "\xE5\xA4\x9C\xE3\x81\xAB\xE9\xA7\x86\xE3\x81\x91\xE3\x82\x8B";  // 夜に駆ける
  const struct {
    const char* to;
    const char* document;  // the file holding the XML; the WAV itself for the rdxl chunk
    const char* path;      // where python finds the title
  } cases[] = {
      {"RCS NextGen/Zetta", "a.xml", "Title"},
      {"Myriad", "a.xml", "title/title"},
      {"Rivendell", "a.wav", "title"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    test::JobBench bench("Use CSV file to populate Meta-Data", c.to);
    ASSERT_EQ(RunFromCsvList(bench, title).Passed, 1) << bench.LogText();
    const std::string script =
        "import re,sys,xml.etree.ElementTree as E\n"
        "b=open(sys.argv[1],'rb').read()\n"
        "m=re.search(rb'<cart>.*</cart>',b,re.S)\n"
        "r=E.fromstring(m.group(0) if m else b.rstrip(b'\\0'))\n"
        "sys.stdout.buffer.write(r.find(sys.argv[2]).text.encode('utf-8'))\n";
    test::WriteFileBytes(bench.dir / "read.py", script);
    std::string out;
    ASSERT_EQ(test::RunCommand("python3 '" + (bench.dir / "read.py").string() + "' '" +
                                   (bench.dst() / c.document).string() + "' '" + c.path + "'",
                               &out),
              0)
        << out;
    EXPECT_EQ(out, title);
    CartRecord back;
    ASSERT_TRUE(FindCartAtStart(SourceFile(bench.dst() / "a.wav"), back));
    EXPECT_EQ(CleanText(back.Title), "?????");
  }

  // A file name holds them too: the packed name keeps the title whole, and read as a source it
  // gives the title to a sidecar.
  test::JobBench packed("Use CSV file to populate Meta-Data", "Arrakis");
  ASSERT_EQ(RunFromCsvList(packed, title).Passed, 1) << packed.LogText();
  const auto names = test::FolderNames(packed.dst());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].starts_with("A1+" + title + "+Caf\xC3\xA9[M]+")) << names[0];

  test::JobBench back("Arrakis", "RCS NextGen/Zetta");
  back.settings.Unattended = true;
  ASSERT_EQ(back.Run(names[0], test::ReadFileBytes(packed.dst() / names[0])).Passed, 1) << back.LogText();
  const std::string sidecar = test::ReadFileBytes(back.dst() / "A1.xml");
  EXPECT_NE(sidecar.find("<Title>&#22812;&#12395;&#39366;&#12369;&#12427;</Title>"), std::string::npos)
      << sidecar;
  EXPECT_NE(back.LogText().find("title: 5 characters not in Windows-1252 replaced by ?"), std::string::npos)
      << back.LogText();
}

}  // namespace
}  // namespace airfoldex
