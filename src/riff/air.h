#pragma once

// The AIR1 block of Storq/Air Force files: 2048 bytes of metadata, either near the start of the
// file (the AIR7 and AIR1 layouts) or as a trailer near its end. Only read, never written: the
// record a source gets from it, and the cut number and timing notation its destination gets.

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

// The block is read as 2049 bytes from its "AIR1" id.
inline constexpr std::size_t kAirRecordSize = 2049;

// The fields of the block the system uses; offsets from the "AIR1" id. Texts are 8-bit, fixed
// width, as stored; numbers little-endian and signed.
struct AirRecord {
  FixedText<27> Title;            // @266
  FixedText<3> IntroText;         // @295: the intro in seconds, as text
  int32_t SegueMilliseconds = 0;  // @324: length of the segue (outro)
  int16_t CutNumber = 0;          // @332
  FixedText<27> Artist;           // @335
  int16_t Year = 0;               // @436
  int16_t Month = 0;              // @438
  int16_t Day = 0;                // @440

  bool operator==(const AirRecord&) const = default;
};

// The fields from bytes that start at the "AIR1" id; bytes missing at the end read as zero.
AirRecord ParseAirRecord(std::string_view block);

// True when the four bytes at `offset` are the "AIR1" id: a file whose leading chunk is a LIST
// chunk has no block there and takes no AIR route.
bool IsAirBlockAt(const SourceFile& file, uint64_t offset);

// The block at `offset` when there is one (IsAirBlockAt).
std::optional<AirRecord> ReadAirRecordAt(const SourceFile& file, uint64_t offset);

// The offset of a trailer's "AIR1" id. Eight-KiB windows are searched: the four that end at the
// file's last byte but one, nearest the end last, then the ten before them from the farthest on;
// a window that would start before the file ends the search (files of 32 KiB or less have none).
// The first "AIR1" found must have "FILE#2048" 8 bytes after it, else the search ends there.
std::optional<uint64_t> FindAirTrailer(const SourceFile& file, Diagnostics* diag = nullptr);

// A fresh record from the block: cut number, artist, title, the start date, the default air
// window, the five standard timers (intro, audio start and end, segue start and end). False when
// a timer cannot be set (a format without block alignment); the record keeps what was set.
bool BuildCartFromAir(const AirRecord& air, CartRecord& record, const WaveFormat& format, uint64_t audioBytes,
                      Diagnostics* diag = nullptr);

// What the destination side of an AIR source needs besides the record.
struct AirDestinationInputs {
  std::string destinationFileName;  // Windows-1252; a folder before it is ignored
  WaveFormat format;
  uint64_t audioBytes = 0;
  TimerReadRules timerRules;
};

// The cut number from the destination's name (without ".wav") and the timing notation
// "intro/segue/F" from the timers, "C" for a segue under two seconds; a segue of nothing is the
// whole length and sets the segue timer there. Throws ProcessError when a timer cannot be set.
void PrepareAirDestination(const AirRecord& air, CartRecord& record, const AirDestinationInputs& in);

}  // namespace airfoldex
