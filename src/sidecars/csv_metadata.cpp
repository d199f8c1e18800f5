/*
 * Turns CSV text into a CsvRowTable and applies one row to a CartRecord. LoadCsvFile reads the
 * file and hands it to ParseCsvText, which strips the byte-order mark, forces valid UTF-8 and
 * splits lines and fields. It then picks a header from the first line only and fills rows in
 * metadata or PlayItLive layout, before Index keys them by lower-cased name for Find. Row 0 is
 * always reserved for the header, so data rows start at 1 and 0 serves as "not found". ApplyCsvRow
 * then copies a found row's fields into the record under the per-field rules.
 */
#include "sidecars/csv_metadata.h"

#include <cmath>

#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/text_codec.h"
#include "model/time_text.h"

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

// The most seconds a time text of a row may hold: whole minutes and seconds of it stay within the
// 32-bit numbers of the notations.
constexpr double kMaxSecondsInText = 2.0e9;

// Columns missing from a short line read as empty, so such a line is still a row.
std::string Column(const std::vector<std::string>& fields, std::size_t n) {
  return n < fields.size() ? CleanCsvField(fields[n]) : std::string();
}

std::string WithoutWavExtension(std::string text) {
  // Exactly these three spellings are removed, and they are removed anywhere in the text, not only
  // at its end.
  for (const char* ext : {".wav", ".Wav", ".WAV"}) text = ReplaceAll(std::move(text), ext, "");
  return text;
}

// A PlayItLive time ("185.127") keeps two decimals.
std::string TwoDecimals(const std::string& text) {
  const std::size_t dot = text.find('.');
  // The value is cut, not rounded: "185.127" gives "185.12", and "185.1" stays as it is.
  return dot == std::string::npos ? text : text.substr(0, dot + 3);
}

// The lines of a text, without their CR LF or LF.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Removing the trailing '\r' lets CR LF and LF files both read.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Text ending in '\n' leaves nothing after the last break, so no empty final line is added; a
    // blank line in the middle still gives an empty entry.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

void FillMetadataRow(CsvRow& r, const std::vector<std::string>& f, bool dataRow, std::string_view prefix) {
  r.Success = Column(f, 0);
  // Lower-casing comes first, so ".WAV" becomes ".wav" and is removed.
  r.SourceName = WithoutWavExtension(ToLowerAscii(Column(f, 1)));
  r.DestName = WithoutWavExtension(ToLowerAscii(Column(f, 2)));
  // The "*" takes the prefix passed in, which ParseCsvText hands over with its dots removed.
  r.CutNumber = std::string(TrimBlanks(WithoutWavExtension(ReplaceAll(Column(f, 3), "*", prefix))));
  // With no file names given, the cut number becomes the match key.
  if (r.SourceName.empty() && r.DestName.empty()) r.SourceName = r.DestName = r.CutNumber;
  r.Title = Column(f, 4);
  r.Artist = Column(f, 5);
  r.User = Column(f, 6);
  // A leading zero is dropped and every "/0" loses its zero, so "07/05/F" becomes "7/5/F".
  if (!r.User.empty() && r.User[0] == '0') r.User.erase(0, 1);
  r.User = ReplaceAll(std::move(r.User), "/0", "/");
  r.Intro = Column(f, 7);
  r.Segue = Column(f, 8);
  r.Length = Column(f, 9);
  r.Ending = Column(f, 10);
  // Header cells are left unnormalised so the column titles keep their wording; the ending is
  // never normalised.
  if (dataRow) {
    r.Intro = NormaliseMinSec(r.Intro);
    r.Segue = NormaliseMinSec(r.Segue);
    r.Length = NormaliseMinSec(r.Length);
  }
  // With intro "15", segue "5" and ending "F", an empty user text becomes ":15/:05/F".
  if (TrimBlanks(r.User).empty()) r.User = r.Intro + "/" + r.Segue + "/" + r.Ending;
}

void FillPilRow(CsvRow& r, const std::vector<std::string>& f) {
  r.Artist = Column(f, 0);
  r.Title = Column(f, 1);
  r.Intro = ":00";
  r.Length = TwoDecimals(Column(f, 4));
  r.Segue = TwoDecimals(Column(f, 8));
  r.ProcessDate = Column(f, 10);
  r.CutNumber = Column(f, 17);
  // Only the exact text "True" marks a fade "F"; anything else counts as cold "C".
  r.Ending = Column(f, 21) == "True" ? "F" : "C";
  // A segue given as minutes and seconds is kept as its seconds.
  const std::string segue = NormaliseMinSec(r.Segue);
  // For "1:05", the user notation takes "1:05" while Segue itself is rewritten from the seconds
  // that TimeTextSeconds returns.
  if (r.Segue.find(':') != std::string::npos) r.Segue = NumberText(TimeTextSeconds(r.Segue));
  r.User = r.Intro + "/" + segue + "/" + r.Ending;
  // The process date is the fourth part of the notation, where other readers put the year.
  if (ReadNumberPrefix(r.ProcessDate) > 0) r.User += "/" + std::string(TrimBlanks(r.ProcessDate));
}

}  // namespace

void CsvRowTable::Clear() {
  // The vector always keeps one slot at index 0, whether or not a header is ever set.
  rows_.assign(1, CsvRow{});
  hasHeader_ = false;
  index_.clear();
}

CsvRow& CsvRowTable::SetHeader() {
  hasHeader_ = true;
  return rows_.front();
}

CsvRow& CsvRowTable::Append() { return rows_.emplace_back(); }

void CsvRowTable::Index(bool pilLayout, std::string_view prefix) {
  index_.clear();
  index_.reserve(rows_.size());
  for (std::size_t r = 1; r < rows_.size(); ++r) {
    std::string key = pilLayout ? rows_[r].CutNumber : rows_[r].SourceName;
    // Here "*" takes the prefix exactly as passed, dots included, unlike the cut numbers filled by
    // ParseCsvText.
    key = ToLowerAscii(ReplaceAll(std::move(key), "*", prefix));
    // emplace never overwrites, so the first row of a key wins. Rows with an empty key are not
    // indexed and Find cannot return them.
    if (!key.empty()) index_.emplace(std::move(key), r);  // the first row of a key stays
  }
}

std::size_t CsvRowTable::Find(std::string_view sourceFileName) const {
  const std::string base =
      ToLowerAscii(sourceFileName.substr(0, sourceFileName.size() >= 4 ? sourceFileName.size() - 4 : 0));
  // A row keyed with ".mts" serves only the .mts file of that name.
  std::vector<std::string> keys{base};
  if (EndsWithNoCase(sourceFileName, ".mts")) keys.push_back(base + ".mts");
  std::size_t found = 0;
  for (const std::string& key : keys) {
    const auto it = index_.find(key);
    // For "Song.MTS", both "song" and "song.mts" are looked up and the lower row number wins. A
    // result of 0 means none yet, since real rows start at 1.
    if (it != index_.end() && (found == 0 || it->second < found)) found = it->second;
  }
  return found;
}

std::vector<std::string> SplitCsvLine(std::string_view line, char delimiter) {
  std::vector<std::string> fields;
  std::string current;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        current.push_back('"');  // a doubled quote inside quotes is the character itself
        ++i;
      } else {
        // A quote outside quotes also toggles mid-field, so a"b,c"d is the single field ab,cd.
        quoted = !quoted;
      }
    } else if (c == delimiter && !quoted) {
      fields.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // The last field is always added, so an empty line gives one empty field and "a," gives two.
  fields.push_back(std::move(current));
  return fields;
}

std::string CleanCsvField(std::string_view text) { return std::string(TrimBlanks(text)); }

std::string NormaliseMinSec(std::string_view text) {
  const std::string written(TrimBlanks(text));
  // Seconds no clock of the program holds: the text stays as written, for the record to refuse
  // when the row is applied to its file, not for the reading of the whole list to stop here.
  const auto outOfRange = [](double seconds) { return !(std::fabs(seconds) < kMaxSecondsInText); };
  std::string t = written;
  // Minutes and seconds become seconds first.
  if (!t.empty() && t[0] == ':') {
    // ":15" is read as 15 seconds.
    t = t.substr(1);
  } else if (t.size() >= 2 && t[1] == ':') {
    // The seconds part is checked before the sum is built, so an oversized text is returned as
    // written.
    if (outOfRange(ReadNumberPrefix(t.substr(2)))) return written;
    t = std::to_string(RoundHalfEven(ReadNumberPrefix(t.substr(0, 1))) * 60 +
                       RoundHalfEven(ReadNumberPrefix(t.substr(2))));
  } else if (t.size() >= 3 && t[2] == ':') {
    if (outOfRange(ReadNumberPrefix(t.substr(3)))) return written;
    t = std::to_string(RoundHalfEven(ReadNumberPrefix(t.substr(0, 2))) * 60 +
                       RoundHalfEven(ReadNumberPrefix(t.substr(3))));
  }
  const double v = ReadNumberPrefix(t);
  if (v < 0) return ":00";  // a negative time is none, however large
  if (outOfRange(v)) return written;
  int64_t minutes = 0;
  int64_t seconds = 0;
  if (v == 60) {
    minutes = 1;
  } else if (v > 60) {
    // 185.12 rounds to 185, which is minute 3; the rest, 5.12, rounds to 5, giving "3:05".
    minutes = RoundHalfEven(v) / 60;
    seconds = RoundHalfEven(v - 60.0 * static_cast<double>(minutes));
  } else {
    seconds = RoundHalfEven(v);
  }
  // 59.5 seconds are a minute, as in every time text the program writes.
  if (seconds >= 60) {
    minutes += seconds / 60;
    seconds %= 60;
  }
  // Keeps the seconds from ever being written negative.
  if (seconds < 0) seconds = 0;
  // Pads to two digits: 5 becomes "05".
  const std::string ss = (seconds < 10 ? "0" : "") + std::to_string(seconds);
  if (minutes == 0) return ":" + ss;
  return std::to_string(minutes) + ":" + ss;
}

void ParseCsvText(std::string_view text, CsvLayout layout, std::string_view prefix, CsvRowTable& table) {
  table.Clear();
  // Skips the UTF-8 byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::string utf8 = ValidUtf8(text);
  // Dots are removed from the prefix for cut numbers, so "A.B" becomes "AB".
  const std::string cutPrefix = ReplaceAll(std::string(prefix), ".", "");
  bool first = true;
  for (const std::string_view line : Lines(utf8)) {
    const std::vector<std::string> fields = SplitCsvLine(line);
    const std::string column0 = ToLowerAscii(Column(fields, 0));
    // Only the first line can be a header. In the PlayItLive layout it is one when its first
    // column contains "artist". In the metadata layout it is one unless its first column contains
    // "success", in any case; otherwise that line is read as data.
    const bool header = first && (layout == CsvLayout::Pil ? column0.find("artist") != std::string::npos
                                                           : column0.find("success") == std::string::npos);
    first = false;
    CsvRow& row = header ? table.SetHeader() : table.Append();
    if (layout == CsvLayout::Pil) {
      FillPilRow(row, fields);
    } else {
      // !header keeps the header's time cells as written.
      FillMetadataRow(row, fields, !header, cutPrefix);
    }
  }
  table.Index(layout == CsvLayout::Pil, prefix);
}

CsvLoadResult LoadCsvFile(const fs::path& path, CsvLayout layout, std::string_view prefix,
                          CsvRowTable& table) {
  // The table is cleared before reading, so a failed read leaves it empty.
  table.Clear();
  std::string error;
  const auto text = ReadWholeFile(path, &error, kMaxListBytes);
  if (!text) return {false, error};
  ParseCsvText(*text, layout, prefix, table);
  return {true, {}};
}

void ApplyCsvRow(const CsvRow& row, const CsvFieldRules& rules, CartRecord& record,
                 const WaveFormat& format) {
  const auto text = [](const auto& field) { return !CleanText(field).empty(); };
  const auto store = [&](int16_t rule, auto& field, const std::string& value) {
    // Rule 1 always writes. Rule 2 writes only where the record's field is empty, and rule 3 only
    // where the record's field already holds text. Any other value writes nothing.
    if (rule == 1 || (rule == 2 && !text(field)) || (rule == 3 && text(field))) {
      SetFixedTextNulPadded(field, Utf8ToCp1252(value));
    }
  };
  // The test is exactly zero seconds.
  const auto timerZero = [&](std::string_view id) { return GetTimerSeconds(record, format, id) == 0; };
  const auto set = [&](std::string_view id, const std::string& value) {
    SetTimer(record, format, id, Utf8ToCp1252(value), false);
  };
  store(rules[1], record.CutID, row.CutNumber);
  store(rules[2], record.Title, row.Title);
  store(rules[3], record.Artist, row.Artist);
  store(rules[4], record.UserDef, row.User);
  // For the times, rule 3 acts like rule 1.
  if (rules[5] == 1 || rules[5] == 3 || (rules[5] == 2 && timerZero("INT "))) set("INT ", row.Intro);
  if (rules[6] == 1 || rules[6] == 3 || (rules[6] == 2 && timerZero("SEGs"))) set("SEGs", row.Segue);
  // Rules 1 and 3 set both AUDe and SEGe from the length; rule 2 sets only AUDe, and only when it
  // reads zero.
  if (rules[7] == 1 || rules[7] == 3) {
    set("AUDe", row.Length);
    set("SEGe", row.Length);
  } else if (rules[7] == 2 && timerZero("AUDe")) {
    set("AUDe", row.Length);
  }
  const bool ending = !CleanText(row.Ending).empty();
  // Unlike the text fields, the ending's rule 3 tests the row's value, not the record's.
  if (rules[8] == 1 || (rules[8] == 2 && !ending) || (rules[8] == 3 && ending)) {
    SetFixedTextNulPadded(record.OutCue, Utf8ToCp1252(row.Ending));
  }
}

}  // namespace airfoldex
