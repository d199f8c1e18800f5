/*
 * Writes and reads the Myriad mediaItem sidecar. RenderMediaItem fills a fixed line template from
 * a cart record and precomputed inputs, turning seconds into Myriad times and the record's start
 * date and time into a Myriad date-time. ParseMediaItem goes the other way: it pulls values out by
 * sequences of nested tags with NestedTagValue and turns times back into whole seconds.
 * ApplyMediaItemToRecord then writes those values into a record, with fixed dates and the timing
 * notation. Tag lookups ignore letter case and decode entities last.
 */
#include "sidecars/media_item.h"

#include <cstdio>
#include <vector>

#include "model/ascii_text.h"
#include "model/time_text.h"
#include "sidecars/xml_text.h"

namespace airfoldex {

namespace {

// Pads to at least two digits; larger values keep all their digits (125 hours gives "125"), and 24
// bytes hold any long long.
std::string TwoDigits(int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
  return buf;
}

// Reads exactly n decimal digits from `at`. A text too short or any non-digit gives -1, so "2a"
// and "" both fail; callers here read two or four digits.
int Number(std::string_view text, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

}  // namespace

std::string SecondsToMyriadTime(int32_t seconds) {
  // A negative duration is written as zero.
  if (seconds < 0) seconds = 0;
  // The hours are written: an item of 100 minutes is 01:40, not 00:40.
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60) +
         ".0000000";
}

// Reads two-character fields at fixed positions 0, 3, 6 and 9 (hh:mm:ss.ff). The min keeps substr
// from throwing when the text is shorter than a position. Example: "00:03:05.5000000" gives 185,
// and then the "50" rounds it up to 186.
int32_t MyriadTimeToSeconds(std::string_view text) {
  const auto part = [&](std::size_t at) {
    return static_cast<int32_t>(ReadNumberPrefix(text.substr(std::min(at, text.size()), 2)));
  };
  int32_t s = part(0) * 3600 + part(3) * 60 + part(6);
  // Only the first two fraction digits count: 49 hundredths round down, 50 or more add one second.
  if (part(9) >= 50) ++s;
  return s;
}

std::string MyriadDateTime(std::string_view date, std::string_view time) {
  // -1 marks a part not read. The form is chosen by where the first separator sits: at 2 it is
  // month-first ("12/31/2030"), at 4 it is year-first ("2030-12-31").
  int y = -1, m = -1, d = -1;
  if (date.size() >= 10 && (date[2] == '/' || date[2] == '-')) {
    m = Number(date, 0, 2), d = Number(date, 3, 2), y = Number(date, 6, 4);
  } else if (date.size() >= 10 && (date[4] == '/' || date[4] == '-')) {
    y = Number(date, 0, 4), m = Number(date, 5, 2), d = Number(date, 8, 2);
  }
  if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31) return {};
  // A time part that is missing or not digits becomes 0 rather than failing, so an empty time
  // gives T00:00:00.
  const int hh = std::max(0, Number(time, 0, 2)), mm = std::max(0, Number(time, 3, 2)),
            ss = std::max(0, Number(time, 6, 2));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.00Z", y, m, d, hh, mm, ss);
  return buf;
}

// Each template entry is one line. Cut, title and artist come from `in.texts` when given,
// otherwise from the record's 8-bit fields, and every non-ASCII character is written as a numeric
// reference. When the record's start date is in no known form, the created stamp falls back to the
// modified stamp.
std::string RenderMediaItem(const CartRecord& record, const MediaItemInputs& in) {
  const std::string q = "\"";
  std::string created = MyriadDateTime(CleanText(record.StartDate), CleanText(record.StartTime));
  if (created.empty()) created = in.modified;
  const std::vector<std::string> lines = {
      "<mediaItem contentType=" + q + "AudioFile" + q + " type=" + q + "song" + q + ">",
      "<mediaId>" + EscapeXmlAsciiUtf8(TextForXml(in.texts.cut, record.CutID.view())) + "</mediaId>",
      "<originalMediaLocation>" + EscapeXmlAsciiUtf8(CleanText(in.fileName)) + "</originalMediaLocation>",
      "<contentExists>Yes</contentExists>",
      "<revision>4</revision>",
      "<title>",
      "<title>" + EscapeXmlAsciiUtf8(TextForXml(in.texts.title, record.Title.view())) + "</title>",
      "<id>0</id>",
      "</title>",
      "<artists>",
      "<artist index=" + q + "1" + q + ">",
      "<name>" + EscapeXmlAsciiUtf8(TextForXml(in.texts.artist, record.Artist.view())) + "</name>",
      "<id>0</id>",
      "</artist>",
      "</artists>",
      "<audioFormat>FormatType=" + q + "WAV" + q + " SampleRate=" + q +
          std::to_string(in.format.SamplesPerSec) + q + " Channels=" + q +
          std::to_string(in.format.Channels) + q + " WAVFormatTag=" + q + "1" + q + "</audioFormat>",
      "<categoryName>Imported</categoryName>",
      "<itemAttributes><itemAttribute stationId=" + q + "0" + q + " type=" + q + "Category" + q +
          " index=" + q + "1" + q + ">",
      "<number>0</number>",
      "</itemAttribute>",
      "</itemAttributes>",
      "<firstReleaseYear></firstReleaseYear>",
      "<timings>",
      "<mediaLength>",
      "<end>" + SecondsToMyriadTime(in.lengthSeconds) + "</end></mediaLength>",
      "<intro><end>" + SecondsToMyriadTime(in.introSeconds) + "</end></intro>",
      "<end>00:00:00.000000</end>",
      "<hook></hook>",
      "<extro><start>" + SecondsToMyriadTime(in.segueSeconds) + "</start></extro>",
      "<referenceLength>00:00:00</referenceLength>",
      "<totalLength>" + SecondsToMyriadTime(in.lengthSeconds) + "</totalLength>",
      "</timings>",
      "<copyright>",
      "<startOffset>00:00:00</startOffset>",
      "<custom index=" + q + "1" + q + ">Normal//Music/End/Male</custom>",
      "</copyright>",
      "<ending>End</ending>",
      "<created>" + created + "</created>",
      "<lastModified>" + in.modified + "</lastModified>",
      "</mediaItem>",
  };
  // LF goes only between lines, so nothing trails the last line before the padding step.
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  // Its readers take a document of even length; a line break (not a NUL, which no XML reader
  // accepts) evens an odd one.
  if (out.size() % 2 != 0) out.push_back('\n');
  return out;
}

// Positions found in the lower-cased copies are used to cut the value from the original text, so
// the value keeps its letter case.
std::string NestedTagValue(std::string_view text, std::string_view openingTags, bool second) {
  const std::string lower = ToLowerAscii(text);
  const std::string open = ToLowerAscii(openingTags);
  // The closing sequence: the opening tags closed in reverse order.
  std::vector<std::string> tags;
  // Collects each name between "<" and ">": "<intro><end>" gives intro and end, so the closing
  // sequence is "</end></intro>". An unclosed "<" stops the collection.
  for (std::size_t at = open.find('<'); at != std::string::npos; at = open.find('<', at + 1)) {
    const std::size_t end = open.find('>', at);
    if (end == std::string::npos) break;
    tags.push_back(open.substr(at + 1, end - at - 1));
  }
  std::string closing;
  for (auto it = tags.rbegin(); it != tags.rend(); ++it) closing += "</" + *it + ">";
  std::size_t at = lower.find(open);
  // With `second`, the search restarts past the first occurrence. In "<title><title>X</title>"
  // this finds the inner tag, and the value runs to the first "</title>".
  if (second && at != std::string::npos) at = lower.find(open, at + open.size());
  if (at == std::string::npos) return {};
  const std::size_t from = at + open.size();
  const std::size_t to = lower.find(closing, from);
  if (to == std::string::npos) return {};
  std::string value(text.substr(from, to - from));
  // Strips any further copies of the opening tag left inside the value, matched regardless of
  // case.
  if (second) {
    for (std::size_t p = ToLowerAscii(value).find(open); p != std::string::npos;
         p = ToLowerAscii(value).find(open)) {
      value.erase(p, open.size());
    }
  }
  return DecodeXmlEntities(value);
}

// The first <name> is taken as the artist, which in the rendered template is the artist's name.
// The title uses `second` to skip the outer <title> wrapper, and an absent tag gives an empty
// text.
MediaItemValues ParseMediaItem(std::string_view text) {
  MediaItemValues v;
  v.artist = NestedTagValue(text, "<name>");
  v.title = NestedTagValue(text, "<title>", true);
  v.mediaId = NestedTagValue(text, "<mediaId>");
  v.introSeconds = MyriadTimeToSeconds(NestedTagValue(text, "<intro><end>"));
  v.lengthSeconds = MyriadTimeToSeconds(NestedTagValue(text, "<totalLength>"));
  v.segueSeconds = MyriadTimeToSeconds(NestedTagValue(text, "<extro><start>"));
  return v;
}

// The four dates and times are fixed values, not taken from the sidecar.
void ApplyMediaItemToRecord(const MediaItemValues& v, CartRecord& record, const WaveFormat& format) {
  SetFixedTextNulPadded(record.Artist, CleanText(v.artist));
  SetFixedTextNulPadded(record.Title, CleanText(v.title));
  SetFixedTextNulPadded(record.CutID, CleanText(v.mediaId));
  SetFixedTextNulPadded(record.StartDate, "01/01/2001");
  SetFixedTextNulPadded(record.StartTime, "00:00:01");
  SetFixedTextNulPadded(record.EndDate, "12/31/2037");
  SetFixedTextNulPadded(record.EndTime, "23:59:59");
  SetStandardTimers(record, format, v.introSeconds, v.segueSeconds, v.lengthSeconds);
  // An intro as long as the whole item is written as no intro in the notation; the timers set
  // above still get the full value.
  const int32_t intro = v.introSeconds == v.lengthSeconds ? 0 : v.introSeconds;
  SetFixedTextNulPadded(record.UserDef,
                        FormatMinSec(intro, true) + "\\" + FormatMinSec(v.segueSeconds, false) + "\\C");
}

}  // namespace airfoldex
