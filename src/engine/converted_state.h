#pragma once

// What a destination folder was converted from, for runs that take only what is new: each source
// by its full path, with the size and modification time it had when it was converted. Kept in the
// destination as ".airfoldex-converted", one line per source ("size<TAB>time<TAB>path", UTF-8),
// appended as each file passes, so a run that is killed keeps what it had done; the next run reads
// it (a cut-off last line is ignored) and writes it anew, compacted, under a temporary name.

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

namespace airfoldex {

class ConvertedState {
 public:
  static constexpr const char* kFileName = ".airfoldex-converted";

  // Reads the record of `destination` (none yet: empty) and, unless `readOnly` (a preview writes
  // nothing), compacts it. False, with the reason, when it exists but cannot be read or written.
  bool Load(const std::filesystem::path& destination, std::string* error, bool readOnly = false);
  // A destination that does not exist yet: nothing was converted there, the record starts empty.
  void StartEmpty(const std::filesystem::path& destination) {
    file_ = destination / kFileName;
    entries_.clear();
  }
  // Whether the source has the size and modification time it was converted with.
  bool Unchanged(const std::filesystem::path& source) const;
  // Notes a source that was just converted. False when the line could not be written.
  bool Record(const std::filesystem::path& source);
  std::size_t size() const { return entries_.size(); }

 private:
  struct Stamp {
    uint64_t size = 0;
    int64_t modified = 0;
    bool operator==(const Stamp&) const = default;
  };
  static std::string KeyOf(const std::filesystem::path& source);
  static bool StampOf(const std::filesystem::path& source, Stamp& stamp);

  std::filesystem::path file_;
  std::unordered_map<std::string, Stamp> entries_;
};

}  // namespace airfoldex
