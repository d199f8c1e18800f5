#pragma once

// The 2056-byte header at the start of a Maestro ".daf" audio file: title, artist, tag text,
// category, cut number, the intro text, the audio length and the audio format flags.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/wave_format.h"

namespace airfoldex {

inline constexpr std::size_t kDafHeaderSize = 2056;

struct DafHeader {
  std::string Title;          // 26 bytes at 37
  std::string IntroText;      // 7 bytes at 80
  int32_t DataLength256 = 0;  // audio data length in units of 256 bytes, at 108
  uint16_t Flags = 0;         // audio format flags, at 112
  std::string Artist;         // 64 bytes at 264
  std::string TagText;        // 128 bytes at 328
  std::string Category;       // 16 bytes at 504
  std::string CutID;          // 16 bytes at 520
};

// Reads the header from the first bytes of a file; bytes the file does not have read as zeros.
DafHeader ParseDafHeader(std::string_view bytes);

// The bits of a 16-bit value as "0"/"1", most significant first.
std::string BitsText(uint16_t value);

// The format the flags describe: bit 15 stereo, bits 14-13 the sample size (00 8, 01 12, 10 16,
// 11 4 bits), bits 4-3 the rate (00 48000, 01 44100, 10 32000, 11 16000). Channels always follow
// the flags; the other values come from `previous` where the flags hold no known code.
WaveFormat DafWaveFormat(uint16_t flags, const WaveFormat& previous);

// The audio data length in bytes.
uint32_t DafDataLength(const DafHeader& header);

// The header's texts over a record: artist, title, category and cut number NUL-padded as read,
// the tag text cleaned and followed by 128 NULs.
void ApplyDafTexts(const DafHeader& header, CartRecord& record);

}  // namespace airfoldex
