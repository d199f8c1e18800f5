#pragma once

// The APE tag (version 2 layout, "APETAGEX") that some systems append to a WAV file: its title,
// artist and the item's timing in milliseconds. Only read, never written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagnostics.h"
#include "riff/source_file.h"

namespace airfoldex {

// The values of a source's APE tag: Windows-1252 texts, the times in milliseconds as decimal text.
struct ApeValues {
  std::string Duration, Artist, Title, Intro, Segue;
  bool operator==(const ApeValues&) const = default;
};

// One item of a tag as stored: its key, its flags (bits 1 and 2: 0 text, 1 binary, 2 locator)
// and its value bytes.
struct ApeItem {
  std::string key;
  uint32_t flags = 0;
  std::string value;
};

// The items in `items` (the bytes between the header or the start of the tag and its footer),
// each read by its own size: a 32-bit value size, 32-bit flags, the key, a NUL, the value. At most
// `count` items; the walk stops, noting why, at an item that does not fit or has no proper key.
std::vector<ApeItem> ParseApeItems(std::string_view items, uint32_t count, Diagnostics* diag = nullptr);

// The tag whose footer ends the file, else the first tag within the 8 KiB before the file's last
// byte. A tag at the end counts when it has a Title and an Artist item or a Duration item, one
// further back only with a Duration item; and only with an Intro that is a number ("-1" is read
// as 0). Keys are matched in any letter case; texts are taken from UTF-8. When Duration and Segue
// are both missing, both are the audio's length in whole milliseconds.
std::optional<ApeValues> ReadApeTag(const SourceFile& file, double audioSeconds, Diagnostics* diag = nullptr);

}  // namespace airfoldex
