#include "scheduler/schedule.h"

#include <cstdio>

#include "model/time_text.h"
#include "settings/settings_values.h"

namespace airfoldex {

ScheduleSettings LoadScheduleSettings(SettingsStore& store) {
  ScheduleSettings s;
  for (std::size_t n = 0; n < s.Rows.size(); ++n) {
    const std::string i = std::to_string(n);
    ScheduleRow& row = s.Rows[n];
    row.Use = ReadInt16Setting(store, kScheduleSection, "Use" + i, "0");
    row.Time = store.ReadSetting(kScheduleSection, "Time" + i, "00:00");
    row.Days = ReadInt16Setting(store, kScheduleSection, "Days" + i, "0");
    row.Interval = NumberText(ReadNumberPrefix(store.ReadSetting(kScheduleSection, "Interval" + i, "0")));
    row.Repeat = ReadInt16Setting(store, kScheduleSection, "Repeat" + i, "0");
    row.Source = store.ReadSetting(kScheduleSection, "Source" + i, "");
    row.Dest = store.ReadSetting(kScheduleSection, "Dest" + i, "");
    row.Log = store.ReadSetting(kScheduleSection, "Log" + i, "");
  }
  s.Enabled = ReadInt16Setting(store, kScheduleSection, "Enabled", "0");
  s.XferDelay = static_cast<int16_t>(ReadIntSetting(store, kScheduleSection, "XferDelay", "30", 30, 999));
  return s;
}

void SaveScheduleRow(SettingsStore& store, std::size_t n, const ScheduleRow& row) {
  const std::string i = std::to_string(n);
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
  return static_cast<int16_t>(RoundHalfEven(value));
}

}  // namespace airfoldex
