#pragma once

// CSV metadata input: one CSV file in the source folder gives the metadata of the WAV files beside
// it. Two line layouts are read: the metadata layout, whose columns are those of the results log
// (so a report of one run feeds a later one), and the PlayItLive list layout ("...pil.csv").
// Values are held as UTF-8 (a spreadsheet's UTF-8, with or without its byte-order mark, or the
// 8-bit text of older tools) and become the record's Windows-1252 text when applied.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/cart_record.h"
#include "model/wave_format.h"

namespace airfoldex {

// One line of the file, by the columns the import knows.
struct CsvRow {
  std::string Success, SourceName, DestName, CutNumber, Title, Artist, User, Intro, Segue, Length, Ending,
      ProcessDate;
  bool operator==(const CsvRow&) const = default;
};

// The rows of one CSV file: the header (when the file has one) apart, the data rows in file order,
// and an index from the lower-cased match key to the first row that has it.
class CsvRowTable {
 public:
  void Clear();
  // The data rows, 1-based as the lookup returns them (row 0 is the header).
  std::size_t count() const { return rows_.size() - 1; }
  const CsvRow& row(std::size_t index) const { return rows_.at(index); }
  const CsvRow& header() const { return rows_.front(); }
  bool hasHeader() const { return hasHeader_; }

  // Builds the lookup index: each row under its SourceName (in a PlayItLive list, its cut
  // number), with every "*" made `prefix`; the first row of a key wins.
  void Index(bool pilLayout, std::string_view prefix);
  // The first data row that belongs to a source file (its name without folder): a row keyed
  // "song" serves song.wav and SONG.MTS, one keyed "song.mts" only song.mts. 0 when none.
  std::size_t Find(std::string_view sourceFileName) const;

  // For the loaders.
  CsvRow& SetHeader();
  CsvRow& Append();

 private:
  std::vector<CsvRow> rows_{1};
  bool hasHeader_ = false;
  std::unordered_map<std::string, std::size_t> index_;
};

// The fields of a line split at `delimiter`. Double quotes group a field (the delimiter inside it
// is text) and are dropped; two double quotes inside a quoted field are one literal quote, the way
// spreadsheets write them.
std::vector<std::string> SplitCsvLine(std::string_view line, char delimiter = ',');

// A field without its surrounding spaces.
std::string CleanCsvField(std::string_view text);

// Minutes and seconds in the short notation: ":15", "3:25", "12:34" from "0:15", "185.12", "60"
// and the like; the empty text gives ":00". Seconds beyond 2,000,000,000 stay as written.
std::string NormaliseMinSec(std::string_view text);

// How the file reads. `prefix` is the first three characters of the file's name.
enum class CsvLayout { Metadata, Pil };
// Reads the text of a CSV file into `table` (cleared first) and indexes it. Lines may end in CR LF
// or LF; a UTF-8 byte-order mark is skipped; text that is not UTF-8 is taken as Windows-1252.
void ParseCsvText(std::string_view text, CsvLayout layout, std::string_view prefix, CsvRowTable& table);

struct CsvLoadResult {
  bool ok = false;
  std::string error;  // why the file could not be read, with the system's words, when not ok
};
// Reads a CSV file into `table` (cleared first).
CsvLoadResult LoadCsvFile(const std::filesystem::path& path, CsvLayout layout, std::string_view prefix,
                          CsvRowTable& table);

// The rules that say whether a column replaces the record's value: 0 not used, 1 always, 2 only
// where the record has none, 3 only where the row has one (the ending) or always (the times);
// rule n (1 to 8) governs cut number, title, artist, timing notation, intro, segue, length,
// ending. Any other value leaves the record alone.
using CsvFieldRules = std::array<int16_t, 9>;

// Applies a row to the record (built as the default record just before).
void ApplyCsvRow(const CsvRow& row, const CsvFieldRules& rules, CartRecord& record, const WaveFormat& format);

}  // namespace airfoldex
