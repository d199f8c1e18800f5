#include "model/time_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "model/ascii_text.h"
#include "model/errors.h"

namespace airfoldex {

namespace {

bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (EqualsNoCase(text.substr(i, part.size()), part)) return true;
  }
  return false;
}

// Timer ids are four characters; shorter ones are filled up with spaces.
std::string PadTimerId(std::string_view id) {
  std::string padded(id);
  if (padded.size() < 4) padded.resize(4, ' ');
  return padded;
}

// A piece of text the way a 1-based "mid" would cut it: shorter or empty past the end.
std::string_view Mid(std::string_view text, std::size_t position, std::size_t length) {
  if (position > text.size()) return {};
  return text.substr(position - 1, length);
}

// A count of minutes or seconds with at least two digits; 100 and more are written in full.
std::string TwoDigits(int64_t n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return digits;
}

// The whole number written in the text (a plain run of digits, maybe signed); absurdly large
// values are an overflow rather than a silently wrong time.
int64_t WholeNumberOf(std::string_view text) {
  const double value = ReadNumberPrefix(text);
  if (!(std::fabs(value) < 9.0e15)) throw OverflowError();
  return static_cast<int64_t>(value);
}

}  // namespace

// ---- numbers as text ------------------------------------------------------------------------

std::string NumberText(double value) {
  // Non-finite values never come out of the conversions here; write them as 0 rather than as
  // text no automation system could read back.
  if (!std::isfinite(value) || value == 0.0) return "0";

  // Scientific notation with 15 significant digits gives the rounded digits and the exponent
  // independently of the C locale; the fixed notation is then laid out by hand.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));

  std::size_t pos = 0;
  const bool negative = sci[0] == '-';
  if (negative) ++pos;
  const std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t i = pos; i < e; ++i) {
    if (sci[i] != '.') digits.push_back(sci[i]);
  }
  int exponent = 0;
  std::string_view expText = sci.substr(e + 1);
  if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (negative) out.push_back('-');
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
      out += digits;
      out.append(integerDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, integerDigits);
      out.push_back('.');
      out += digits.substr(integerDigits);
    }
  }
  return out;
}

double ReadNumberPrefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t intStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::string_view intDigits = text.substr(intStart, i - intStart);
  std::string_view fracDigits;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fracStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    fracDigits = text.substr(fracStart, i - fracStart);
  }
  if (intDigits.empty() && fracDigits.empty()) return 0.0;

  std::string number(intDigits.empty() ? "0" : intDigits);
  if (!fracDigits.empty()) {
    number.push_back('.');
    number += fracDigits;
  }
  double value = 0.0;
  const auto result =
      std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Either too large for a double or too small to be anything but 0.
    const bool large = intDigits.find_first_not_of('0') != std::string_view::npos;
    value = large ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

int32_t RoundHalfEven(double value) {
  if (std::isnan(value)) throw OverflowError();
  double rounded = std::floor(value);
  const double fraction = value - rounded;  // exact for every value in the 32-bit range
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  if (rounded < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<int32_t>::max())) {
    throw OverflowError();
  }
  return static_cast<int32_t>(rounded);
}

// ---- post timers ------------------------------------------------------------------------------

namespace {

// The slot that holds a timer id (padded to four characters), or -1. Some systems write the
// three-letter ids with a NUL terminator into the first two slots; those win over any later slot
// for an intro or segue, when reading and when setting alike.
int TimerSlot(const CartRecord& record, const std::string& wanted) {
  constexpr std::string_view kShortIntro("INT\0", 4);
  constexpr std::string_view kShortSegue("SEG\0", 4);
  if (record.PostTimers[0].Id.view() == kShortIntro && wanted.find("INT") != std::string::npos) return 0;
  if (record.PostTimers[1].Id.view() == kShortSegue && wanted.find("SEG") != std::string::npos) return 1;
  for (std::size_t slot = 0; slot < record.PostTimers.size(); ++slot) {
    if (EqualsNoCase(record.PostTimers[slot].Id.view(), wanted)) return static_cast<int>(slot);
  }
  return -1;
}

}  // namespace

double GetTimerSeconds(const CartRecord& record, const WaveFormat& format, std::string_view id,
                       TimerReadRules rules) {
  const std::string wanted = PadTimerId(id);
  const int slot = TimerSlot(record, wanted);
  const CartTimer* timer = slot < 0 ? nullptr : &record.PostTimers[static_cast<std::size_t>(slot)];
  if (timer == nullptr || timer->Value == 0 || format.AvgBytesPerSec == 0) return 0.0;

  // Computed in double so that large positions cannot overflow on the way.
  double value = TimerFrames(*timer);
  if (rules.MyriadIntroTimesTen && ContainsNoCase(wanted, "int")) value *= 10.0;
  return value * format.BlockAlign / format.AvgBytesPerSec;
}

void SetStandardTimers(CartRecord& record, const WaveFormat& format, double intro, double segue,
                       double length) {
  SetTimer(record, format, "INT ", NumberText(intro), false);
  SetTimer(record, format, "AUDs", "0", false);
  SetTimer(record, format, "SEGs", NumberText(segue), false);
  SetTimer(record, format, "SEGe", NumberText(length), false);
  SetTimer(record, format, "AUDe", NumberText(length), false);
}

void EndTimersAtTheAudio(CartRecord& record, const WaveFormat& format, uint64_t audioBytes) {
  if (format.BlockAlign == 0) return;
  const uint64_t frames = audioBytes / format.BlockAlign;
  if (frames > std::numeric_limits<uint32_t>::max()) return;
  // Positions per second: sample frames for PCM, blocks for a compressed format.
  const double perSecond = format.AvgBytesPerSec
                               ? static_cast<double>(format.AvgBytesPerSec) / format.BlockAlign
                               : static_cast<double>(format.SamplesPerSec);
  for (auto& t : record.PostTimers) {
    const uint64_t at = TimerFrames(t);
    if (at > frames && static_cast<double>(at - frames) <= perSecond + 1)
      SetTimerFrames(t, static_cast<uint32_t>(frames));
  }
}

double TimeTextSeconds(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return ReadNumberPrefix(text);
  return 60.0 * ReadNumberPrefix(text.substr(0, colon)) + ReadNumberPrefix(text.substr(colon + 1));
}

void SetTimer(CartRecord& record, const WaveFormat& format, std::string_view id, std::string_view timeText,
              bool digitsOnly, TimerWriteRules rules) {
  const std::string wanted = PadTimerId(id);

  // A bare run of up to four digits is seconds ("7", "45") or minutes and seconds ("245", "0245").
  std::string text(timeText);
  if (digitsOnly) {
    switch (text.size()) {
      case 1:
        text = "00:0" + text;
        break;
      case 2:
        text = "00:" + text;
        break;
      case 3:
        text = "0" + text.substr(0, 1) + ":" + text.substr(1);
        break;
      case 4:
        text = text.substr(0, 2) + ":" + text.substr(2);
        break;
      default:
        break;
    }
  }

  const double seconds = TimeTextSeconds(text);
  double value = seconds;
  if (seconds != 0.0 && !rules.StoreSeconds) {
    if (format.BlockAlign == 0) throw DivisionByZeroError();
    value = seconds * format.AvgBytesPerSec / format.BlockAlign;
  }
  // The chunk's field is unsigned: a position past 2^31 frames is stored as such.
  const int32_t stored = value > static_cast<double>(std::numeric_limits<int32_t>::max()) &&
                                 value <= static_cast<double>(std::numeric_limits<uint32_t>::max())
                             ? static_cast<int32_t>(static_cast<uint32_t>(std::nearbyint(value)))
                             : RoundHalfEven(value);

  if (const int slot = TimerSlot(record, wanted); slot >= 0) {
    record.PostTimers[static_cast<std::size_t>(slot)].Value = stored;
    return;
  }
  // Slots 0 to 3 belong to the standard timers; a new id only goes into a free slot of 4 to 7.
  for (std::size_t slot = 4; slot < kPostTimerCount; ++slot) {
    CartTimer& timer = record.PostTimers[slot];
    if (CleanText(timer.Id).empty()) {
      SetFixedText(timer.Id, wanted);
      timer.Value = stored;
      return;
    }
  }
}

// ---- minutes and seconds ----------------------------------------------------------------------

std::string FormatMinSec(int32_t seconds, bool introStyle) {
  // A negative time is written as the time it falls short of zero with a minus sign in front,
  // rather than as digits that would read as a positive time.
  const int64_t total = seconds;
  const int64_t magnitude = total < 0 ? -total : total;
  const int64_t minutes = magnitude / 60;
  std::string minuteText = std::to_string(minutes);
  if (introStyle && minutes == 0) minuteText.clear();
  return (total < 0 ? "-" : "") + minuteText + ":" + TwoDigits(magnitude % 60);
}

std::string FormatMinSecRounded(double seconds, bool secondsOnly) {
  if (seconds < 0) return "-" + FormatMinSecRounded(-seconds, secondsOnly);
  // Whole seconds, ties to even, as every other time the system writes: half a second is 0 here
  // as in a scot intro or a Myriad time.
  if (!(seconds < 9.0e15)) throw OverflowError();  // no time, or none a text can hold
  const double whole = std::nearbyint(seconds);
  const auto total = static_cast<int64_t>(whole);
  const std::string text = TwoDigits(total / 60) + ":" + TwoDigits(total % 60);
  return secondsOnly ? text.substr(text.find(':')) : text;
}

std::string AudioLengthText(uint32_t dataSize, const WaveFormat& format, bool dropLeadingZero) {
  if (dataSize == 0 || format.AvgBytesPerSec == 0) return {};

  const std::string minuteText = NumberText(static_cast<double>(dataSize) / format.AvgBytesPerSec / 60.0);
  std::string text;
  const std::size_t point = minuteText.find('.');
  if (point == std::string::npos) {
    text = minuteText + ":00";
  } else {
    // Only the first three decimals of the minutes count; thousandths of a minute times 60,
    // rounded half to even, are the seconds (done in integers so that ties are exact).
    int64_t minutes = WholeNumberOf(std::string_view(minuteText).substr(0, point));
    const std::string decimals = (minuteText.substr(point + 1) + "000").substr(0, 3);
    const int64_t thousandths = (decimals[0] - '0') * 100 + (decimals[1] - '0') * 10 + (decimals[2] - '0');
    const int64_t scaled = thousandths * 60;
    int64_t seconds = scaled / 1000;
    const int64_t remainder = scaled % 1000;
    if (remainder > 500 || (remainder == 500 && seconds % 2 != 0)) ++seconds;
    if (seconds == 60) {
      seconds = 0;
      ++minutes;
    }
    text = TwoDigits(minutes) + ":" + TwoDigits(seconds);
  }
  if (text.starts_with("00")) text.erase(0, 1);
  if (dropLeadingZero && text.starts_with('0')) text.erase(0, 1);
  return text;
}

int32_t ClockToSeconds(std::string_view text) {
  double hours = 0;
  double minutes = 0;
  double seconds = 0;
  double hundredths = 0;
  if (text.size() > 5) {
    hours = ReadNumberPrefix(Mid(text, 1, 2));
    minutes = ReadNumberPrefix(Mid(text, 4, 2));
    seconds = ReadNumberPrefix(Mid(text, 7, 2));
    hundredths = ReadNumberPrefix(Mid(text, 10, 2));
  } else if (text.size() == 5) {
    minutes = ReadNumberPrefix(Mid(text, 1, 2));
    seconds = ReadNumberPrefix(Mid(text, 4, 2));
  } else {
    return 0;
  }
  // Two characters per part keep the total far inside 32 bits.
  return RoundHalfEven(3600 * hours + 60 * minutes + seconds + (hundredths >= 50 ? 1 : 0));
}

double RoundDown(double value) {
  if (!std::isfinite(value)) return 0.0;
  return std::trunc(value) + 0.0;  // + 0.0 turns -0 into 0
}

double RoundUp(double value) {
  if (!std::isfinite(value)) return 0.0;
  const double truncated = std::trunc(value);
  return (truncated == value ? value : truncated + 1.0) + 0.0;
}

std::string FormatDateText(std::string_view slashDate, std::string_view format) {
  const auto number = [&](std::size_t at, std::size_t n) -> int {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (i >= slashDate.size() || slashDate[i] < '0' || slashDate[i] > '9') return -1;
      v = v * 10 + (slashDate[i] - '0');
    }
    return v;
  };
  if (slashDate.size() != 10 || slashDate[2] != '/' || slashDate[5] != '/') return std::string(slashDate);
  const int month = number(0, 2), day = number(3, 2), year = number(6, 4);
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) {
    return std::string(slashDate);
  }
  const auto two = [](int v) {
    return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
  };
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    const char c = LowerAscii(format[i]);
    std::size_t run = 1;
    while (i + run < format.size() && LowerAscii(format[i + run]) == c) ++run;
    if (c == 'y') {
      out += run >= 3 ? std::to_string(year) : two(year % 100);
    } else if (c == 'm') {
      out += run >= 2 ? two(month) : std::to_string(month);
    } else if (c == 'd') {
      out += run >= 2 ? two(day) : std::to_string(day);
    } else {
      out.append(format.substr(i, run));
    }
    i += run;
  }
  return out;
}

std::string FolderOfPath(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/");
  if (last == std::string_view::npos) return {};
  return std::string(path.substr(0, last + 1));
}

}  // namespace airfoldex
