#pragma once

// The packed file names of Arrakis and NextKast: cut number, title, artist with its type, intro,
// outro, type, dates and length joined with "+" into the audio file's name. Decoded into the
// record of a source, built from the record for a destination.

#include <cstddef>
#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/diagnostics.h"
#include "model/time_text.h"
#include "model/wave_format.h"

namespace airfoldex {

// The longest file name the file systems take, in bytes of UTF-8.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The fields of a source's packed name (Windows-1252).
struct PackedNameParts {
  std::string PackedCut;       // field 0; the whole name without ".wav" when it holds no "+"
  std::string PackedTitle;     // field 1
  std::string PackedArtist;    // field 2 before its "[type]"
  std::string PackedType;      // the type between "[" and "]" at the end of field 2
  std::string PackedIntro;     // field 3: seconds, or minutes and two digits of seconds ("115")
  std::string PackedOutro;     // field 4, likewise: the length after the segue starts
  std::string PackedCategory;  // field 5
  std::string PackedStart;     // field 6, "_" read as "/"
  std::string PackedEnd;       // field 7, likewise
  std::string PackedAudStart;  // field 8
  std::string PackedLength;    // the audio's length text ("03:05"), given by the caller
  std::string PackedTail;      // field 10

  bool operator==(const PackedNameParts&) const = default;
};

// Splits a file name (a folder before it is ignored) at every "+". Missing fields stay empty.
PackedNameParts DecodePackedName(std::string_view fileName, std::string_view audioLengthText);

// The seconds of a packed time: up to two digits are seconds, more are minutes followed by two
// digits of seconds (the name has no room for a colon: "115" is 1:15); "1:15" and "7.5" as written.
double PackedTimeSeconds(std::string_view text);

// A fresh record from the parts: cut number, title, artist, category, the five standard timers
// from the intro, the outro and the audio's length, the dates (the end held at 2037 for the type
// "M" and for ends after 2023) and the timing notation "intro/length/ending". False when a timer
// cannot be set; the record keeps what was set.
bool ApplyPackedName(const PackedNameParts& parts, CartRecord& record, const WaveFormat& format,
                     uint64_t audioBytes, Diagnostics* diag = nullptr);

// The packed name of a destination (Windows-1252, no folder):
// "cut+title+artist[T]+intro+outro+T+start+end+0+length_0+.wav", T the category's first letter or
// "M". Texts lose their colons and control characters; "/", "\" and "+" in them become "_", so the
// name stays one name in the destination folder and splits back into the same fields.
std::string EncodePackedName(const CartRecord& record, const WaveFormat& format, TimerReadRules rules,
                             std::string_view audioLengthText);

// The same name in UTF-8, the cut, title and artist taken from `texts` where given (a file name
// holds every character a source gave).
std::string EncodePackedNameUtf8(const CartRecord& record, const WaveFormat& format, TimerReadRules rules,
                                 std::string_view audioLengthText, const RecordTexts& texts);

// A text of the record as a packed name holds it: without its colons and control characters,
// "/", "\", "+" and the characters Windows refuses in a name made "_".
std::string PackedNamePart(std::string_view text);

// A text as one file name's part: "/", "\" and NUL become "_", and "." or ".." become "_" or "__".
// For a decoded cut number that names the destination.
std::string SafeFileNamePart(std::string_view text);

// True when a name (Windows-1252) fits the file system: at most kMaxFileNameBytes once UTF-8.
bool FileNameFits(std::string_view cp1252Name);

}  // namespace airfoldex
