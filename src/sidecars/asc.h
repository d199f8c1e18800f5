#pragma once

// The ASC cart file of Maestro/DCS: a small INI-style text beside the audio, "[DCS DAF]" and ten or
// eleven "key=value" lines. For a Maestro destination it is all that is written.

#include <filesystem>
#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/time_text.h"
#include "model/wave_format.h"

namespace airfoldex {

// The ASC file of a destination: its ".wav" (any letter case) becomes ".asc"; a name without
// ".wav" gets ".asc" added. Only the file's own name changes, never its folder.
std::filesystem::path AscPathFor(const std::filesystem::path& destination);

// The cart number an ASC file names: its name without folder and without ".asc", as
// Windows-1252.
std::string AscCartNumberOf(const std::filesystem::path& ascPath);

struct AscInputs {
  std::string cartNumber;  // Windows-1252 (AscCartNumberOf)
  WaveFormat format;
  TimerReadRules timerRules;
  bool fromMp3 = false;  // adds "Format=AX-MP3"
};

// The file's text, Windows-1252 with CR LF line ends. The record's title is first cut before its
// first " - " and stays cut. Lengths are "mm:ss" (minutes of 100 and more whole), the intro
// "hh:mm:ss.00", dates "m/d/yyyy" with the end date's year held at 2037.
std::string RenderAscCartFile(CartRecord& record, const AscInputs& in);

// A date of the record ("mm/dd/yyyy", "m/d/yyyy", "yyyy-mm-dd" or "yyyy/mm/dd") written
// "m/d/yyyy", a year after `lastYear` held at it; text that is no date comes back cleaned.
std::string AscDate(std::string_view date, int lastYear = 9999);

}  // namespace airfoldex
