#pragma once

// The XMLDAT sidecar of RCS NextGen and Zetta: an XML file of the WAV's name beside it. Read by
// its tags into the record of a source; written in 33 fixed lines beside a destination.

#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/log_values.h"
#include "model/wave_format.h"

namespace airfoldex {

// The values of one sidecar, as text (8-bit, Windows-1252).
struct XmldatRecord {
  std::string Cart, Cut, Title, Artist, Intro_1, Intro_2, Intro_3, Length, Runtime, Outro, Ending, Year,
      Start_Time, End_Time, Modified_Time;
  bool operator==(const XmldatRecord&) const = default;
};

// The values of a sidecar's text: by tag (letter case ignored), entities decoded. An Ending the
// sidecar does not give is "F" when Length exceeds Runtime by more than a second, else "C".
XmldatRecord ParseXmldat(std::string_view text);

// Moves the values into the record: artist, title, cut number, OutCue; intro, length and runtime
// rounded up to whole seconds as timers; dates and times; the timing notation ":08/3:05/F".
// Returns the log's times (seconds) and ending.
LogValues ApplyXmldatToRecord(const XmldatRecord& x, CartRecord& record, const WaveFormat& format);

// What a destination's sidecar says besides the record.
struct XmldatWriteInputs {
  std::string destinationFileName;  // the WAV written (UTF-8)
  std::string now;                  // the current date and time, "12/11/2026 7:45:13 PM"
  std::string sidecarPath;          // where the sidecar goes, for its File_Name line (UTF-8)
  RecordTexts texts;                // title and artist with every character a source gave
  // The times, already in their notation (see XmldatTimes).
  std::string length, intro, crossFade;
  std::string listYear;  // a PlayItLive/PlayoutONE source's LIST/INFO year; empty for others
};

// The times of the sidecar lines: milliseconds for a PlayItLive/PlayoutONE source, "mm:ss" for
// the others (the cross fade then is the segue start).
struct XmldatTimes {
  std::string length, intro, crossFade;
};
XmldatTimes XmldatTimesFor(double lengthSeconds, double introSeconds, double segueSeconds, bool milliseconds);

// The Cart value of a destination: its name before the first ".wav" (any letter case), cleaned.
std::string XmldatCartOf(std::string_view destinationFileName);

// The sidecar's text: 33 lines, CR LF, values escaped.
std::string RenderXmldat(const CartRecord& record, const XmldatWriteInputs& in);

}  // namespace airfoldex
