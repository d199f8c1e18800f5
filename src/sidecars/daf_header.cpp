/*
 * Decodes the fixed fields of a DAF header from raw bytes. It turns the flag word into a
 * WaveFormat through a bit string, scales the stored length to bytes and copies the texts onto a
 * CartRecord.
 */
#include "sidecars/daf_header.h"

#include "riff/bytes.h"

namespace airfoldex {

DafHeader ParseDafHeader(std::string_view bytes) {
  std::string h(bytes.substr(0, kDafHeaderSize));
  // Short input is padded with NULs, so every fixed offset, including the 32-bit read at 108,
  // stays inside the buffer.
  h.resize(kDafHeaderSize, '\0');
  const auto text = [&](std::size_t offset, std::size_t width) { return h.substr(offset, width); };
  DafHeader out;
  out.Title = text(37, 26);
  out.IntroText = text(80, 7);
  out.DataLength256 = static_cast<int32_t>(bytes::le32(h.data() + 108));
  out.Flags = bytes::le16(h.data() + 112);
  out.Artist = text(264, 64);
  out.TagText = text(328, 128);
  out.Category = text(504, 16);
  out.CutID = text(520, 16);
  return out;
}

std::string BitsText(uint16_t value) {
  std::string out;
  // 0x8000 gives "1000000000000000".
  for (int bit = 15; bit >= 0; --bit) out.push_back((value >> bit) & 1 ? '1' : '0');
  return out;
}

WaveFormat DafWaveFormat(uint16_t flags, const WaveFormat& previous) {
  WaveFormat f = previous;
  const std::string b = BitsText(flags);
  // Index i of the text holds bit 15 - i, so b[0] is bit 15, b[1..2] are bits 14-13 and b[11..12]
  // are bits 4-3. For 0xC008 this gives stereo, 16 bits and 44100.
  f.Channels = b[0] == '1' ? 2 : 1;
  const std::string bits = b.substr(1, 2), rate = b.substr(11, 2);
  if (bits == "00") f.BitsPerSample = 8;
  if (bits == "01") f.BitsPerSample = 12;
  if (bits == "10") f.BitsPerSample = 16;
  if (bits == "11") f.BitsPerSample = 4;
  if (rate == "00") f.SamplesPerSec = 48000;
  if (rate == "01") f.SamplesPerSec = 44100;
  if (rate == "10") f.SamplesPerSec = 32000;
  if (rate == "11") f.SamplesPerSec = 16000;
  return f;
}

// A stored 1000 gives 256000 bytes.
uint32_t DafDataLength(const DafHeader& header) { return static_cast<uint32_t>(header.DataLength256) * 256u; }

void ApplyDafTexts(const DafHeader& header, CartRecord& record) {
  SetFixedTextNulPadded(record.Artist, header.Artist);
  SetFixedTextNulPadded(record.Title, header.Title);
  SetFixedTextNulPadded(record.Category, header.Category);
  SetFixedTextNulPadded(record.CutID, header.CutID);
  // The 128 NULs follow the cleaned text.
  record.TagText = CleanText(header.TagText) + std::string(128, '\0');
}

}  // namespace airfoldex
