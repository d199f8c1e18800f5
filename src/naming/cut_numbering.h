#pragma once

// New cut numbers and file names for the converted files: an auto-increment template
// ("MUS0001", whose digits count up from file to file and run to run) or a CSV rename list that
// maps source file names to a new name and a new cut number.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace airfoldex {

// The template with its digit run counted up by one, kept at its width ("MUS0099" gives
// "MUS0100", "999" gives "1000", "A9" gives "A10"). Throws ProcessError (Type mismatch) for a
// template without digits or with a non-digit after its first digit, and Overflow past 2147483647.
std::string NextCutNumber(std::string_view cutTemplate);

// One line of a rename list.
struct RenameEntry {
  std::string Filename;  // the source file to match, ".wav"/".WAV" removed
  std::string Rename;    // the new destination name, without extension
  std::string CutId;     // the new cut number
};

// The entries of a rename list, in file order, and an index from the lower-cased file name to the
// first entry that names it.
class RenameList {
 public:
  std::size_t count() const { return entries_.size(); }
  const RenameEntry& entry(std::size_t oneBased) const { return entries_.at(oneBased - 1); }
  // The first entry whose file name is `key` in any letter case; 0 when none.
  std::size_t Find(std::string_view key) const;

  void Clear();
  void Add(RenameEntry entry);

 private:
  std::vector<RenameEntry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

struct RenameListLoad {
  bool ok = false;
  std::string error;  // why the list could not be read, when not ok
};

// Reads a rename list from its text: a header line (split at a Tab when it has one, else at
// commas; otherwise ignored), then one entry per line with a comma (split at commas) or a Tab
// (split at Tabs), double quotes removed; lines with neither are skipped. A line with fewer than
// three fields fails the load; so do more than 10,000 entries. UTF-8 text (a byte-order mark is
// skipped) and 8-bit Windows-1252 text are both read; the entries are UTF-8.
RenameListLoad ParseRenameList(std::string_view text, RenameList& list);
RenameListLoad LoadRenameList(const std::filesystem::path& path, RenameList& list);

}  // namespace airfoldex
