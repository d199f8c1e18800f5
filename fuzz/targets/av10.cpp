// The av10 chunk: its records, the search among the last bytes of a file, the record the values
// give, and the chunk built back from that record.

#include "riff/av10.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/time_text.h"
#include "riff/source_file.h"
#include "riff/wav.h"

using namespace airfoldex;

namespace {

// A text as the chunk carries it back: without NULs and 0x04 bytes, without spaces around it.
std::string AsCarried(const std::string& text) {
  std::string out;
  for (char c : CleanText(text)) {
    if (c != '\x04') out.push_back(c);
  }
  return CleanText(out);
}

void ThroughRecord(const Av10Values& values, const WaveFormat& format, uint64_t audioBytes) {
  CartRecord record;
  fuzz::AsJobStep([&] {
    ApplyAv10Values(values, record, format, audioBytes);
    const std::string chunk = BuildAv10Chunk(record, format);
    FUZZ_CHECK(chunk.size() <= kAv10MaxChunkSize);
    const Av10Values back = ParseAv10(chunk);
    FUZZ_CHECK(back.Get("CI") == AsCarried(CleanText(record.Artist)));
    FUZZ_CHECK(back.Get("D") == AsCarried(CleanText(record.Title)));
    FUZZ_CHECK(back.Get("N") == AsCarried(CleanText(record.CutID)));
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  fuzz::Notes diag;

  const Av10Values parsed = ParseAv10(bytes, &diag);
  for (const auto& c : fuzz::kAudioCases) ThroughRecord(parsed, c.format, c.audioBytes);

  const SourceFile file(SourceFile::InMemory{}, std::string(bytes));
  WaveFormat format;
  WavLayout layout;
  if (!IdentifyWav(file, format, layout, &diag)) return 0;
  if (const auto found = FindAv10(file, &diag)) ThroughRecord(*found, format, layout.AudioBytes);
  return 0;
}
