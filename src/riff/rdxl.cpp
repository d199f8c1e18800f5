/*
 * Builds, finds and reads the rdxl chunk. BuildRdxlChunk writes a fixed list of XML lines from the
 * record's texts and the timer values in RdxlInputs, then pads the text to an even size and puts
 * the id and size in front of it. FindRdxl returns the raw text of the first chunk that starts
 * with "<cart>". ApplyRdxlToRecord uses TagValue to take single values out of that text and writes
 * the artist, title, cut, dates, timers and the backslash timing notation into the record.
 * RdxlYearOf takes the year out of that notation, which is where RdxlInputs gets it.
 */
#include "riff/rdxl.h"

#include <cmath>

#include "model/ascii_text.h"
#include "model/text_codec.h"
#include "model/time_text.h"
#include "riff/bytes.h"
#include "sidecars/xml_text.h"

namespace airfoldex {

namespace {

constexpr uint64_t kSearchWindow = 8192;

// Texts are UTF-8 in the chunk, escaped for XML.
std::string Escape(std::string_view cp1252) { return EscapeXml(Cp1252ToUtf8(cp1252)); }

// The value is multiplied by 1000 and rounded half to even, so 12.5 seconds gives 12500.
std::string Millis(double seconds) { return NumberText(RoundHalfEven(seconds * 1000)); }

// A tag's value: the text between <tag> and </tag>, letter case ignored; the five entities and
// numeric references decoded; UTF-8 made Windows-1252 (other bytes taken as they are).
std::string TagValue(std::string_view text, std::string_view tag, bool numeric) {
  // The search runs on a lower-cased copy, which has the same length as the original, but the
  // value is cut from the original text so its letter case is kept. Because the "<" is part of the
  // search, "endpoint" does not match inside "<segueEndPoint>".
  const std::string lower = ToLowerAscii(text);
  const std::string open = "<" + ToLowerAscii(tag) + ">";
  const std::size_t at = lower.find(open);
  // The closing tag is looked for only after the opening one. When there is no opening tag, `to`
  // is also npos, so one check covers both cases.
  const std::size_t to =
      at == std::string::npos ? at : lower.find("</" + ToLowerAscii(tag) + ">", at + open.size());
  if (to == std::string::npos) return numeric ? "0" : "";
  std::string value(text.substr(at + open.size(), to - at - open.size()));
  value = DecodeXmlEntities(value, false);
  // The conversion runs only when ValidUtf8 leaves the value unchanged. Any other value keeps its
  // bytes as they are.
  if (ValidUtf8(value) == value) value = Utf8ToCp1252(value);
  // A blank value or "-1" counts as 0, so a point that is not set reads as zero seconds.
  if (numeric && (CleanText(value).empty() || CleanText(value) == "-1")) return "0";
  return value;
}

}  // namespace

std::string BuildRdxlChunk(const CartRecord& record, const RdxlInputs& in) {
  const std::string lines[] = {
      "<cart>",
      "  <number>" + EscapeXml(TextForXml(in.texts.cut, record.CutID.view())) + "</number>",
      "  <title>" + EscapeXml(TextForXml(in.texts.title, record.Title.view())) + "</title>",
      "  <artist>" + EscapeXml(TextForXml(in.texts.artist, record.Artist.view())) + "</artist>",
      "  <year>" + Escape(CleanText(in.year)) + "</year>",
      "  <cutList>",
      "  <cut>",
      "  <startPoint>0</startPoint>",
      "  <endPoint>" + Millis(in.endSeconds) + "</endPoint>",
      "  <segueStartPoint>" + Millis(in.segueSeconds) + "</segueStartPoint>",
      "  <segueEndPoint>" + Millis(in.endSeconds) + "</segueEndPoint>",
      "  <segueGain>-3000</segueGain>",
      "  <talkStartPoint>0</talkStartPoint>",
      "  <talkEndPoint>" + Millis(in.introSeconds) + "</talkEndPoint>",
      "  </cut>",
      "  </cutList>",
      "</cart>",
  };
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  // A RIFF chunk must have an even size. The pad NUL is counted in the size written next, so a
  // 301-byte text is stored with size 302.
  if (text.size() % 2 != 0) text.push_back('\0');
  bytes::Writer w;
  w.raw("rdxl");
  w.le32(static_cast<uint32_t>(text.size()));
  w.raw(text);
  return w.data();
}

std::string RdxlYearOf(std::string_view userDef) {
  const std::string u = CleanText(userDef);
  std::size_t at = 0;
  // Skips three separators of either kind. For "0:10/0:05/C/1999", `at` ends up on "1999". A
  // notation with fewer than three separators has no year.
  for (int separators = 0; separators < 3; ++separators) {
    at = u.find_first_of("/\\", at);
    if (at == std::string::npos) return {};
    ++at;
  }
  const std::size_t end = u.find_first_of("/\\", at);
  const std::string year = u.substr(at, end == std::string::npos ? std::string::npos : end - at);
  return year.size() == 4 && year.find_first_not_of("0123456789") == std::string::npos ? year : std::string();
}

std::optional<std::string> FindRdxl(const SourceFile& file, Diagnostics* diag) {
  if (!file.open()) return std::nullopt;
  const std::string window = file.Read(0, kSearchWindow);
  for (std::size_t at = bytes::FindId(window, "rdxl"); at != std::string_view::npos;
       at = bytes::FindId(window, "rdxl", at + 4)) {
    // Only an id followed by its size and then "<cart>" counts. The same four bytes appearing
    // inside other data are skipped.
    if (file.Read(at + 8, 6) != "<cart>") continue;
    const uint32_t size = file.Le32At(at + 4);
    // The text is read from the file at its stated size and is not limited to the search window. A
    // short read is still returned, with a diagnostic noted.
    std::string text = file.Read(at + 8, size);
    if (text.size() < size && diag) {
      diag->push_back(Diagnostic{"rdxl-short", "rdxl", at, "the rdxl chunk runs past the end of the file"});
    }
    return text;
  }
  return std::nullopt;
}

void ApplyRdxlToRecord(std::string_view text, CartRecord& record, const WaveFormat& format) {
  SetFixedTextNulPadded(record.Artist, CleanText(TagValue(text, "artist", false)));
  SetFixedTextNulPadded(record.Title, CleanText(TagValue(text, "title", false)));
  SetFixedTextNulPadded(record.CutID, CleanText(TagValue(text, "number", false)));
  // The chunk holds points in milliseconds, and the record uses seconds, so 5400 becomes 5.4.
  double intro = ReadNumberPrefix(TagValue(text, "talkendpoint", true)) / 1000;
  const double length = ReadNumberPrefix(TagValue(text, "endpoint", true)) / 1000;
  const double segue = ReadNumberPrefix(TagValue(text, "seguestartpoint", true)) / 1000;
  const std::string start = TagValue(text, "startdatetime", false);
  const std::string end = TagValue(text, "enddatetime", false);
  // "2020-01-31T06:00:00": the date as "01/31/2020", the time as it stands. A chunk without the
  // value leaves the record's.
  const auto date = [](const std::string& dt) {
    const std::string d = dt.substr(0, 10);
    if (d.size() == 10 && (d[4] == '-' || d[4] == '/'))
      return d.substr(5, 2) + "/" + d.substr(8, 2) + "/" + d.substr(0, 4);
    return d;
  };
  if (!CleanText(start).empty()) {
    SetFixedTextNulPadded(record.StartDate, date(start));
    // The time is the eight characters after the "T", for example "06:00:00". A value of 11
    // characters or fewer gives an empty time.
    SetFixedTextNulPadded(record.StartTime, start.size() > 11 ? start.substr(11, 8) : std::string());
  }
  if (!CleanText(end).empty()) {
    SetFixedTextNulPadded(record.EndDate, date(end));
    SetFixedTextNulPadded(record.EndTime, end.size() > 11 ? end.substr(11, 8) : std::string());
  }
  // The timers are set before the intro is cleared, so only the notation loses an intro that
  // equals the length, including the case where both are zero.
  SetStandardTimers(record, format, intro, segue, length);
  if (intro == length) intro = 0;
  std::string userDef =
      FormatMinSec(RoundHalfEven(intro), true) + "\\" + FormatMinSec(RoundHalfEven(segue), false) + "\\C";
  const std::string year = CleanText(TagValue(text, "year", false));
  if (!year.empty()) userDef += "\\" + year;
  SetFixedTextNulPadded(record.UserDef, userDef);
}

}  // namespace airfoldex
