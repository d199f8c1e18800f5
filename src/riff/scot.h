#pragma once

// The scot chunk of WideOrbit/Scott files: a 424-byte body of fixed-width fields, which those
// systems follow with a 4-byte fact chunk. Read from the first 8 KiB of a source, turned into a
// cart record when a file has no cart chunk, and built from the record for a scot destination.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/diagnostics.h"
#include "model/log_values.h"
#include "model/time_text.h"
#include "model/wave_format.h"
#include "riff/source_file.h"

namespace airfoldex {

inline constexpr uint32_t kScotBodySize = 424;
// The chunk with its header, and the 12-byte fact chunk that follows it.
inline constexpr std::size_t kScotImageSize = 8 + kScotBodySize + 12;

// The fields of the chunk that the system reads or sets. Texts are 8-bit, fixed width; the rest of
// the body holds fixed values that the builder writes.
struct ScotRecord {
  FixedText<43> Title;
  FixedText<4> CartNumber;
  FixedText<5> LengthText;  // "mm:ss"
  int16_t EndSeconds = 0;
  int16_t EndHundredths = 0;  // read; written as 0
  FixedText<6> StartDate;     // month, day, two-digit year
  FixedText<6> KillDate;
  int16_t SampleRateHundreds = 0;  // 441 for 44100 Hz
  char Mode = 'S';                 // "S" stereo, "M" mono
  int32_t SegueStartTenths = 0;
  int16_t SegueLengthHundredths = 0;
  bool FromMp3 = false;  // marked "AX-MP3"
  FixedText<34> Artist;
  FixedText<34> Trivia;
  FixedText<2> IntroSeconds;  // two digits
  char Ending = ' ';          // "C" cold, "F" fade
  FixedText<4> Year;
  uint32_t FileLength = 0;
  uint32_t FactValue = 0;  // the value of the fact chunk after the scot chunk

  bool operator==(const ScotRecord&) const = default;
};

// A record as a file without a scot chunk starts: texts of spaces, numbers 0.
ScotRecord BlankScotRecord();

// Reads the fields from the chunk's bytes, which start at its id and hold the chunk and the 12
// bytes after it (fewer where the file ends: those fields read as NULs and 0).
ScotRecord ParseScot(std::string_view image);

// The chunk (its header and its 424-byte body) and, when `withFact`, the fact chunk after it.
std::string RenderScot(const ScotRecord& scot, bool withFact = true);

// The first "scot" within the first 8192 bytes whose size field says 424; the chunk and the 12
// bytes after it are read. Hits with another size are skipped 8 bytes at a time.
bool FindScot(const SourceFile& file, ScotRecord& scot, const std::function<void()>& yield = {},
              Diagnostics* diag = nullptr);

// What a scot chunk gives a file that has no cart chunk.
struct ScotCartInputs {
  WaveFormat format;
  uint32_t dataSize = 0;
  std::string cutId;  // the source file's name, upper-cased, without ".WAV" (Windows-1252)
};
// The record's artist, title, intro, segue and end timers, timing notation and cut number from the
// chunk, and the log's intro, segue, length and ending. The record keeps its other fields.
LogValues ApplyScotToCart(const ScotRecord& scot, CartRecord& record, const ScotCartInputs& in);

struct ScotBuildInputs {
  WaveFormat format;
  uint32_t dataSize = 0;
  uint32_t sourceRiffSize = 0;  // the size field of the source's RIFF header
  std::string sourceFileName;   // without folder (Windows-1252)
  bool slashDates = false;      // the source writes its dates "mm/dd/yyyy" or "yyyy/mm/dd"
  bool fromMp3 = false;
  TimerReadRules timerRules;
};
// Sets every field from the record. The cart number, and for sources with slash dates dates in
// neither form, keep what the record held; so does an ending the timing notation does not give.
// Dates are read "yyyy-mm-dd", "yyyy/mm/dd" or "mm/dd/yyyy". False when the intro cannot be
// worked out; a segue length the 16-bit field cannot hold (over 327.67 s, or a segue that starts
// after the end) is noted and held at the nearest value it can.
bool BuildScot(ScotRecord& scot, const CartRecord& record, const ScotBuildInputs& in,
               Diagnostics* diag = nullptr);

// A scot date ("mmddyy") as "mm/dd/20yy"; "000000" (no start) and "999999" (no end) stand for the
// dates given.
std::string ScotDateAsSlashDate(std::string_view scotDate, std::string_view noDate,
                                std::string_view noDateMeans);

}  // namespace airfoldex
