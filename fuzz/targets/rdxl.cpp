// The rdxl chunk: the search in the first 8 KiB, the record its text gives, and the chunk built
// back from that record.

#include "riff/rdxl.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/time_text.h"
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
    std::string_view text = std::string_view(chunk).substr(8);
    if (text.ends_with('\0')) text.remove_suffix(1);  // the pad to an even size
    FUZZ_CHECK(fuzz::XmlCharacters(text));
    // The texts written come back as they were.
    CartRecord back;
    ApplyRdxlToRecord(text, back, format);
    const auto written = [](const auto& field) {
      return CleanText(fuzz::WithoutXmlControls(CleanText(field)));
    };
    FUZZ_CHECK(CleanText(back.Title) == written(record.Title));
    FUZZ_CHECK(CleanText(back.Artist) == written(record.Artist));
    FUZZ_CHECK(CleanText(back.CutID) == written(record.CutID));
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);

  for (const auto& c : fuzz::kAudioCases) ThroughRecord(bytes, c.format);

  const SourceFile file(SourceFile::InMemory{}, std::string(bytes));
  WaveFormat format;
  WavLayout layout;
  fuzz::Notes diag;
  if (!IdentifyWav(file, format, layout, &diag)) return 0;
  if (const auto text = FindRdxl(file, &diag)) {
    FUZZ_CHECK(text->size() <= size);
    ThroughRecord(*text, format);
  }
  return 0;
}
