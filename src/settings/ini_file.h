#pragma once

// One INI file read and written one key at a time, the way the Windows private-profile
// functions do it. Section and key names match without regard to letter case; a value loses its
// leading and trailing spaces and is cut to 254 characters; every write goes to the file at once
// and keeps all other lines, their order, comments and line ends.

#include <cstdint>
#include <filesystem>
#include <memory>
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

// Reads keys as ReadIniValue does, keeping the file it read last: a run reads some hundred keys of
// one settings file. Each read looks at the file first; when it is no longer the same (another
// size, modification time or, where the system tells, another file under the name or another
// change time: every write replaces the file), it is read again, so a change made meanwhile is
// always seen. A file changed less than three seconds before it was read is read at every read (a
// file system that counts whole seconds would give a second edit the same time); one that could
// not be read is tried again.
class IniReader {
 public:
  IniReader();
  ~IniReader();
  IniReader(const IniReader&) = delete;
  IniReader& operator=(const IniReader&) = delete;

  std::optional<std::string> Read(const std::filesystem::path& file, std::string_view section,
                                  std::string_view key);
  // After a write of its own: the next read reads the file again even where the write left its
  // size and time as they were (a file system that counts in seconds).
  void Forget();

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};

// Sets key in section (adding the key, or the section at the end, when missing). The file is
// rewritten through a renamed copy, so a failure never leaves half a file; a file that exists
// but cannot be read is never replaced. A section, key or value holding a line break is never
// written. False when the value did not reach the file.
bool WriteIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace airfoldex
