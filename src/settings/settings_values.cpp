/*
 * Reads a stored setting as text, then turns it into a number held within a range or into a
 * Boolean, in both cases by the value's leading number.
 */
#include "settings/settings_values.h"

#include <algorithm>

#include "model/ascii_text.h"
#include "model/time_text.h"

namespace airfoldex {

int32_t ReadIntSetting(SettingsStore& store, std::string_view section, std::string_view key,
                       std::string_view defaultValue, int32_t min, int32_t max) {
  // The value is clamped while still a double, so a huge value such as "1e12" cannot overflow the
  // integer rounding. With min 0 and max 10, "7.5" gives 8 and "6.5" gives 6, since halves round
  // to even.
  const double value = ReadNumberPrefix(store.ReadSetting(section, key, defaultValue));
  return RoundHalfEven(std::clamp(value, static_cast<double>(min), static_cast<double>(max)));
}

bool ReadBoolSetting(SettingsStore& store, std::string_view section, std::string_view key,
                     std::string_view defaultValue) {
  // Trimming and lower-casing first let " TRUE " match. Any other text falls through to its
  // leading number, so "2" reads as true and "0" as false.
  const std::string value = ToLowerAscii(TrimBlanks(store.ReadSetting(section, key, defaultValue)));
  if (value == "true") return true;
  if (value == "false") return false;
  return ReadNumberPrefix(value) != 0;
}

}  // namespace airfoldex
