// The AIR1 block: its fields, the block an AIR layout starts with and the trailer search near the
// end, the record the block gives and what its destination gets.

#include "riff/air.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "riff/source_file.h"
#include "riff/wav.h"

using namespace airfoldex;

namespace {

// Builds a cart record from the AIR values for one format and audio length; if that build fails,
// the destination step is skipped, otherwise the destination is prepared inside fuzz::AsJobStep.
void ThroughRecord(const AirRecord& air, const WaveFormat& format, uint64_t audioBytes) {
  CartRecord record;
  fuzz::Notes diag;
  if (!BuildCartFromAir(air, record, format, audioBytes, &diag)) return;
  AirDestinationInputs in;
  in.destinationFileName = "folder/CUT 1.WAV.wav";
  in.format = format;
  in.audioBytes = audioBytes;
  fuzz::AsJobStep([&] { PrepareAirDestination(air, record, in); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);

  // The raw input is parsed as a bare AIR record and run against every audio case, with no WAV
  // around it.
  const AirRecord parsed = ParseAirRecord(bytes);
  for (const auto& c : fuzz::kAudioCases) ThroughRecord(parsed, c.format, c.audioBytes);

  const SourceFile file(SourceFile::InMemory{}, std::string(bytes));
  WaveFormat format;
  WavLayout layout;
  fuzz::Notes diag;
  // Inputs that IdentifyWav rejects stop here, because the searches below need its format and
  // audio length.
  if (!IdentifyWav(file, format, layout, &diag)) return 0;
  if (layout.PrefixOffset != 0) {
    // A record read at a nonzero PrefixOffset must also be recognised as a block by IsAirBlockAt
    // at that same offset.
    if (const auto air = ReadAirRecordAt(file, static_cast<uint64_t>(layout.PrefixOffset))) {
      FUZZ_CHECK(IsAirBlockAt(file, static_cast<uint64_t>(layout.PrefixOffset)));
      ThroughRecord(*air, format, layout.AudioBytes);
    }
  }
  if (const auto at = FindAirTrailer(file, &diag)) {
    // The trailer offset plus 4 must fit in the input; with 100 bytes, 96 is the last allowed
    // offset.
    FUZZ_CHECK(*at + 4 <= size);
    if (const auto air = ReadAirRecordAt(file, *at)) ThroughRecord(*air, format, layout.AudioBytes);
  }
  return 0;
}
