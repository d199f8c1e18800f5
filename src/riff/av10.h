#pragma once

// The av10 chunk of AudioVault: the cart's values as short keyed records in one chunk at the very
// end of the WAV file, after the audio and the LIST chunk. Read from the last bytes of a source,
// applied over a default record, and built from the record for an AudioVault destination.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/diagnostics.h"
#include "model/time_text.h"
#include "model/wave_format.h"
#include "riff/source_file.h"

namespace airfoldex {

// The twelve keys, in the order the chunk holds them.
inline constexpr std::array<std::string_view, 12> kAv10Keys{"1", "2", "C",  "CI", "CL", "CO",
                                                            "D", "G", "IN", "N",  "Q",  "SR"};

// The longest chunk there is: the count byte (the bytes after it) is at most 255.
inline constexpr std::size_t kAv10MaxChunkSize = 10 + 255;

// The values of one chunk by key (Windows-1252 text, trimmed). Keys the chunk lacks are empty.
class Av10Values {
 public:
  // The value of a key; empty for a key outside kAv10Keys.
  const std::string& Get(std::string_view key) const;
  // Stores a value; a key outside kAv10Keys is ignored.
  void Set(std::string_view key, std::string value);

  bool operator==(const Av10Values&) const = default;

 private:
  std::array<std::string, kAv10Keys.size()> values_{};
};

// The values of a chunk from bytes that start at its id: the records after the count byte, no
// further than the size field says and the bytes reach. A record of an unknown key is skipped
// whole.
Av10Values ParseAv10(std::string_view chunk, Diagnostics* diag = nullptr);

// The chunk near the end of the file: the first "av10" (any letter case) among the last 512 bytes
// whose size fits in the file.
std::optional<Av10Values> FindAv10(const SourceFile& file, Diagnostics* diag = nullptr);

// Lays the values over a record the caller has built (the default record): artist, title,
// classification, category, cut number and producer (space-padded), the intro timer from "IN"
// (seconds, or minutes and seconds with a colon), and the timing notation
// ":IN/length/ending letter".
void ApplyAv10Values(const Av10Values& values, CartRecord& record, const WaveFormat& format,
                     uint64_t audioBytes);

// The chunk's bytes from the record. No pad byte follows an odd length. Throws ProcessError when
// the record's texts do not fit the chunk's one-byte count, naming the longest of them.
std::string BuildAv10Chunk(const CartRecord& record, const WaveFormat& format, TimerReadRules rules = {});

}  // namespace airfoldex
