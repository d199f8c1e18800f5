#pragma once

// The ENCO cut database: a dBase file whose records the system reads in one fixed layout, ignoring
// the field descriptors of the header. Loaded once per job into a table of cuts looked up by cut
// number, and exported once per destination folder as "dbf.csv". The database is never written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/cart_record.h"
#include "model/wave_format.h"

namespace airfoldex {

// One cut: the seven columns the system uses, cleaned, as 8-bit text (Windows-1252).
struct EncoRow {
  std::string CutID, Artist, Title, Intro, Segue, Length, EndNote;
  bool operator==(const EncoRow&) const = default;
};

// The rows of one load in file order, with an index by cut number: the cleaned cut number
// upper-cased, the first row of a number winning.
class EncoCutTable {
 public:
  void Clear();
  void Add(EncoRow row);
  std::size_t size() const { return rows_.size(); }
  const std::vector<EncoRow>& rows() const { return rows_; }
  // The row of a source file's key (its name upper-cased without ".WAV"); null when none.
  const EncoRow* Find(std::string_view key) const;

 private:
  std::vector<EncoRow> rows_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Where the layout puts the columns: offsets from the record's start (the deletion flag at 0).
struct EncoColumn {
  const char* name;
  std::size_t offset;
  std::size_t width;
};
inline constexpr EncoColumn kEncoCutId{"CutID", 25, 5};
inline constexpr EncoColumn kEncoTitle{"Title", 37, 60};
inline constexpr EncoColumn kEncoEndNote{"End/Note", 97, 60};
inline constexpr EncoColumn kEncoIntro{"Intro", 233, 7};
inline constexpr EncoColumn kEncoLength{"Length", 254, 7};
inline constexpr EncoColumn kEncoSegue{"Segue", 419, 7};
inline constexpr EncoColumn kEncoArtist{"Artist", 602, 60};
// The bytes of a record in that layout: the deletion flag and 71 fields.
inline constexpr std::size_t kEncoRecordLength = 1 + 1498;
// The record numbers loaded: from 2 (the first two are never read) up to 20,000.
inline constexpr uint32_t kEncoFirstRecord = 2;
inline constexpr uint32_t kEncoLastRecord = 20000;

// The header line of dbf.csv and the line of a row: every column in double quotes (a quote inside
// doubled), separated by commas. No line end.
inline constexpr std::string_view kDbfCsvHeader = "CutID,Artist,Title,Intro,Segue,Length,End/Note";
std::string DbfCsvLine(const EncoRow& row);

// Where the rows of a load go besides the table (dbf.csv): `begin` once the header is read,
// then `row` for every row after the clean-up rules.
struct EncoExport {
  std::function<void()> begin;
  std::function<void(const EncoRow&)> row;
};

struct EncoLoadResult {
  bool ok = false;
  std::string error;    // why the file is no database of this kind, when not ok
  std::string warning;  // what is wrong with a database that still loaded (a file cut short)
};

// Reads the database into `table` (cleared first), exporting what it loads where asked. Fails,
// without reading past anything the file holds, when the file is missing or its header lengths do
// not describe records inside it.
EncoLoadResult LoadEncoDatabase(const std::filesystem::path& path, EncoCutTable& table,
                                const EncoExport& out = {});

// The record of a source that has no cart chunk, from its row: cut number, artist, title, the
// intro, segue and end timers, and the ENCO timing notation "intro\segue\ending" (":08\3:05\C").
void ApplyEncoCut(const EncoRow& row, CartRecord& record, const WaveFormat& format);

// A destination for ENCO: OutCue holds the ending ("C" wins over "F"; neither leaves it empty) and
// the cut number is the destination's name without ".wav".
void ApplyEncoTargetRule(CartRecord& record, std::string_view destinationFileName);

}  // namespace airfoldex
