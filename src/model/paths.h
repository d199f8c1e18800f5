#pragma once

// File-system helpers with the habits the automation world expects: paths given with "\" or
// "/", folders listed in case-insensitive name order, letter case of names ignored on lookup.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ascii_text.h"

namespace airfoldex {

// A path typed by a person or read from a settings file; "\" and "/" both separate.
std::filesystem::path UserPath(std::string_view text);

// The file name upper-cased with every ".WAV" removed: "song.wave.wav" -> "SONGE".
std::string BaseKeyOf(std::string_view fileName);

// The names of the regular files of a folder (no subfolders), sorted by the byte order of their
// upper-cased names so that runs are repeatable. Empty when the folder cannot be read.
std::vector<std::string> ListFilesSorted(const std::filesystem::path& folder);

// An entry of a folder and, when it is not a regular file (or a link to one), what it is instead:
// "a folder", "a link that leads nowhere", "a link that leads round in a loop", "a named pipe",
// "a device or socket".
struct FolderEntry {
  std::string name;
  std::string notAFile;  // empty for a regular file
};

// Every entry of a folder, regular files or not, in the order of ListFilesSorted.
std::vector<FolderEntry> ListEntriesSorted(const std::filesystem::path& folder);

// The most a sidecar (the description of one item) may hold, and a list of items (a CSV list, a
// rename list: about half a million rows): a larger file is no such file, and is not read.
inline constexpr std::uintmax_t kMaxSidecarBytes = 1024 * 1024;
inline constexpr std::uintmax_t kMaxListBytes = 64 * 1024 * 1024;

// The whole content of a regular file of at most `maxBytes`; nothing when it cannot be read, with
// the reason (the system's words, or its size) in `error`.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string* error,
                                         std::uintmax_t maxBytes);

// folder/name when it exists; otherwise the first entry of the folder whose name matches without
// regard to letter case; otherwise folder/name as given.
std::filesystem::path FindCaseInsensitive(const std::filesystem::path& folder, const std::string& name);

// The first subfolder of a folder in name order; nothing when it has none or does not exist.
std::optional<std::filesystem::path> FirstSubfolder(const std::filesystem::path& folder);

// The destination folder for a destination text that may end with a wildcard: "...\*" stands for
// the first subfolder, "...\**" for the first subfolder of the first subfolder ("/" works too).
std::string ResolveDestinationWildcard(std::string_view text);

// The data folder: $AIRFOLDEX_DATA when set, else on Windows %APPDATA%\Airfoldex, elsewhere
// $XDG_CONFIG_HOME/airfoldex, else ~/.config/airfoldex.
std::filesystem::path DataFolder();

}  // namespace airfoldex
