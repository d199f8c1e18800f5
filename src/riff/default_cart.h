#pragma once

// The record a source gets when it carries no cart chunk (or before a reader applies values of
// its own): the chunk's fixed defaults, the audio length, post timers for intro, audio start and
// end and segue, and the timing notation in UserDef.

#include <cstdint>
#include <string>

#include "model/cart_record.h"
#include "model/time_text.h"
#include "model/wave_format.h"

namespace airfoldex {

// How a source system's default record takes its length and timers.
enum class DefaultCartStyle {
  Standard,  // the length from the audio; timers from LIST/INFO values or the length
  Maestro,   // a .daf header: the length from its data length, the seconds stored as they are
  Mp3,       // a decoded MP3: intro and segue from the ID3 values
};

// What other readers left for the current file that the default record takes into account.
struct DefaultCartInputs {
  WaveFormat Format;
  uint64_t DataSize = 0;  // audio bytes
  DefaultCartStyle Style = DefaultCartStyle::Standard;
  TimerReadRules TimerRules;
  bool ListFound = false;      // a LIST/INFO chunk was read
  bool ScotFound = false;      // a scot chunk was read
  std::string Isrf;            // LIST/INFO intro, milliseconds
  std::string Imed;            // LIST/INFO segue, milliseconds
  std::string Id3Intro;        // ID3 intro, milliseconds
  std::string Id3Segue;        // ID3 segue, milliseconds
  std::string Id3Ending;       // ID3 ending value
  std::string Id3Year;         // ID3 year value
  double DafIntroSeconds = 0;  // the intro of a Maestro .daf header
};

struct DefaultCartResult {
  bool Ok = false;
  std::string Problem;  // why the build ended early
  std::string Ending;   // "C" or "F": the ending value after the build
  double WholeLength = 0;  // the length in whole seconds, raised, as the notation writes it
  // The intro, segue and length texts of a Maestro source, for its log line.
  std::string MaestroIntro, MaestroSegue, MaestroLength;
};

// Builds the default record into `record`. The ID3 form brings in the ending and the year of the
// ID3 values. An arithmetic problem ends the build (Ok false) with the fields set so far kept.
DefaultCartResult BuildDefaultCart(CartRecord& record, const DefaultCartInputs& in, bool id3Form);

}  // namespace airfoldex
