#pragma once

// One INI file read and written one key at a time, the way the Windows private-profile
// functions do it. Section and key names match without regard to letter case; a value loses its
// leading and trailing spaces and is cut to 254 characters; every write goes to the file at once
// and keeps all other lines, their order, comments and line ends.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace airfoldex {

inline constexpr std::size_t kMaxSettingLength = 254;

// A settings, script or text-replacement file is a few kilobytes: one larger than this is no such
// file, and is neither read nor replaced.
inline constexpr std::uintmax_t kMaxIniFileBytes = 1024 * 1024;

// Why a file cannot serve as a settings file: missing, not a regular file (a folder, a named pipe
// that would block the reader), unreadable (with the system's reason), or larger than
// kMaxIniFileBytes. Empty when it can.
std::string IniFileProblem(const std::filesystem::path& file);

// The value of key in section; nothing when the file, the section or the key is missing. An
// empty value is returned as empty.
std::optional<std::string> ReadIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key);

// Sets key in section (adding the key, or the section at the end, when missing). The file is
// rewritten through a renamed copy, so a failure never leaves half a file; a file that exists
// but cannot be read is never replaced. A section, key or value holding a line break is never
// written. False when the value did not reach the file.
bool WriteIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace airfoldex
