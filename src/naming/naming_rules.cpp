/*
 * Maps each naming side to its own keys in section "Settings", and reads or writes a NamingRules
 * through a SettingsStore. Both sides share the same code: only the key names and the field-order
 * default differ. The eight strip flags are stored as numbered keys, the prefix followed by the
 * index (StripS0 to StripS7, StripD0 to StripD7).
 */
#include "naming/naming_rules.h"

#include "settings/settings_values.h"

namespace airfoldex {

namespace {

struct Keys {
  const char* fieldOrder;
  const char* fieldOrderDefault;
  const char* separator;
  const char* sepUser;
  const char* stripUser;
  const char* stripUser2;
  const char* trackNumbers;
  const char* stripPrefix;
};

// The source default order has six fields and the destination's has seven, the seventh being the
// cut number that BuildDestinationName appends.
constexpr Keys kSourceKeys{"NameReading", "123456",      "SeparatorS",    "SepUserS",
                           "StripUserS",  "StripUserS2", "RemoveTrackNo", "StripS"};
constexpr Keys kDestinationKeys{"Filenaming", "1234567",     "SeparatorD", "SepUserD",
                                "StripUserD", "StripUserD2", "AddTrackNo", "StripD"};

const Keys& KeysOf(NamingSide side) { return side == NamingSide::Source ? kSourceKeys : kDestinationKeys; }

}  // namespace

std::string_view SepUserKey(NamingSide side) { return KeysOf(side).sepUser; }

void SaveNamingRules(SettingsStore& store, NamingSide side, const NamingRules& rules) {
  const Keys& k = KeysOf(side);
  store.WriteSetting(kSettingsSection, k.fieldOrder, rules.FieldOrder);
  for (std::size_t i = 0; i < rules.Strip.size(); ++i) {
    // Flags are written as decimal text and read back through ReadInt16Setting, and only the value
    // 1 turns a flag on.
    store.WriteSetting(kSettingsSection, std::string(k.stripPrefix) + std::to_string(i),
                       std::to_string(rules.Strip[i]));
  }
  store.WriteSetting(kSettingsSection, k.separator, rules.Separator);
  store.WriteSetting(kSettingsSection, k.sepUser, rules.SepUser);
  store.WriteSetting(kSettingsSection, k.stripUser, rules.StripUser);
  store.WriteSetting(kSettingsSection, k.stripUser2, rules.StripUser2);
  store.WriteSetting(kSettingsSection, k.trackNumbers, rules.TrackNumbers);
}

NamingRules LoadNamingRules(SettingsStore& store, NamingSide side) {
  const Keys& k = KeysOf(side);
  NamingRules rules;
  // Missing keys take defaults: the side's field order, " - " for both separators, no user strip
  // texts and no track numbers ("0").
  rules.FieldOrder = store.ReadSetting(kSettingsSection, k.fieldOrder, k.fieldOrderDefault);
  rules.Separator = store.ReadSetting(kSettingsSection, k.separator, " - ");
  rules.SepUser = store.ReadSetting(kSettingsSection, k.sepUser, " - ");
  rules.StripUser = store.ReadSetting(kSettingsSection, k.stripUser, "");
  rules.StripUser2 = store.ReadSetting(kSettingsSection, k.stripUser2, "");
  rules.TrackNumbers = store.ReadSetting(kSettingsSection, k.trackNumbers, "0");
  for (std::size_t i = 0; i < rules.Strip.size(); ++i) {
    rules.Strip[i] =
        ReadInt16Setting(store, kSettingsSection, std::string(k.stripPrefix) + std::to_string(i), "0");
  }
  return rules;
}

}  // namespace airfoldex
