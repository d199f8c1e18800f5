/*
 * Reads and writes the XMLDAT sidecar. ParseXmldat takes each value by its tag into an
 * XmldatRecord, and ApplyXmldatToRecord turns that record's millisecond or "mm:ss" times into
 * whole-second timers, dates and a timing notation in the CartRecord, returning the log's values.
 * For writing, XmldatTimesFor prepares the time texts and XmldatCartOf the Cart name, both for the
 * XmldatWriteInputs that RenderXmldat turns into fixed CR LF lines. The helpers convert times,
 * dates and years between the sidecar's text and the record's fields.
 */
#include "sidecars/xmldat.h"

#include <cstdio>
#include <utility>

#include "model/ascii_text.h"
#include "model/time_text.h"
#include "sidecars/xml_text.h"

namespace airfoldex {

namespace {

// A 1-based substring: from1 0 or past the end gives an empty string, and n may run past the end.
std::string Mid(std::string_view text, std::size_t from1, std::size_t n = std::string_view::npos) {
  if (from1 == 0 || from1 > text.size()) return {};
  return std::string(text.substr(from1 - 1, n));
}

// A line of 8-bit text.
std::string Line(std::string_view tag, std::string_view value) {
  return "   <" + std::string(tag) + ">" + EscapeXmlAscii(value) + "</" + std::string(tag) + ">";
}

// A line of UTF-8 text: the document is ASCII, every other character a reference.
std::string LineUtf8(std::string_view tag, std::string_view value) {
  return "   <" + std::string(tag) + ">" + EscapeXmlAsciiUtf8(value) + "</" + std::string(tag) + ">";
}

// A time of the sidecar in milliseconds. Zetta writes milliseconds; sidecars made for other
// sources carry minutes and seconds ("03:05"), which read as what they say.
double Milliseconds(std::string_view value) {
  if (CleanText(value).empty()) return 0;
  // "03:05" is read as minutes and seconds, giving 185000.
  if (value.find(':') != std::string_view::npos) return TimeTextSeconds(TrimBlanks(value)) * 1000;
  return ReadNumberPrefix(value);
}

// A date and time "mm/dd/yyyy hh:mm:ss" as the record keeps them, from the sidecar's text. A
// date written without leading zeros ("1/5/2026 7:45:13 PM", the general date the sidecars we
// write carry) is widened and a 12-hour time made 24-hour; a text that is neither keeps the
// fixed places: the date in its first 10 characters, the time from its 12th.
std::pair<std::string, std::string> DateAndTime(std::string_view text) {
  const std::string t = CleanText(text);
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char ampm[3] = {};
  // n counts the fields matched: 3 for a date alone, 6 with a time, 7 with AM/PM.
  const int n = std::sscanf(t.c_str(), "%d/%d/%d %d:%d:%d %2[AaPp]", &month, &day, &year, &hour, &minute,
                            &second, ampm);
  if (n >= 3 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1000 && year <= 9999) {
    if (n >= 7) {
      const bool pm = ampm[0] == 'P' || ampm[0] == 'p';
      // 12 AM becomes hour 0 and 12 PM stays 12. For example, "1/5/2026 7:45:13 PM" gives hour 19,
      // so the result is "01/05/2026" and "19:45:13".
      if (hour == 12) hour = 0;
      if (pm) hour += 12;
    }
    // A partly matched time (n of 4 or 5) is dropped, not kept in part.
    if (n < 6) hour = minute = second = 0;
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", month, day, year);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour % 24, minute % 60, second % 60);
    return {date, time};
  }
  // This fallback takes its slices from the text as given, not from the cleaned copy.
  return {Mid(text, 1, 10), Mid(text, 12, 8)};
}

// A two-character year widened: 30 and below in this century, above in the last.
std::string WidenedYear(std::string year) {
  // "30" becomes "2030" and "31" becomes "1931"; years of any other length are returned unchanged.
  if (year.size() == 2) year = (ReadNumberPrefix(year) <= 30 ? "20" : "19") + year;
  return year;
}

}  // namespace

XmldatRecord ParseXmldat(std::string_view text) {
  XmldatRecord x;
  x.Artist = XmlTagValue(text, "artist");
  x.Cart = XmlTagValue(text, "cart");
  x.Ending = XmlTagValue(text, "ending");
  x.Intro_1 = XmlTagValue(text, "intro_1");
  x.Intro_2 = XmlTagValue(text, "intro_2");
  x.Intro_3 = XmlTagValue(text, "intro_3");
  x.Length = XmlTagValue(text, "length");
  x.Runtime = XmlTagValue(text, "runtime");
  x.Title = XmlTagValue(text, "title");
  x.Year = XmlTagValue(text, "year");
  x.Start_Time = XmlTagValue(text, "start_time");
  x.End_Time = XmlTagValue(text, "end_time");
  x.Modified_Time = XmlTagValue(text, "modified_time");
  x.Outro = XmlTagValue(text, "outro");
  // When Length exceeds Runtime by more than a second, Ending is "F" whatever the sidecar said.
  // For example, 185000 against 183500 differs by 1500. Otherwise only an empty Ending is filled
  // with "C".
  if (Milliseconds(x.Length) - Milliseconds(x.Runtime) > 1000) x.Ending = "F";
  if (CleanText(x.Ending).empty()) x.Ending = "C";
  return x;
}

LogValues ApplyXmldatToRecord(const XmldatRecord& x, CartRecord& record, const WaveFormat& format) {
  SetFixedTextNulPadded(record.Artist, CleanText(x.Artist));
  SetFixedTextNulPadded(record.Title, CleanText(x.Title));
  SetFixedTextNulPadded(record.CutID, CleanText(x.Cart));
  SetFixedTextNulPadded(record.OutCue, CleanText(x.Ending));

  // The intro comes from Intro_3 only; Intro_1 and Intro_2 are not used here.
  double intro = Milliseconds(x.Intro_3);
  if (intro < 1000) intro = 0;  // intros under a second are none
  const double length = Milliseconds(x.Length);
  double runtime = Milliseconds(x.Runtime);
  // A missing or zero runtime means the segue starts at the end.
  if (runtime == 0) runtime = length;
  const double introSeconds = RoundUp(intro / 1000);
  const double lengthSeconds = RoundUp(length / 1000);
  const double runtimeSeconds = RoundUp(runtime / 1000);
  SetTimer(record, format, "INT ", NumberText(introSeconds), false);
  SetTimer(record, format, "AUDe", NumberText(lengthSeconds), false);
  SetTimer(record, format, "SEGs", NumberText(runtimeSeconds), false);
  SetTimer(record, format, "SEGe", NumberText(lengthSeconds), false);

  const auto [startDate, startTime] = DateAndTime(x.Start_Time);
  const auto [endDate, endTime] = DateAndTime(x.End_Time);
  SetFixedTextNulPadded(record.StartDate, startDate);
  SetFixedTextNulPadded(record.StartTime, startTime);
  SetFixedTextNulPadded(record.EndDate, endDate);
  SetFixedTextNulPadded(record.EndTime, endTime);

  // This is computed from the rounded seconds, so it can differ from the Ending the sidecar gave.
  // For example, 186 and 183 differ by 3, giving "F".
  const std::string ending = lengthSeconds - runtimeSeconds > 2 ? "F" : "C";
  SetFixedTextNulPadded(record.UserDef, FormatMinSec(RoundHalfEven(introSeconds), true) + "/" +
                                            FormatMinSec(RoundHalfEven(runtimeSeconds), false) + "/" +
                                            ending);
  LogValues log;
  log.LogIntro = NumberText(introSeconds);
  log.LogLength = NumberText(lengthSeconds);
  log.LogSegue = NumberText(runtimeSeconds);
  // The log keeps the sidecar's Ending, not the ending computed above.
  log.LogEnding = CleanText(x.Ending);
  return log;
}

XmldatTimes XmldatTimesFor(double lengthSeconds, double introSeconds, double segueSeconds,
                           bool milliseconds) {
  XmldatTimes t;
  if (milliseconds) {
    t.length = NumberText(lengthSeconds * 1000);
    t.intro = NumberText(RoundHalfEven(introSeconds * 1000));
    // The cross fade is the time from the segue to the end. For example, a length of 185 and a
    // segue of 180 give "5000"; a segue of 0 gives "0". The intro is rounded to whole
    // milliseconds, while the length is not.
    t.crossFade = segueSeconds == 0 ? "0" : NumberText((lengthSeconds - segueSeconds) * 1000);
  } else {
    t.length = FormatMinSecRounded(lengthSeconds, false);
    t.intro = FormatMinSecRounded(introSeconds, false);
    t.crossFade = FormatMinSecRounded(segueSeconds, false);
  }
  return t;
}

std::string XmldatCartOf(std::string_view destinationFileName) {
  std::string cart = CleanText(destinationFileName);
  // The search runs on a lowered copy of the same length, so its index also holds for cart. For
  // example, "Song.WAV" gives "Song".
  const std::size_t wav = ToLowerAscii(cart).find(".wav");
  if (wav != std::string::npos) cart.resize(wav);
  return cart;
}

std::string RenderXmldat(const CartRecord& record, const XmldatWriteInputs& in) {
  // The ending: OutCue "fade" or "cold" says it; else an "F" in the timing notation.
  const std::string outCue = ToLowerAscii(CleanText(record.OutCue));
  std::string ending;
  if (outCue == "fade") {
    ending = "F";
  } else if (outCue == "cold") {
    ending = "C";
  } else {
    // Any "F" or "f" in UserDef counts, not only the one after the last "/".
    const std::string_view u = record.UserDef.view();
    ending = (u.find('F') != std::string_view::npos || u.find('f') != std::string_view::npos) ? "F" : "C";
  }
  // The far future: the current year made 2037 wherever it appears.
  const std::string dateText = in.now.substr(0, in.now.find(' '));
  const std::string year = dateText.size() >= 4 ? dateText.substr(dateText.size() - 4) : std::string();
  // Every occurrence of the year is replaced. For example, "12/11/2026 7:45:13 PM" becomes
  // "12/11/2037 7:45:13 PM".
  const std::string farFuture = year.empty() ? in.now : ReplaceAll(in.now, year, "2037");
  std::string fileName = in.sidecarPath;
  // Every ".xml" is replaced, matching letter case exactly.
  fileName = ReplaceAll(std::move(fileName), ".xml", ".wav");

  const std::string lines[] = {
      "<XMLDAT>",
      "<Version>1</Version>",
      LineUtf8("Cart", XmldatCartOf(in.destinationFileName)),
      "   <Cut>1</Cut>",
      "   <Type>2</Type>",
      "   <Licensor></Licensor>",
      "   <Category></Category>",
      LineUtf8("Title", TextForXml(in.texts.title, record.Title.view())),
      Line("Start_Time", in.now),
      Line("End_Time", farFuture),
      Line("Archive_Time", farFuture),
      Line("Modified_Time", in.now),
      LineUtf8("File_Name", fileName),
      Line("Length", in.length),
      "   <Outro>0</Outro>",
      "   <Comments></Comments>",
      Line("Erase_Time", farFuture),
      LineUtf8("Artist", TextForXml(in.texts.artist, record.Artist.view())),
      "   <Artist_2></Artist_2>",
      "   <Label_ID></Label_ID>",
      "   <Label></Label>",
      "   <Composer></Composer>",
      Line("Intro_1", in.intro),
      Line("Intro_3", in.intro),
      "   <HookStart></HookStart>",
      "   <HookEnd></HookEnd>",
      "   <HookFadeUp>0</HookFadeUp>",
      "   <HookFadeDown>0</HookFadeDown>",
      Line("Cross_Fade", in.crossFade),
      Line("Ending", ending),
      Line("Year", WidenedYear(CleanText(in.listYear))),
      "   <Format>AX-WAV</Format>",
      "</XMLDAT>",
  };
  std::string out;
  // Every line, the last one included, ends with CR LF.
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace airfoldex
