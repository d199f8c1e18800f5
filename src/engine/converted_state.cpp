/*
 * Keeps, for each destination, a map from a source's normalised absolute path to the size and
 * write time that source had when it was converted, backed by a tab-separated file in the
 * destination. Load or StartEmpty must come first: until one of them sets the file path, Record
 * writes nothing and returns false. Load parses the file and rewrites it compacted. Record updates
 * the map and appends one line, and Unchanged compares a fresh stamp against the map.
 */
#include "engine/converted_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "model/paths.h"
#include "model/platform.h"
#include "riff/staged_file.h"

namespace airfoldex {

namespace fs = std::filesystem;

// If absolute() fails, the path is used as given. lexically_normal makes "a/./b" and "a/x/../b"
// the same key. Symlinks are not resolved, so two links to one file give two keys.
std::string ConvertedState::KeyOf(const fs::path& source) {
  std::error_code ec;
  const fs::path full = fs::absolute(source, ec);
  return PathUtf8((ec ? source : full).lexically_normal());
}

bool ConvertedState::StampOf(const fs::path& source, Stamp& stamp) {
  std::error_code ec;
  stamp.size = fs::file_size(source, ec);
  if (ec) return false;
  const auto when = fs::last_write_time(source, ec);
  if (ec) return false;
  // This is the raw tick count of the file clock, so it can only be compared with stamps taken the
  // same way.
  stamp.modified = static_cast<int64_t>(when.time_since_epoch().count());
  return true;
}

bool ConvertedState::Load(const fs::path& destination, std::string* error, bool readOnly) {
  file_ = destination / kFileName;
  entries_.clear();
  std::string why;
  const auto text = ReadWholeFile(file_, &why, kMaxListBytes * 4);
  std::error_code ec;
  if (!text) {
    // symlink_status makes a dangling link count as existing, so it is reported as unreadable
    // instead of being taken as an empty record.
    if (!fs::exists(fs::symlink_status(file_, ec))) return true;  // nothing converted here yet
    if (error) *error = "the record of converted files " + PathUtf8(file_) + " cannot be read (" + why + ")";
    return false;
  }
  // Complete lines only: a run killed while appending leaves a cut-off last line.
  std::size_t start = 0;
  // A final piece with no '\n' is never visited. Only the first two tabs split a line, so the path
  // after them may itself contain tabs.
  for (std::size_t end; (end = text->find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text->substr(start, end - start);
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    Stamp stamp;
    char* rest = nullptr;
    stamp.size = std::strtoull(line.c_str(), &rest, 10);
    // Each number must end exactly at its tab; an empty or non-numeric field, such as "12x", makes
    // the line be skipped.
    if (rest != line.c_str() + tab1) continue;
    stamp.modified = std::strtoll(line.c_str() + tab1 + 1, &rest, 10);
    if (rest != line.c_str() + tab2) continue;
    // A later line for the same path overwrites an earlier one, so the compacted record keeps the
    // most recently appended stamp.
    entries_[line.substr(tab2 + 1)] = stamp;
  }
  if (readOnly) return true;
  // Written anew, compacted, under a temporary name: the old record stays whole until then.
  std::string compact;
  for (const auto& [key, stamp] : entries_) {
    compact += std::to_string(stamp.size) + "\t" + std::to_string(stamp.modified) + "\t" + key + "\n";
  }
  StagedFile staged(file_, compact);
  if (!staged.Commit()) {
    if (error) *error = "the record of converted files cannot be written: " + staged.error();
    return false;
  }
  return true;
}

bool ConvertedState::Unchanged(const fs::path& source) const {
  const auto it = entries_.find(KeyOf(source));
  Stamp now;
  return it != entries_.end() && StampOf(source, now) && now == it->second;
}

bool ConvertedState::Record(const fs::path& source) {
  Stamp stamp;
  // When the stamp cannot be taken, the map is left untouched. Once the stamp is taken, the map is
  // updated even if the append below fails.
  if (file_.empty() || !StampOf(source, stamp)) return false;
  const std::string key = KeyOf(source);
  entries_[key] = stamp;
  const std::string line =
      std::to_string(stamp.size) + "\t" + std::to_string(stamp.modified) + "\t" + key + "\n";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(OpenForAppending(file_), &std::fclose);
  return out && std::fwrite(line.data(), 1, line.size(), out.get()) == line.size() &&
         std::fflush(out.get()) == 0;
}

}  // namespace airfoldex
