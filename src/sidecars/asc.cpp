/*
 * Renders the Maestro/DCS ASC cart text from a CartRecord. Timers are read in whole seconds and
 * written as "mm:ss" or "hh:mm:ss.00", and dates are reparsed into "m/d/yyyy" with an optional
 * year cap. Small helpers parse and check calendar dates; AscPathFor and AscCartNumberOf derive
 * the file's path and the cart number from a name.
 */
#include "sidecars/asc.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "model/ascii_text.h"
#include "model/platform.h"
#include "model/text_codec.h"

namespace airfoldex {

namespace {

struct Ymd {
  int year = 0, month = 0, day = 0;
};

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must lie in 1 to 12. ParseDate tests the month before calling this, and the ||
  // short-circuits, so the table index stays in range.
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// "yyyy-mm-dd", "yyyy/mm/dd", "mm/dd/yyyy" (one-digit months and days too) as a calendar date.
std::optional<Ymd> ParseDate(std::string_view text) {
  // Any dash makes '-' the separator, so "2024/03-05" splits into two parts and is refused.
  const char separator = text.find('-') != std::string_view::npos ? '-' : '/';
  const std::vector<std::string> parts = SplitText(text, separator);
  if (parts.size() != 3) return std::nullopt;
  for (const auto& part : parts) {
    if (part.empty() || part.size() > 4 || part.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
  }
  // stoi cannot overflow here, because each part was checked to be one to four digits.
  const auto n = [&parts](std::size_t i) { return std::stoi(parts[i]); };
  Ymd d;
  // Year-first wins. "2024-3-5" gives 2024/3/5, while "12/05/2024" (sizes 2,2,4) takes the slash
  // branch as month 12, day 5. A year-last date with dashes is refused.
  if (parts[0].size() == 4 && parts[1].size() <= 2 && parts[2].size() <= 2) {
    d = {n(0), n(1), n(2)};
  } else if (separator == '/' && parts[2].size() == 4 && parts[0].size() <= 2 && parts[1].size() <= 2) {
    d = {n(2), n(0), n(1)};
  } else {
    return std::nullopt;
  }
  // "2023-02-29" is refused because February 2023 has 28 days.
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(d.year, d.month))
    return std::nullopt;
  return d;
}

// Whole seconds of a timer: positions are never before the start.
int32_t TimerSeconds(const CartRecord& record, const AscInputs& in, std::string_view id) {
  return std::max(0, RoundHalfEven(GetTimerSeconds(record, in.format, id, in.timerRules)));
}

// "mm:ss": two minute digits at least, minutes of 100 and more whole.
std::string MinutesSeconds(int32_t seconds) {
  const std::string text = FormatMinSec(seconds, false);
  // A one-digit minute such as "5:07" becomes "05:07"; longer minute texts are left alone.
  return text.find(':') == 1 ? "0" + text : text;
}

std::string HoursMinutesSeconds(int32_t seconds) {
  char buffer[32];
  // 3725 seconds gives "01:02:05.00". Hours past 99 simply widen the field.
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.00", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buffer;
}

}  // namespace

std::filesystem::path AscPathFor(const std::filesystem::path& destination) {
  std::filesystem::path out = destination;
  // The match ignores case, so "SONG.WAV" becomes "SONG.asc" but "song.mp3" becomes
  // "song.mp3.asc".
  if (EqualsNoCase(destination.extension().string(), ".wav")) {
    out.replace_extension(".asc");
  } else {
    out += ".asc";
  }
  return out;
}

std::string AscCartNumberOf(const std::filesystem::path& ascPath) {
  std::string name = PathUtf8(ascPath.filename());
  // The ".asc" ending is removed in any letter case before the name is converted from UTF-8.
  if (EndsWithNoCase(name, ".asc")) name.resize(name.size() - 4);
  return Utf8ToCp1252(name);
}

std::string AscDate(std::string_view date, int lastYear) {
  const std::string text = CleanText(date);
  auto d = ParseDate(text);
  if (!d) return text;
  if (d->year > lastYear) {
    d->year = lastYear;
    // With lastYear 2037, "2/29/2040" becomes "2/28/2037".
    d->day = std::min(d->day, DaysIn(d->year, d->month));  // 29 February of a year without one
  }
  return std::to_string(d->month) + "/" + std::to_string(d->day) + "/" + std::to_string(d->year);
}

std::string RenderAscCartFile(CartRecord& record, const AscInputs& in) {
  std::string title = CleanText(record.Title);
  if (const std::size_t dash = title.find(" - "); dash != std::string::npos) {
    title = CleanText(title.substr(0, dash));
    // The cut title is written back into the record, which is why the record is taken non-const.
    SetFixedTextNulPadded(record.Title, title);
  }
  std::string text;
  const auto line = [&text](std::string_view l) {
    text.append(l);
    text.append("\r\n");
  };
  line("[DCS DAF]");
  line("CartNumber=" + in.cartNumber);
  line("LogDescription=" + title);
  // LogLength comes from the SEGe timer, AuxLength from SEGs and Intro from "INT "; each timer id
  // is four characters, trailing space included.
  line("LogLength=" + MinutesSeconds(TimerSeconds(record, in, "SEGe")));
  line("StartDate=" + AscDate(record.StartDate.view()));
  // Only the end date is capped; the start date uses the default limit of 9999.
  line("EndDate=" + AscDate(record.EndDate.view(), 2037));
  line("AuxLength=" + MinutesSeconds(TimerSeconds(record, in, "SEGs")) + ".00");
  line("Intro=" + HoursMinutesSeconds(TimerSeconds(record, in, "INT ")));
  line("Artist=" + CleanText(record.Artist));
  line("Owner=1");
  if (in.fromMp3) line("Format=AX-MP3");
  return text;
}

}  // namespace airfoldex
