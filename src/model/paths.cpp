/*
 * Turns path text typed by a person into std::filesystem paths, lists folders in a repeatable
 * upper-cased name order, resolves trailing-wildcard destinations, picks the data folder and reads
 * capped files whole. Every conversion between text and path goes through Utf8Path and PathUtf8,
 * so names stay UTF-8 on both systems. ListFilesSorted, ListEntriesSorted and FirstSubfolder share
 * NameOrderLess, so a folder's first subfolder is the one a sorted listing would show first.
 * Unreadable folders and files give empty results or nullopt rather than exceptions.
 */
#include "model/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "model/platform.h"

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

// Folders list in the byte order of their upper-cased names, as NTFS lists them.
bool NameOrderLess(const std::string& a, const std::string& b) {
  const auto ua = ToUpperAscii(a), ub = ToUpperAscii(b);
  // Names that differ only in letter case fall back to plain byte order, so the order is total and
  // repeatable: "A.WAV" sorts before "a.wav" because 'A' is 0x41 and 'a' is 0x61.
  return ua != ub ? ua < ub : a < b;
}

}  // namespace

fs::path UserPath(std::string_view text) {
  std::string s(text);
  // Decided at compile time: on Windows both separators already work, elsewhere each backslash
  // becomes "/" so "music\new" names a subfolder rather than one name holding a backslash.
  if constexpr (fs::path::preferred_separator == '/') {
    std::replace(s.begin(), s.end(), '\\', '/');
  }
  return Utf8Path(s);
}

// Works on the upper-cased name, so ".wav" in any letter case goes, and ReplaceAll removes every
// occurrence, not only the last: "Take.wav" gives "TAKE", "A.WAVX.wav" gives "AX".
std::string BaseKeyOf(std::string_view fileName) { return ReplaceAll(ToUpperAscii(fileName), ".WAV", ""); }

std::vector<std::string> ListFilesSorted(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code constructor lets a missing or unreadable folder give an empty list instead of
  // throwing.
  fs::directory_iterator it(folder, ec);
  if (ec) return names;
  for (const auto& entry : it) {
    std::error_code typeEc;
    // directory_entry::is_regular_file follows links, so a link to a file is listed; an entry
    // whose type cannot be read is skipped rather than ending the listing.
    if (entry.is_regular_file(typeEc)) names.push_back(PathUtf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end(), NameOrderLess);
  return names;
}

std::vector<FolderEntry> ListEntriesSorted(const fs::path& folder) {
  std::vector<FolderEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return entries;
  for (const auto& entry : it) {
    FolderEntry e{PathUtf8(entry.path().filename()), {}};
    std::error_code statusEc;
    const auto status = fs::status(entry.path(), statusEc);  // follows links
    // Tested before the general error case, since a looping link also reports an error and would
    // otherwise read as a link that leads nowhere.
    if (statusEc.value() == ELOOP) {
      e.notAFile = "a link that leads round in a loop";
    } else if (statusEc || !fs::exists(status)) {
      e.notAFile = "a link that leads nowhere";
    } else if (fs::is_directory(status)) {
      e.notAFile = "a folder";
    } else if (fs::is_fifo(status)) {
      e.notAFile = "a named pipe";
    } else if (!fs::is_regular_file(status)) {
      e.notAFile = "a device or socket";
    }
    entries.push_back(std::move(e));
  }
  // The same comparison as ListFilesSorted, so both lists line up name for name.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return NameOrderLess(a.name, b.name); });
  return entries;
}

fs::path FindCaseInsensitive(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  const fs::path exact = folder / Utf8Path(name);
  // Tried first so that an exact spelling, or a file system that ignores case, needs no scan; an
  // error from exists counts as absent and the scan still runs.
  if (fs::exists(exact, ec)) return exact;
  const std::string wanted = ToUpperAscii(name);
  fs::directory_iterator it(folder, ec);
  if (!ec) {
    // When several names differ only in case, the first in the system's iteration order wins, not
    // the first in name order.
    for (const auto& entry : it) {
      if (ToUpperAscii(PathUtf8(entry.path().filename())) == wanted) return entry.path();
    }
  }
  return exact;
}

std::optional<fs::path> FirstSubfolder(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  for (const auto& entry : it) {
    std::error_code typeEc;
    if (entry.is_directory(typeEc)) names.push_back(PathUtf8(entry.path().filename()));
  }
  if (names.empty()) return std::nullopt;
  // min_element with NameOrderLess picks the name a sort would put first without sorting; links to
  // folders count, since is_directory follows them.
  return folder / Utf8Path(*std::min_element(names.begin(), names.end(), NameOrderLess));
}

std::string ResolveDestinationWildcard(std::string_view text) {
  const std::string t(text);
  const auto endsWith = [&](std::string_view suffix) {
    return t.size() >= suffix.size() && t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (endsWith("\\**") || endsWith("/**")) {
    const std::string base = ReplaceAll(ReplaceAll(t, "\\**", ""), "/**", "");
    const auto first = FirstSubfolder(UserPath(base));
    if (!first) return t;
    const auto second = FirstSubfolder(*first);
    return PathUtf8(second ? *second : *first);
  }
  if (endsWith("\\*") || endsWith("/*")) {
    const std::string base = ReplaceAll(ReplaceAll(t, "\\*", ""), "/*", "");
    const auto first = FirstSubfolder(UserPath(base));
    // The result is PathUtf8 of the found path, so on Linux it uses "/" even where the text used
    // "\"; with no subfolder the text comes back unchanged, wildcard included.
    return first ? PathUtf8(*first) : t;
  }
  return t;
}

fs::path DataFolder() {
  // AIRFOLDEX_DATA wins on every system and goes through UserPath, so either separator works in
  // it.
  if (const auto data = EnvironmentText("AIRFOLDEX_DATA"); !data.empty()) return UserPath(data);
#ifdef _WIN32
  // Each person's own settings, in the roaming part of their profile.
  if (const auto appData = EnvironmentText("APPDATA"); !appData.empty())
    return Utf8Path(appData) / "Airfoldex";
#else
  if (const auto xdg = EnvironmentText("XDG_CONFIG_HOME"); !xdg.empty()) return Utf8Path(xdg) / "airfoldex";
  if (const auto home = EnvironmentText("HOME"); !home.empty())
    return Utf8Path(home) / ".config" / "airfoldex";
#endif
  return fs::current_path() / "airfoldex";
}

std::optional<std::string> ReadWholeFile(const fs::path& path, std::string* error, std::uintmax_t maxBytes) {
  const auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return fail("no file at " + path.string());
  // Skipped when the size cannot be read, and reading is then tried anyway. Example: a 70 MiB list
  // against kMaxListBytes reports "it holds 70 MiB, more than the 64 MiB".
  if (const auto size = fs::file_size(path, ec); !ec && size > maxBytes) {
    return fail("it holds " + std::to_string(size / (1024 * 1024)) + " MiB, more than the " +
                std::to_string(maxBytes / (1024 * 1024)) + " MiB such a file may have");
  }
  // Cleared so that a stale errno from earlier calls is not reported; the streams do not promise
  // to set errno, hence EIO when it stays 0.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(std::strerror(errno ? errno : EIO));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(std::strerror(errno ? errno : EIO));
  return text;
}

}  // namespace airfoldex
