#pragma once

// Text replacements a person puts in "MACRO.txt" in the source folder: up to ten entries of
// section "macro" ("replace feat. with n", "remove Clean Version"), applied in order to every
// destination path, folder included.

#include <string>
#include <vector>

#include "settings/settings_store.h"

namespace airfoldex {

struct TextReplacements {
  std::vector<std::string> entries;  // in key order, up to the first empty one
};

// The entries macro1 to macro10, read through the store's macro file (the script file in an
// unattended run), up to the first missing or empty one.
TextReplacements ReadTextReplacements(SettingsStore& store);

// The text with every entry applied in turn. "replace A with B" replaces every A by B, "remove A"
// removes every A; in both a lower-case "s" stands for a space, and a replacement without an "s"
// that starts with "a" or "n" loses that letter ("n" alone is the empty text). Anything else does
// nothing; so does a replacement that would make the text longer than 32 KiB, longer than any path.
std::string ApplyTextReplacements(std::string text, const TextReplacements& replacements);

}  // namespace airfoldex
