// The rules the naming and schedule dialogs store come back as they were stored, through a real
// settings file (where values lose their outer spaces).

#include <gtest/gtest.h>

#include "naming/naming_rules.h"
#include "scheduler/schedule.h"
#include "settings/settings_files.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

using test::ReadFileBytes;
using test::TempDir;

// Source and destination rules are saved into one file and read back. The raw file is then
// searched for each side's own key names; for example, the source's field order sits under
// NameReading and the destination's under Filenaming.
TEST(StoredRules, NamingRulesOfBothSidesRoundTripUnderTheirOwnKeys) {
  TempDir dir;
  SettingsFiles store(dir / "Airfoldex.INI");
  NamingRules source;
  // Strip index 6 is 1, so "StripS6=1" is expected. The destination copies these flags, so index 0
  // also gives "StripD0=1".
  source.Strip = {1, 0, 1, 0, 0, 1, 1, 0};
  source.StripUser = "(Radio Edit)";
  source.StripUser2 = "feat.";
  source.Separator = "~";
  source.SepUser = "~";
  source.FieldOrder = "210000";
  source.TrackNumbers = "1";
  // The destination starts as a copy and changes three fields, so if both sides shared a key, one
  // side would read back the other's value.
  NamingRules destination = source;
  destination.Separator = "/-/";
  destination.FieldOrder = "1270000";
  destination.TrackNumbers = "0";

  SaveNamingRules(store, NamingSide::Source, source);
  SaveNamingRules(store, NamingSide::Destination, destination);
  const NamingRules s = LoadNamingRules(store, NamingSide::Source);
  const NamingRules d = LoadNamingRules(store, NamingSide::Destination);
  EXPECT_EQ(s.Strip, source.Strip);
  EXPECT_EQ(s.StripUser, "(Radio Edit)");
  EXPECT_EQ(s.StripUser2, "feat.");
  EXPECT_EQ(s.Separator, "~");
  EXPECT_EQ(s.SepUser, "~");
  EXPECT_EQ(s.FieldOrder, "210000");
  EXPECT_EQ(s.TrackNumbers, "1");
  EXPECT_EQ(d.Separator, "/-/");
  EXPECT_EQ(d.FieldOrder, "1270000");
  EXPECT_EQ(d.TrackNumbers, "0");

  const std::string ini = ReadFileBytes(dir / "Airfoldex.INI");
  // find only proves each key=value text is present somewhere in the file, not its section or
  // order.
  for (const char* key : {"NameReading=210000", "SeparatorS=~", "RemoveTrackNo=1", "StripS6=1",
                          "Filenaming=1270000", "SeparatorD=/-/", "AddTrackNo=0", "StripD0=1"}) {
    EXPECT_NE(ini.find(key), std::string::npos) << key;
  }
  // The SepUser keys are checked by name only, since both sides store "~".
  EXPECT_EQ(SepUserKey(NamingSide::Source), "SepUserS");
  EXPECT_EQ(SepUserKey(NamingSide::Destination), "SepUserD");
}

TEST(StoredRules, ScheduleRowsKeepTheirOwnFoldersAndStoreNewOnes) {
  TempDir dir;
  SettingsFiles store(dir / "Airfoldex.INI");
  // The row's source folder already sits in the file before the save, so the round trip covers a
  // folder that is unchanged next to a new destination.
  store.WriteSetting("Schedule", "Source3", "/in");
  ScheduleRow row;
  row.Use = 1;
  row.Time = "06:00";
  row.Days = 2;
  row.Repeat = 1;
  row.Interval = "15";
  row.Source = "/in";  // as loaded: the row's own folders go back as they were, a new one is stored
  row.Dest = "/out";
  SaveScheduleRow(store, 3, row);
  SaveScheduleEnabled(store, 1);
  SaveXferDelay(store, 45);

  const ScheduleSettings s = LoadScheduleSettings(store);
  EXPECT_EQ(s.Rows[3].Use, 1);
  EXPECT_EQ(s.Rows[3].Time, "06:00");
  EXPECT_EQ(s.Rows[3].Days, 2);
  EXPECT_EQ(s.Rows[3].Repeat, 1);
  EXPECT_EQ(s.Rows[3].Interval, "15");
  EXPECT_EQ(s.Rows[3].Source, "/in");
  EXPECT_EQ(s.Rows[3].Dest, "/out");
  // Log was never set and reads back empty.
  EXPECT_EQ(s.Rows[3].Log, "");
  EXPECT_EQ(s.Enabled, 1);
  EXPECT_EQ(s.XferDelay, 45);
  // Row 0 was never written and reads back with time "00:00".
  EXPECT_EQ(s.Rows[0].Time, "00:00");
}

TEST(StoredRules, TheDelayBeforeATransferStaysBetween30And999Seconds) {
  const std::pair<const char*, int16_t> cases[] = {
      {"5", 30}, {"1500", 999}, {"30", 30}, {"999", 999}, {"45 s", 45}, {"", 30}, {"abc", 30}, {"-40", 30},
  };
  // Values below 30 or above 999 are pulled to the nearest limit. A leading number is read ("45 s"
  // gives 45). Empty, non-numeric and negative text all give 30.
  for (const auto& [text, want] : cases) EXPECT_EQ(ClampXferDelay(text), want) << text;
}

}  // namespace
}  // namespace airfoldex
