#include "scheduler/schedule.h"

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

int16_t ClampXferDelay(std::string_view text) {
  const double value = ReadNumberPrefix(text);
  if (value > 999) return 999;
  if (value < 30) return 30;
  return static_cast<int16_t>(RoundHalfEven(value));
}

}  // namespace airfoldex
