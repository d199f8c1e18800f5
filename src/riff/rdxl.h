#pragma once

// The rdxl chunk of Rivendell: a small XML text about the cart inside the WAV, written right after
// the cart chunk and read from the first 8 KiB of a source. Its text is UTF-8, the tags in the
// letter case Rivendell's own reader matches; reading ignores letter case.

#include <optional>
#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/diagnostics.h"
#include "model/wave_format.h"
#include "riff/source_file.h"

namespace airfoldex {

struct RdxlInputs {
  // Milliseconds of the timers: the end ("AUDe"), the segue start ("SEGs"), the intro ("INT ").
  double endSeconds = 0, segueSeconds = 0, introSeconds = 0;
  std::string year;   // four digits or empty
  RecordTexts texts;  // cut, title and artist with every character a source gave
};

// The chunk: "rdxl", its size, the text (one NUL appended to an odd-length text, counted).
std::string BuildRdxlChunk(const CartRecord& record, const RdxlInputs& in);

// The year the chunk of a source other than PlayItLive/PlayoutONE carries: the fourth element of
// the timing notation (after its third "/" or "\"), when that is a four-digit year.
std::string RdxlYearOf(std::string_view userDef);

// The text of the first "rdxl" chunk in the first 8192 bytes whose text starts with "<cart>".
std::optional<std::string> FindRdxl(const SourceFile& file, Diagnostics* diag = nullptr);

// The record from a chunk's text: artist, title, cut number, timers, dates, and the notation
// "intro\segue\C" (with "\year" when the chunk has one). Texts arrive as Windows-1252.
void ApplyRdxlToRecord(std::string_view text, CartRecord& record, const WaveFormat& format);

}  // namespace airfoldex
