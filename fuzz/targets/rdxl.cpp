// The rdxl chunk: the search in the first 8 KiB, the record its text gives, and the chunk built
// back from that record.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/time_text.h"
#include "riff/rdxl.h"
#include "riff/source_file.h"
#include "riff/wav.h"

using namespace airfoldex;

namespace {

void ThroughRecord(std::string_view text, const WaveFormat& format) {
  CartRecord record;
  fuzz::AsJobStep([&] {
    ApplyRdxlToRecord(text, record, format);
    RdxlInputs in;
    in.year = RdxlYearOf(record.UserDef.view());
    in.endSeconds = GetTimerSeconds(record, format, "AUDe");
    in.segueSeconds = GetTimerSeconds(record, format, "SEGs");
    in.introSeconds = GetTimerSeconds(record, format, "INT ");
    const std::string chunk = BuildRdxlChunk(record, in);
    FUZZ_CHECK(fuzz::WholeChunks(chunk));
    // The texts written come back as they were.
    CartRecord back;
    ApplyRdxlToRecord(std::string_view(chunk).substr(8), back, format);
    FUZZ_CHECK(CleanText(back.Title) == CleanText(record.Title));
    FUZZ_CHECK(CleanText(back.Artist) == CleanText(record.Artist));
    FUZZ_CHECK(CleanText(back.CutID) == CleanText(record.CutID));
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);

  for (const auto& c : fuzz::kAudioCases) ThroughRecord(bytes, c.format);

  const SourceFile file(SourceFile::InMemory{}, std::string(bytes));
  WaveFormat format;
  WavLayout layout;
  Diagnostics diag;
  if (!IdentifyWav(file, format, layout, &diag)) return 0;
  if (const auto text = FindRdxl(file, &diag)) {
    FUZZ_CHECK(text->size() <= size);
    ThroughRecord(*text, format);
  }
  return 0;
}
