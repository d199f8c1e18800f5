// The schedule clock's ticks: which row starts a job, on which days, and once per minute it names.

#include "scheduler/schedule.h"

#include <gtest/gtest.h>

namespace airfoldex {
namespace {

TEST(Schedule, DaysOfTheWeek) {
  EXPECT_EQ(WeekdayOf(1970, 1, 1), 4);    // a Thursday
  EXPECT_EQ(WeekdayOf(2026, 12, 13), 0);  // a Sunday
  EXPECT_EQ(WeekdayOf(2024, 2, 29), 4);
  EXPECT_EQ(WeekdayOf(2000, 3, 1), 3);
  struct Case {
    int16_t code;
    const char* days;  // Sunday to Saturday
  } cases[] = {{0, "-------"}, {1, "SMTWTFS"},  {2, "-MTWTF-"},  {3, "S-----S"}, {4, "-M-----"},
               {9, "------S"}, {10, "S------"}, {11, "-------"}, {-1, "-------"}};
  for (const auto& c : cases) {
    for (int weekday = 0; weekday < 7; ++weekday) {
      EXPECT_EQ(DayMatches(c.code, weekday), c.days[weekday] != '-') << c.code << " " << weekday;
    }
  }
}

TEST(Schedule, ARowStartsOnceInEachMinuteItNames) {
  ScheduleSettings s;
  s.Enabled = 1;
  s.Rows[0] = {1, "06:00", 2, 0, "0", "", "", ""};  // Monday to Friday at 06:00
  s.Rows[1] = {1, "06:00", 1, 0, "0", "", "", ""};  // every day at 06:00
  s.Rows[2] = {1, "9:05", 1, 0, "0", "", "", ""};   // never: the time is "09:05"
  s.Rows[3] = {0, "07:00", 1, 0, "0", "", "", ""};  // not in use
  const ScheduleMinute saturday{2026, 12, 12, 6, 0}, monday{2026, 12, 14, 6, 0}, tuesday{2026, 12, 15, 6, 0};
  ScheduleLatch latch;
  EXPECT_EQ(DueScheduleRow(s, saturday, latch), 1u);            // the weekday row does not run on Saturday
  EXPECT_EQ(DueScheduleRow(s, saturday, latch), std::nullopt);  // a second tick in the same minute
  EXPECT_EQ(DueScheduleRow(s, monday, latch), 0u);              // the first row that is due wins the minute
  EXPECT_EQ(DueScheduleRow(s, monday, latch), std::nullopt);
  EXPECT_EQ(DueScheduleRow(s, tuesday, latch), 0u);  // and again the next day
  EXPECT_EQ(DueScheduleRow(s, {2026, 12, 15, 9, 5}, latch), std::nullopt);
  EXPECT_EQ(DueScheduleRow(s, {2026, 12, 15, 7, 0}, latch), std::nullopt);
  s.Enabled = 0;
  ScheduleLatch fresh;
  EXPECT_EQ(DueScheduleRow(s, monday, fresh), std::nullopt);
}

TEST(Schedule, TimesAreHoursAndMinutesOfOneDay) {
  const std::pair<const char*, const char*> cases[] = {
      {"09:05", "09:05"}, {"9:05", "09:05"},  {"0:00", "00:00"},  {"23:59", "23:59"},   {"24:00", nullptr},
      {"25:99", nullptr}, {"12:60", nullptr}, {"12:5", nullptr},  {"123:00", nullptr},  {"", nullptr},
      {"ab:cd", nullptr}, {"-1:00", nullptr}, {" 9:05", nullptr}, {"09:05pm", nullptr},
  };
  for (const auto& [typed, stored] : cases) {
    const auto normal = NormalizeScheduleTime(typed);
    EXPECT_EQ(normal.has_value(), stored != nullptr) << typed;
    if (normal && stored) {
      EXPECT_EQ(*normal, stored) << typed;
    }
  }
}

// The next start of a row as the clock will make it: the same rules as the ticks, a week ahead.
TEST(Schedule, EachActiveRowKnowsItsNextStart) {
  const ScheduleMinute saturday{2026, 12, 12, 7, 30};  // Saturday 12 December, 07:30
  struct Case {
    ScheduleRow row;
    const char* next;  // nullptr: never
  } cases[] = {
      {{1, "08:00", 1, 0, "0", "", "", ""}, "today 08:00"},
      {{1, "07:30", 1, 0, "0", "", "", ""}, "tomorrow 07:30"},  // this minute is under way
      {{1, "06:00", 2, 0, "0", "", "", ""}, "Mon 14 Dec 06:00"},
      {{1, "06:00", 9, 0, "0", "", "", ""}, "Sat 19 Dec 06:00"},  // Saturdays: next week
      {{1, "9:05", 1, 0, "0", "", "", ""}, nullptr},              // the clock never matches it
      {{0, "08:00", 1, 0, "0", "", "", ""}, nullptr},
      {{1, "08:00", 0, 0, "0", "", "", ""}, nullptr},
  };
  for (const auto& c : cases) {
    const auto next = NextScheduledStart(c.row, saturday);
    EXPECT_EQ(next.has_value(), c.next != nullptr) << c.row.Time << " " << c.row.Days;
    if (next && c.next) {
      EXPECT_EQ(NextStartText(*next, saturday), c.next);
    }
  }
  // Across the end of a year.
  const auto next = NextScheduledStart({1, "00:10", 1, 0, "0", "", "", ""}, {2026, 12, 31, 23, 0});
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, (ScheduleMinute{2027, 1, 1, 0, 10}));
}

}  // namespace
}  // namespace airfoldex
