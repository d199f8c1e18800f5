// Names and metadata in both directions: a source file's name read into a record by the source
// naming rules, and a destination name built from that record, which never leaves its folder.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "naming/file_naming.h"

using namespace airfoldex;

namespace {

NamingRules Rules(std::string separator, std::string order, int16_t strip) {
  NamingRules r;
  r.Strip.fill(strip);
  r.StripUser = "xx";
  r.StripUser2 = "-";
  r.Separator = std::move(separator);
  r.FieldOrder = std::move(order);
  r.TrackNumbers = "1";
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name = fuzz::Bytes(data, size);
  const NamingRules rules[] = {Rules("/-/", "1234567", 0), Rules("_", "2143657", 1), Rules("", "7", 1),
                               Rules("/", "3456", 0)};
  for (const auto& r : rules) {
    for (const auto& c : fuzz::kAudioCases) {
      CartRecord record;
      fuzz::Notes diag;
      const double seconds =
          c.format.AvgBytesPerSec ? static_cast<double>(c.audioBytes) / c.format.AvgBytesPerSec : 0;
      fuzz::AsJobStep([&] {
        ReadSourceFileName(name, r, record, c.format, RoundUp(seconds), &diag);
        SetFixedTextNulPadded(record.CutID, name);
        const NamingFields fields = RecordNamingFields(record, c.format, {});
        const std::string built = BuildDestinationName(fields, r);
        FUZZ_CHECK(built != "." && built != ".." && built != ".wav");
        FUZZ_CHECK(built.find('/') == std::string::npos && built.find('\0') == std::string::npos);
      });
    }
    StripText(name, r, NamingSide::Source);
  }
  const std::string safe = SafeFileName(name);
  FUZZ_CHECK(safe != "." && safe != ".." && safe.find('/') == std::string::npos);
  return 0;
}
