// Every target read back as its own system's source: a cart item converted to each system and from
// there to a cart chunk again. What each system cannot carry is written down here, so that a new
// loss (or a loss mended) shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "model/ascii_text.h"
#include "riff/cart.h"
#include "support/job_bench.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;

// 25 s of 8 kHz mono audio with a full cart chunk: intro 8 s, segue from 20 s, a fade, a
// category, air dates and a year.
std::string RichCartItem() {
  CartRecord r;
  SetFixedText(r.ChunkId, "cart");
  SetFixedText(r.Version, "0101");
  SetFixedTextNulPadded(r.CutID, "MUS1234");
  SetFixedTextNulPadded(r.Title, "Round Trip Title");
  SetFixedTextNulPadded(r.Artist, "The Round Band");
  SetFixedTextNulPadded(r.Category, "MUS");
  SetFixedTextNulPadded(r.UserDef, ":08/0:20/F/1999");
  SetFixedTextNulPadded(r.StartDate, "01/15/2024");
  SetFixedTextNulPadded(r.StartTime, "00:00:00");
  SetFixedTextNulPadded(r.EndDate, "12/31/2030");
  SetFixedTextNulPadded(r.EndTime, "23:59:59");
  const WaveFormat f{1, 1, 8000, 16000, 2, 16};
  for (std::size_t slot = 0; slot < kStandardTimerIds.size(); ++slot) {
    SetFixedText(r.PostTimers[slot].Id, kStandardTimerIds[slot]);
  }
  SetTimer(r, f, "INT ", "8", false);
  SetTimer(r, f, "AUDs", "0", false);
  SetTimer(r, f, "AUDe", "25", false);
  SetTimer(r, f, "SEGs", "20", false);
  SetTimer(r, f, "SEGe", "25", false);
  std::string audio(25 * 16000, '\0');
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>((i * 7) % 251);
  return test::MakeWavWithChunks(1, 8000, 16, RenderCartChunk(r), audio, "");
}

// The record a job reports for its one file: the fields a station checks, as "name=value" lines.
struct Reported {
  std::string fields;
  bool passed = false;
};

Reported Convert(std::string_view from, std::string_view to, const fs::path& sources, fs::path* out) {
  test::JobBench bench(from, to);
  bench.settings.ErrorStopsOff = true;
  bench.settings.Unattended = true;
  Reported r;
  bench.ui.onFileFinished = [&](const FileReport& report) {
    if (report.result != FileReport::Result::Passed) return;
    const WrittenRecord& w = report.record;
    r.passed = true;
    r.fields = "cut=" + w.cut + "\ntitle=" + w.title + "\nartist=" + w.artist + "\nintro=" + w.intro +
               "\nsegue=" + w.segue + "\nlength=" + w.length + "\nending=" + w.ending +
               "\nstart=" + w.startDate + "\nend=" + w.endDate + "\n";
  };
  for (const auto& entry : fs::directory_iterator(sources)) {
    fs::copy_file(entry.path(), bench.src() / entry.path().filename());
  }
  bench.job.RunJob();
  if (out) {
    fs::create_directories(*out);
    for (const auto& entry : fs::directory_iterator(bench.dst())) {
      fs::copy_file(entry.path(), *out / entry.path().filename());
    }
  }
  return r;
}

// The fields that differ, as "field: before -> after".
std::string Changes(const std::string& before, const std::string& after) {
  std::istringstream a(before), b(after);
  std::string x, y, out;
  while (std::getline(a, x) && std::getline(b, y)) {
    if (x == y) continue;
    out += (out.empty() ? "" : "; ") + x.substr(0, x.find('=')) + ": " + x.substr(x.find('=') + 1) + " -> " +
           y.substr(y.find('=') + 1);
  }
  return out;
}

TEST(RoundTrip, EachTargetReadBackLosesOnlyWhatItsSystemCannotCarry) {
  test::TempDir dir;
  fs::create_directories(dir / "source");
  test::WriteFileBytes(dir / "source" / "MUS1234.wav", RichCartItem());
  const Reported baseline = Convert("CART", "CART Chunk", dir / "source", nullptr);
  ASSERT_TRUE(baseline.passed);

  // Each target, the source system that reads what it writes, and what comes back changed.
  const struct {
    const char* to;
    const char* from;
    const char* changes;
  } cases[] = {
      // A plain WAV carries nothing but the audio.
      {"WAV/PCM", "WAV/PCM",
       "cut: MUS1234 -> ; title: Round Trip Title -> ; artist: The Round Band -> ; intro: 0:08 -> 0:00; "
       "segue: 0:20 -> 0:00; ending: F -> C; start: 01/15/2024 -> 01/01/2000; end: 12/31/2030 -> 12/31/2037"},
      {"CART Chunk", "CART", ""},
      {"DJB", "DJB", ""},
      {"RadioDJ", "CART", ""},
      {"WideOrbit/Scott", "WideOrbit/Scott", ""},
      {"ENCO", "ENCO", ""},
      // The XMLDAT sidecar has no segue start (its reader takes Runtime, which it does not write),
      // and its dates are the time of writing and that time in 2037.
      {"RCS NextGen/Zetta", "RCS NextGen/Zetta",
       "segue: 0:20 -> 0:25; ending: F -> C; start: 01/15/2024 -> 12/11/2026; end: 12/31/2030 -> 12/11/2037"},
      // Music ("M") never ends in a packed name.
      {"Arrakis", "Arrakis", "end: 12/31/2030 -> 12/31/2037"},
      {"NextKast", "NextKast", "end: 12/31/2030 -> 12/31/2037"},
      {"PlayItLive", "PlayItLive", ""},
      {"PlayoutONE/Pro", "PlayoutONE/Pro", ""},
      {"AudioVault", "AudioVault", ""},
      {"AudioVault11", "AudioVault", ""},
      {"MediaTouch", "MediaTouch", ""},
      // The rdxl chunk, which the Rivendell reader rebuilds the record from, has no ending.
      {"Rivendell", "Rivendell", "ending: F -> C"},
      {"StationPlaylist", "StationPlaylist", ""},
      {"BSI/Simian", "BSI/Simian", ""},
      {"LIST Chunk", "BSI/Simian", ""},
      {"Myriad", "Myriad", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    fs::path written = dir / "written" / c.to;
    ASSERT_TRUE(Convert("CART", c.to, dir / "source", &written).passed);
    const Reported back = Convert(c.from, "CART Chunk", written, nullptr);
    EXPECT_EQ(back.passed ? Changes(baseline.fields, back.fields) : "FAILED", c.changes);
  }
}

}  // namespace
}  // namespace airfoldex
