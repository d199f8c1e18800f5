// Packed file names (Arrakis, NextKast): a name split into its fields, the record they give, and
// the name built back from that record, which splits into the same fields.

#include "sidecars/packed_name.h"

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/time_text.h"

using namespace airfoldex;

namespace {

// A text of the record as the name holds it: without control characters and colons; "/", "\\" and
// "+" as "_".
std::string AsNamePart(std::string_view field) {
  std::string visible;
  for (const char c : field) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7F') visible.push_back(c);
  }
  std::string out;
  for (const char c : CleanText(visible)) {
    if (c == ':') continue;
    out.push_back(c == '/' || c == '\\' || c == '+' ? '_' : c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name = fuzz::Bytes(data, size);

  for (const auto& c : fuzz::kAudioCases) {
    const std::string length =
        AudioLengthText(static_cast<uint32_t>(std::min<uint64_t>(c.audioBytes, UINT32_MAX)), c.format, false);
    const PackedNameParts parts = DecodePackedName(name, length);
    PackedTimeSeconds(parts.PackedIntro);
    const double seconds =
        c.format.AvgBytesPerSec ? static_cast<double>(c.audioBytes) / c.format.AvgBytesPerSec : 0;
    CartRecord record;
    fuzz::Notes diag;
    if (!ApplyPackedName(parts, record, c.format, seconds, &diag)) continue;
    fuzz::AsJobStep([&] {
      const std::string packed = EncodePackedName(record, c.format, {}, length);
      // One name in its folder, of characters every file system takes.
      FUZZ_CHECK(packed.find_first_of("/\\") == std::string::npos);
      for (const char ch : packed) FUZZ_CHECK(static_cast<unsigned char>(ch) >= 0x20);
      const PackedNameParts back = DecodePackedName(packed, length);
      FUZZ_CHECK(back.PackedCut == AsNamePart(record.CutID.view()));
      FUZZ_CHECK(back.PackedTitle == AsNamePart(record.Title.view()));
      FUZZ_CHECK(back.PackedArtist == AsNamePart(record.Artist.view()));
    });
    FileNameFits(name);
    SafeFileNamePart(parts.PackedCut);
  }
  return 0;
}
