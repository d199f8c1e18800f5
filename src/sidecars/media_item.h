#pragma once

// The mediaItem sidecar of Myriad: an XML document of the WAV's name beside it, written from a
// fixed template, read by its tags.

#include <string>
#include <string_view>

#include "model/cart_record.h"
#include "model/wave_format.h"

namespace airfoldex {

// Myriad time: "hh:mm:ss.0000000" from whole seconds (185 gives "00:03:05.0000000").
std::string SecondsToMyriadTime(int32_t seconds);
// Whole seconds of a Myriad time: hours, minutes, seconds, and one more for 50 hundredths or more.
int32_t MyriadTimeToSeconds(std::string_view text);
// "yyyy-mm-ddThh:mm:ss.00Z" from a date ("mm/dd/yyyy", "yyyy/mm/dd" or "yyyy-mm-dd") and a time
// "hh:mm:ss"; empty when the date is none of these.
std::string MyriadDateTime(std::string_view date, std::string_view time);

struct MediaItemInputs {
  WaveFormat format;
  std::string fileName;  // the destination's name (UTF-8)
  RecordTexts texts;     // cut, title and artist with every character a source gave
  int32_t introSeconds = 0, segueSeconds = 0, lengthSeconds = 0;  // whole seconds
  std::string modified;  // the current date and time as Myriad date-time
};

// The document (LF between lines, none at the end; one NUL appended when its length is odd).
std::string RenderMediaItem(const CartRecord& record, const MediaItemInputs& in);

// The values a Myriad source takes from its sidecar.
struct MediaItemValues {
  std::string artist, title, mediaId;
  int32_t introSeconds = 0, lengthSeconds = 0, segueSeconds = 0;
};
MediaItemValues ParseMediaItem(std::string_view text);

// The value between a sequence of opening tags ("<intro><end>") and the matching closing ones
// ("</end></intro>"), letter case ignored. `second`: from the second occurrence of a single
// tag, with copies of the tag removed (the inner <title> of <title><title>..</title>).
std::string NestedTagValue(std::string_view text, std::string_view openingTags, bool second = false);

// The record of a Myriad source without cart chunk, over its default record: texts, timers
// (the intro, segue and length), the dates Myriad items get, and "intro\segue\C".
void ApplyMediaItemToRecord(const MediaItemValues& v, CartRecord& record, const WaveFormat& format);

}  // namespace airfoldex
