// The scot chunk: its bytes, the search in the first 8 KiB, the record it gives a file without a
// cart chunk, and the chunk built back from that record.

#include "riff/scot.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "riff/source_file.h"
#include "riff/wav.h"

using namespace airfoldex;

namespace {

// Rendering a record and parsing the chunk gives the record back (the end's hundredths are
// written as 0).
void CheckRoundTrip(const ScotRecord& scot) {
  const std::string image = RenderScot(scot);
  FUZZ_CHECK(image.size() == kScotImageSize);
  ScotRecord back = ParseScot(image);
  FUZZ_CHECK(back.EndHundredths == 0);
  back.EndHundredths = scot.EndHundredths;
  FUZZ_CHECK(back == scot);
}

void ThroughRecord(const ScotRecord& scot, const WaveFormat& format, uint64_t audioBytes) {
  const auto dataSize = static_cast<uint32_t>(std::min<uint64_t>(audioBytes, UINT32_MAX));
  CartRecord record;
  fuzz::AsJobStep([&] {
    const LogValues log = ApplyScotToCart(scot, record, ScotCartInputs{format, dataSize, "CUT1"});
    FUZZ_CHECK(log.LogEnding == "F" || log.LogEnding == "C");
  });
  for (const bool slashDates : {false, true}) {
    ScotRecord built = BlankScotRecord();
    ScotBuildInputs in;
    in.format = format;
    in.dataSize = dataSize;
    in.sourceRiffSize = 0xFFFFFFFFu;
    in.sourceFileName = "CUT1.WAV";
    in.slashDates = slashDates;
    fuzz::Notes diag;
    if (BuildScot(built, record, in, &diag)) CheckRoundTrip(built);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);

  const ScotRecord parsed = ParseScot(bytes);
  CheckRoundTrip(parsed);
  ScotDateAsSlashDate(parsed.StartDate.view(), "000000", "01/01/2000");
  ScotDateAsSlashDate(parsed.KillDate.view(), "999999", "12/31/2099");
  for (const auto& c : fuzz::kAudioCases) ThroughRecord(parsed, c.format, c.audioBytes);

  const SourceFile file(SourceFile::InMemory{}, std::string(bytes));
  WaveFormat format;
  WavLayout layout;
  ScotRecord found = BlankScotRecord();
  fuzz::Notes diag;
  if (IdentifyWav(file, format, layout, &diag) && FindScot(file, found, {}, &diag)) {
    ThroughRecord(found, format, layout.AudioBytes);
  }
  return 0;
}
