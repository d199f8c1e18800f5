#pragma once

// The two format lists of the main window ("Convert From" and "Convert To"). Every list entry
// carries a FormatCode; the engine decides by the code alone, except for the two uses of the
// entry text ("AudioVault11" and the same-text question).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/format_code.h"

namespace airfoldex {

struct CatalogueEntry {
  std::string_view text;
  std::string_view name;  // the entry on the command line: stable, lower case, no quotes needed
  FormatCode code;
  bool available;  // this version reads (FROM) or writes (TO) the entry's system
  // One line: what a source of the system is read for (FROM) or what a target gets (TO). The
  // window's tips, `formats --long` and the manual show it.
  std::string_view description;
};

enum class FormatList { From, To };

// The entries in list order; the position of an entry is its index.
std::span<const CatalogueEntry> Entries(FormatList list);

// The code of the entry at `position`; code::kNone when the position holds no entry.
FormatCode SelectedCode(FormatList list, int position);

// The text of the entry at `position`; empty when the position holds no entry.
std::string_view SelectedText(FormatList list, int position);

// The position of the entry with exactly this text.
std::optional<int> FindEntry(FormatList list, std::string_view text);

// The position of the entry a person named: its text or its name, in any letter case, with or
// without spaces, "/" and "-" ("CART Chunk", "cart-chunk", "cartchunk").
std::optional<int> FindEntryByName(FormatList list, std::string_view name);

// The entry whose name or text is closest to a name that matched none, when one is close enough
// to be what was meant.
std::optional<int> NearestEntry(FormatList list, std::string_view name);

// Selections restored when the settings hold nothing: FROM "MP3", TO "CART Chunk".
inline constexpr int kDefaultFromPosition = 0;
inline constexpr int kDefaultToPosition = 1;

// Whether the entry with this code and text is available; for a text that names no entry of the
// code, whether the code's first entry is.
bool IsAvailable(FormatList list, FormatCode code, std::string_view text);

// "AudioVault11" is the one TO entry whose text changes behaviour: it copies Artist into ClientID.
bool IsAudioVault11(int toPosition);

// Equal entry texts raise the "Matching TO/FROM formats" question; equal codes alone do not.
bool IsSameFormatText(int fromPosition, int toPosition);

}  // namespace airfoldex
