#pragma once

// The schedule rows and switches of the scheduler, as kept in section "Schedule".

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "settings/settings_store.h"

namespace airfoldex {

inline constexpr std::string_view kScheduleSection = "Schedule";
inline constexpr std::size_t kScheduleRows = 20;

struct ScheduleRow {
  int16_t Use = 0;
  std::string Time = "00:00";  // "hh:mm" as typed
  int16_t Days = 0;            // day code: 0 none, 1 every day, 2 Monday to Friday, ...
  int16_t Repeat = 0;
  std::string Interval = "0";  // read as a number, kept as its decimal text
  std::string Source;
  std::string Dest;
  std::string Log;
};

struct ScheduleSettings {
  std::array<ScheduleRow, kScheduleRows> Rows{};
  int16_t Enabled = 0;
  int16_t XferDelay = 30;  // seconds, 30 to 999
};

ScheduleSettings LoadScheduleSettings(SettingsStore& store);

// What the schedule dialog's Ok/Save stores of row n: Use, Time, Days, Repeat and Interval, and the
// row's own Source, Dest and Log where they differ from what is stored (a row without folders of
// its own leaves no keys behind).
void SaveScheduleRow(SettingsStore& store, std::size_t n, const ScheduleRow& row);
void SaveScheduleEnabled(SettingsStore& store, int16_t enabled);
void SaveXferDelay(SettingsStore& store, int16_t seconds);

// The delay before a transfer as the dialog keeps it: the leading number of the text held within
// 30 to 999 seconds.
int16_t ClampXferDelay(std::string_view text);

// A start time as the clock compares it: "h:mm" or "hh:mm" from 00:00 to 23:59 becomes "hh:mm"
// ("9:05" is "09:05"); anything else is no time, and nothing.
std::optional<std::string> NormalizeScheduleTime(std::string_view text);

// ---- the ticks ----------------------------------------------------------------------------------

// The minute a tick falls in, as the local clock gives it.
struct ScheduleMinute {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
  bool operator==(const ScheduleMinute&) const = default;
};

// The day of the week of a date: 0 Sunday, 1 Monday ... 6 Saturday.
int WeekdayOf(int year, int month, int day);

// Whether a row's day code names the day: 0 never, 1 every day, 2 Monday to Friday, 3 Saturday and
// Sunday, 4 to 10 Monday to Sunday; any other code never.
bool DayMatches(int16_t code, int weekday);

// The start latch: one scheduled start per minute. It remembers the date, hour and minute of the
// last start, so a row starts once in the minute it names and again at every later day or time it
// names.
class ScheduleLatch {
 public:
  bool Open(const ScheduleMinute& now) const { return !last_ || !(*last_ == now); }
  void Close(const ScheduleMinute& now) { last_ = now; }

 private:
  std::optional<ScheduleMinute> last_;
};

// One tick of the schedule clock: the first row that is in use, names this time ("hh:mm", exactly as
// typed: "9:05" never matches) and this day, when the schedule is enabled and the latch is open.
// Closes the latch for the start it returns. Nothing when no row is due.
std::optional<std::size_t> DueScheduleRow(const ScheduleSettings& settings, const ScheduleMinute& now,
                                          ScheduleLatch& latch);

// The next minute after `now` at which a row starts, within the coming week; nothing for a row not in
// use, one whose time the clock never matches (not exactly "hh:mm") or whose day code names no day.
// Whether the schedule is enabled is not asked.
std::optional<ScheduleMinute> NextScheduledStart(const ScheduleRow& row, const ScheduleMinute& now);

// The next start as the dialog shows it: "today 06:00", "tomorrow 06:00", "Wed 16 Dec 06:00".
std::string NextStartText(const ScheduleMinute& next, const ScheduleMinute& now);

}  // namespace airfoldex
