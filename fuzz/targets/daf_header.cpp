// The Maestro .daf header: its fields, the audio format its flags describe, and its texts laid
// over a record.

#include "sidecars/daf_header.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "riff/default_cart.h"

using namespace airfoldex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DafHeader header = ParseDafHeader(fuzz::Bytes(data, size));
  FUZZ_CHECK(header.Title.size() == 26 && header.Artist.size() == 64 && header.TagText.size() == 128);
  FUZZ_CHECK(BitsText(header.Flags).size() == 16);

  for (const auto& c : fuzz::kAudioCases) {
    // As a .daf source is read: its length and format, the default record, then its texts.
    const WaveFormat format = DafWaveFormat(header.Flags, c.format);
    FUZZ_CHECK(format.Channels == 1 || format.Channels == 2);
    DefaultCartInputs in;
    in.Format = format;
    in.DataSize = DafDataLength(header);
    in.Style = DefaultCartStyle::Maestro;
    in.DafIntroSeconds = ReadNumberPrefix(CleanText(header.IntroText));
    CartRecord record;
    BuildDefaultCart(record, in, false);
    ApplyDafTexts(header, record);
    FUZZ_CHECK(record.TagText.size() >= 128);
  }
  return 0;
}
