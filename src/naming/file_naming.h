#pragma once

// File names and metadata in both directions: a destination file named from fields of its record
// ("Abba - Waterloo.wav"), and metadata read from a source file's name by the source rules.

#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/diagnostics.h"
#include "model/time_text.h"
#include "model/wave_format.h"
#include "naming/naming_rules.h"

namespace airfoldex {

// Removes what the rules' strip flags name (in flag order, letter case counting); on the
// destination side also the characters no file name may hold ("/\:*?<>|" and the double quote);
// on the source side, with TrackNumbers set, a leading track number ("01 Abba": the two digits go,
// the space stays).
std::string StripText(std::string_view text, const NamingRules& rules, NamingSide side);

// The separator of the rules as it appears in a name: "/-/" is " - ", every other "/" a space.
std::string SeparatorText(const NamingRules& rules);

// The field values a destination name is built from, with their texts as Windows-1252.
struct NamingFields {
  std::string artist, title, cutId;
  double introSeconds = 0, segueSeconds = 0, lengthSeconds = 0;
  bool fade = false;
  int track = 0;  // the item's place among those the job names this way, from 1; 0 for none
};

// The file name (no folder) from the fields in the rules' order, ".wav" ended, as UTF-8; empty when
// the chosen fields give no text at all (a name ".wav" would hide the file and collide with the
// next such item, so the caller keeps the file's own name). An intro as long as the item counts
// as none. With TrackNumbers set, the name starts with the track in two
// digits or more and a space ("03 Abba - Waterloo.wav"), the form the source rules take off again. The name
// never leaves its folder: a path separator that a cut number brings becomes "_".
std::string BuildDestinationName(const NamingFields& fields, const NamingRules& rules);

// The fields of a record (the timers through `rules`); a record without a segue gets one two
// seconds before its end, stored in the record, and its timing notation is rewritten from the
// intro and segue (":07/2:58/C").
NamingFields RecordNamingFields(CartRecord& record, const WaveFormat& format, TimerReadRules rules);

// Metadata from a source file's name (without folder; ".wav" and ".WAV" are dropped): the name cut
// at the separator, each part applied by the field at its position (artist, title, intro, segue,
// length, ending). The end timers take the audio's length where they are still 0. A part that
// cannot be applied is noted and the next one still is.
void ReadSourceFileName(std::string_view fileName, const NamingRules& rules, CartRecord& record,
                        const WaveFormat& format, double audioSeconds, Diagnostics* diag = nullptr);

// A name from data made safe as one file name in its folder: "/" and "\" (and on Windows the
// characters it refuses in names, such as ":" and "?") become "_", control characters go, and "."
// and ".." are no names.
std::string SafeFileName(std::string_view name);

}  // namespace airfoldex
