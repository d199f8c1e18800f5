/*
 * Loads and stores the scheduler's twenty rows, its Enabled switch and the transfer delay in
 * section Schedule, and picks the row that starts in a given minute of the local clock.
 * DueScheduleRow runs once per tick. It formats the minute as "hh:mm", gets the weekday from
 * WeekdayOf, and tests each row's time and day code. The caller's ScheduleLatch then allows one
 * start per minute. NextScheduledStart and NextStartText apply the same exact-time and day-code
 * rules to show a row's coming start.
 */
#include "scheduler/schedule.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "model/time_text.h"
#include "settings/settings_values.h"

namespace airfoldex {

ScheduleSettings LoadScheduleSettings(SettingsStore& store) {
  ScheduleSettings s;
  // Each key carries the row index as a suffix: row 0 reads "Use0", "Time0" and so on, and row 19
  // reads "Use19".
  for (std::size_t n = 0; n < s.Rows.size(); ++n) {
    const std::string i = std::to_string(n);
    ScheduleRow& row = s.Rows[n];
    row.Use = ReadInt16Setting(store, kScheduleSection, "Use" + i, "0");
    row.Time = store.ReadSetting(kScheduleSection, "Time" + i, "00:00");
    row.Days = ReadInt16Setting(store, kScheduleSection, "Days" + i, "0");
    // Interval keeps only the leading number of the stored text, as the text NumberText makes of
    // that number.
    row.Interval = NumberText(ReadNumberPrefix(store.ReadSetting(kScheduleSection, "Interval" + i, "0")));
    row.Repeat = ReadInt16Setting(store, kScheduleSection, "Repeat" + i, "0");
    row.Source = store.ReadSetting(kScheduleSection, "Source" + i, "");
    row.Dest = store.ReadSetting(kScheduleSection, "Dest" + i, "");
    row.Log = store.ReadSetting(kScheduleSection, "Log" + i, "");
  }
  s.Enabled = ReadInt16Setting(store, kScheduleSection, "Enabled", "0");
  // The delay is read with bounds 30 and 999 and a default of 30, the same range ClampXferDelay
  // keeps.
  s.XferDelay = static_cast<int16_t>(ReadIntSetting(store, kScheduleSection, "XferDelay", "30", 30, 999));
  return s;
}

void SaveScheduleRow(SettingsStore& store, std::size_t n, const ScheduleRow& row) {
  const std::string i = std::to_string(n);
  // Source, Dest and Log are written only when they differ from the stored value, which is read
  // with an empty default. So an empty field with no key stored adds no key, while the other five
  // fields are written every time.
  for (const auto& [key, value] :
       {std::pair{"Source", &row.Source}, std::pair{"Dest", &row.Dest}, std::pair{"Log", &row.Log}}) {
    if (store.ReadSetting(kScheduleSection, key + i, "") != *value) {
      store.WriteSetting(kScheduleSection, key + i, *value);
    }
  }
  store.WriteSetting(kScheduleSection, "Use" + i, std::to_string(row.Use));
  store.WriteSetting(kScheduleSection, "Time" + i, row.Time);
  store.WriteSetting(kScheduleSection, "Days" + i, std::to_string(row.Days));
  store.WriteSetting(kScheduleSection, "Repeat" + i, std::to_string(row.Repeat));
  store.WriteSetting(kScheduleSection, "Interval" + i, row.Interval);
}

void SaveScheduleEnabled(SettingsStore& store, int16_t enabled) {
  store.WriteSetting(kScheduleSection, "Enabled", std::to_string(enabled));
}

void SaveXferDelay(SettingsStore& store, int16_t seconds) {
  store.WriteSetting(kScheduleSection, "XferDelay", std::to_string(seconds));
}

int WeekdayOf(int year, int month, int day) {
  // Days from 1970-01-01 (a Thursday) by the civil calendar, then the weekday from those.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
  // Adding 7 keeps the remainder non-negative for dates before 1970, and adding 4 makes day 0 a
  // Thursday. Trace for 1 January 1970: y is 1969, era 4, yoe 369, doy 306, doe 135080 and days 0,
  // and (0 + 7 + 4) % 7 is 4, Thursday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

bool DayMatches(int16_t code, int weekday) {
  switch (code) {
    case 1:
      return true;
    case 2:
      return weekday >= 1 && weekday <= 5;
    case 3:
      return weekday == 0 || weekday == 6;
    // Code 4 gives (4 - 3) % 7 = 1, Monday, and code 10 gives 7 % 7 = 0, Sunday.
    default:
      // 4 Monday ... 9 Saturday, 10 Sunday.
      return code >= 4 && code <= 10 && (code - 3) % 7 == weekday;
  }
}

std::optional<std::size_t> DueScheduleRow(const ScheduleSettings& settings, const ScheduleMinute& now,
                                          ScheduleLatch& latch) {
  if (settings.Enabled == 0) return std::nullopt;
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", now.hour, now.minute);
  const int weekday = WeekdayOf(now.year, now.month, now.day);
  for (std::size_t n = 0; n < settings.Rows.size(); ++n) {
    const ScheduleRow& row = settings.Rows[n];
    if (row.Use == 0 || row.Time != time || !DayMatches(row.Days, weekday)) continue;
    // The first row due this minute decides. When the latch is already closed for this minute,
    // later rows are not tried, so two rows naming the same minute give one start.
    if (!latch.Open(now)) return std::nullopt;  // this minute's start is made
    latch.Close(now);
    return n;
  }
  return std::nullopt;
}

int16_t ClampXferDelay(std::string_view text) {
  const double value = ReadNumberPrefix(text);
  if (value > 999) return 999;
  if (value < 30) return 30;
  // The limits are tested before rounding: "1200" gives 999 and "12" gives 30, while a value from
  // 30 to 999 goes through RoundHalfEven.
  return static_cast<int16_t>(RoundHalfEven(value));
}

std::optional<std::string> NormalizeScheduleTime(std::string_view text) {
  const std::size_t colon = text.find(':');
  // The colon must be at index 1 or 2 with exactly two characters after it. "9:05" and "09:05"
  // pass; ":05", "123:05" and "9:5" do not.
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
    return std::nullopt;
  const auto digits = [](std::string_view d) {
    int value = 0;
    for (const char c : d) {
      // Any non-digit makes its part -1, which the range test rejects just as it rejects "24:00"
      // or "12:60".
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const int hour = digits(text.substr(0, colon));
  const int minute = digits(text.substr(colon + 1));
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  char out[24];
  std::snprintf(out, sizeof out, "%02d:%02d", hour, minute);
  return std::string(out);
}

namespace {

std::chrono::sys_days DayOf(const ScheduleMinute& m) {
  return std::chrono::sys_days{std::chrono::year{m.year} / m.month / m.day};
}

}  // namespace

std::optional<ScheduleMinute> NextScheduledStart(const ScheduleRow& row, const ScheduleMinute& now) {
  if (row.Use == 0) return std::nullopt;
  // The clock compares the time as stored: a time that is not exactly "hh:mm" never starts.
  const auto time = NormalizeScheduleTime(row.Time);
  // Requiring the normalized text to equal the stored text keeps this in step with
  // DueScheduleRow's exact comparison.
  if (!time || *time != row.Time) return std::nullopt;
  const int hour = std::stoi(time->substr(0, 2));
  const int minute = std::stoi(time->substr(3, 2));
  const std::chrono::sys_days today = DayOf(now);
  // Looking up to seven days ahead reaches the same weekday next week. At Wednesday 10:00, a
  // Monday row (code 4) at "06:00" is found at ahead 5, and a Wednesday one at ahead 7. Today
  // counts only for a time strictly after the current minute.
  for (int ahead = 0; ahead <= 7; ++ahead) {
    if (ahead == 0 && (hour < now.hour || (hour == now.hour && minute <= now.minute))) continue;
    const std::chrono::year_month_day date{today + std::chrono::days{ahead}};
    ScheduleMinute next{static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                        static_cast<int>(static_cast<unsigned>(date.day())), hour, minute};
    if (DayMatches(row.Days, WeekdayOf(next.year, next.month, next.day))) return next;
  }
  return std::nullopt;
}

std::string NextStartText(const ScheduleMinute& next, const ScheduleMinute& now) {
  static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char time[24];
  std::snprintf(time, sizeof time, "%02d:%02d", next.hour, next.minute);
  // The whole-day difference picks the wording; any other difference, a negative one included,
  // gets the weekday, day and month form.
  const auto ahead = (DayOf(next) - DayOf(now)).count();
  if (ahead == 0) return std::string("today ") + time;
  if (ahead == 1) return std::string("tomorrow ") + time;
  char text[64];
  std::snprintf(text, sizeof text, "%s %d %s %s", kWeekdays[WeekdayOf(next.year, next.month, next.day)],
                next.day, kMonths[(next.month - 1) % 12], time);
  return text;
}

}  // namespace airfoldex
