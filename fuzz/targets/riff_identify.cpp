// RIFF identification: the chunk walk, the fmt and data chunks in every layout, the duration probe
// and the chunks a destination keeps, over a file held in memory.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "riff/source_file.h"
#include "riff/wav.h"

using namespace airfoldex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SourceFile file(SourceFile::InMemory{}, std::string(fuzz::Bytes(data, size)));

  bool wellFormed = false;
  fuzz::Notes diag;
  const auto chunks = WalkChunks(file, &wellFormed, &diag);
  FUZZ_CHECK(chunks.size() <= 4096);
  for (const auto& c : chunks) {
    FUZZ_CHECK(c.offset + 8 <= size);
    FUZZ_CHECK(c.clamped || c.size <= size - c.offset - 8);
  }

  WaveFormat format;
  WavLayout layout;
  if (IdentifyWav(file, format, layout, &diag)) {
    FUZZ_CHECK(layout.FmtFound);
    FUZZ_CHECK(format.Channels != 0 && format.SamplesPerSec != 0);
    FUZZ_CHECK(layout.DataOffset + 8 <= size);
    FUZZ_CHECK(layout.AudioBytes <= size - layout.DataOffset - 8);
    FUZZ_CHECK(layout.FmtBody.size() <= 64 * 1024);
    // What a destination keeps lies inside the file.
    for (const auto& c : OtherChunks(layout, "LIST\x04\x00\x00\x00INFO")) {
      FUZZ_CHECK(!c.clamped && c.size <= size - c.offset - 8);
    }
  } else {
    FUZZ_CHECK(format == WaveFormat{});
  }

  WaveFormat junkFormat;
  WavLayout junkLayout;
  if (ScanJunkLayout(file, junkFormat, junkLayout)) FUZZ_CHECK(junkLayout.DataOffset + 8 <= size);

  const double seconds = ProbeWavDuration(file);
  FUZZ_CHECK(seconds >= 0);
  return 0;
}
