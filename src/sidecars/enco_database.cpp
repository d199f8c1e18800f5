#include "sidecars/enco_database.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "model/ascii_text.h"
#include "model/cart_record.h"
#include "model/time_text.h"

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

// The smallest dBase header: 32 bytes of table description.
constexpr uint64_t kDbaseHeaderMinimum = 32;

std::string Field(std::string_view record, const EncoColumn& column) {
  if (column.offset >= record.size()) return {};
  return CleanText(record.substr(column.offset, column.width));
}

std::string Quoted(std::string_view text) {
  return "\"" + ReplaceAll(std::string(text), "\"", "\"\"") + "\"";
}

}  // namespace

void EncoCutTable::Clear() {
  rows_.clear();
  index_.clear();
}

void EncoCutTable::Add(EncoRow row) {
  const std::string key = ToUpperAscii(CleanText(row.CutID));
  rows_.push_back(std::move(row));
  if (!key.empty()) index_.emplace(key, rows_.size() - 1);  // a later row of the same number loses
}

const EncoRow* EncoCutTable::Find(std::string_view key) const {
  const std::string cleaned = ToUpperAscii(CleanText(key));
  if (cleaned.empty()) return nullptr;
  const auto it = index_.find(cleaned);
  return it == index_.end() ? nullptr : &rows_[it->second];
}

std::string DbfCsvLine(const EncoRow& row) {
  return Quoted(row.CutID) + "," + Quoted(row.Artist) + "," + Quoted(row.Title) + "," + Quoted(row.Intro) +
         "," + Quoted(row.Segue) + "," + Quoted(row.Length) + "," + Quoted(row.EndNote);
}

namespace {
EncoLoadResult Failed(std::string why) { return {false, std::move(why), {}}; }
}  // namespace

EncoLoadResult LoadEncoDatabase(const fs::path& path, EncoCutTable& table, const EncoExport& out) {
  table.Clear();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return Failed("no database file at " + path.string());
  const uint64_t size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) return Failed("the database file cannot be read");
  char header[12] = {};
  if (size < kDbaseHeaderMinimum || !in.read(header, sizeof header)) {
    return Failed("the file is too short for a dBase header");
  }
  const auto le16 = [&](int at) {
    return static_cast<uint64_t>(static_cast<unsigned char>(header[at]) |
                                 (static_cast<unsigned char>(header[at + 1]) << 8));
  };
  const uint64_t headerLength = le16(8);
  const uint64_t recordLength = le16(10);
  const uint64_t recordCount = le16(4) | (le16(6) << 16);
  if (headerLength < kDbaseHeaderMinimum || headerLength > size || recordLength == 0) {
    return Failed("the header lengths (" + std::to_string(headerLength) + ", " +
                  std::to_string(recordLength) + ") do not describe a dBase file of " + std::to_string(size) +
                  " bytes");
  }

  if (out.begin) out.begin();

  // Fields past the end of a record (a short record length, or the file's last record cut off)
  // read as empty; nothing of the next record is taken for them.
  std::string record(static_cast<std::size_t>(std::min<uint64_t>(recordLength, kEncoRecordLength)), '\0');
  for (uint32_t k = kEncoFirstRecord; k <= kEncoLastRecord; ++k) {
    const uint64_t at = headerLength + uint64_t{k} * recordLength;
    if (at + 1 >= size) break;
    const auto n = static_cast<std::size_t>(std::min<uint64_t>(record.size(), size - at));
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(record.data(), static_cast<std::streamsize>(n))) break;
    const std::string_view bytes(record.data(), n);

    EncoRow row;
    row.CutID = Field(bytes, kEncoCutId);
    if (row.CutID.empty()) break;  // a blank cut number ends the table
    row.Artist = Field(bytes, kEncoArtist);
    row.Title = Field(bytes, kEncoTitle);
    row.Intro = Field(bytes, kEncoIntro);
    row.Segue = Field(bytes, kEncoSegue);
    row.Length = Field(bytes, kEncoLength);
    row.EndNote = Field(bytes, kEncoEndNote);
    // The end note ":15..." holds the intro; an intro as long as the cut is none; the segue
    // lies within the cut.
    if (!row.EndNote.empty() && row.EndNote[0] == ':') row.Intro = row.EndNote.substr(1, 2);
    if (!(ReadNumberPrefix(row.Length) > ReadNumberPrefix(row.Intro))) row.Intro = "0";
    if (ReadNumberPrefix(row.Length) < ReadNumberPrefix(row.Segue)) row.Segue = row.Length;
    if (out.row) out.row(row);
    table.Add(std::move(row));
  }
  // A file cut short (a copy that stopped part way) still gives the cuts it holds, but the person
  // learns that the others are missing.
  const uint64_t held = (size - headerLength) / recordLength;
  if (recordCount > held) {
    return {true,
            {},
            "the file ends after " + std::to_string(held) + " of the " + std::to_string(recordCount) +
                " records its header counts; the cuts after them are missing"};
  }
  return {true, {}, {}};
}

void ApplyEncoCut(const EncoRow& row, CartRecord& record, const WaveFormat& format) {
  SetFixedTextNulPadded(record.CutID, row.CutID);
  SetFixedTextNulPadded(record.Artist, row.Artist);
  SetFixedTextNulPadded(record.Title, row.Title);
  double intro = ReadNumberPrefix(row.Intro);
  const double segue = ReadNumberPrefix(row.Segue);
  const double length = ReadNumberPrefix(row.Length);
  SetStandardTimers(record, format, intro, segue, length);
  if (intro == length) intro = 0;
  // The first letter of the end note marks the ending: a backslash fades, a blank or ":" is cold.
  char marker = row.EndNote.empty() ? ' ' : row.EndNote[0];
  if (marker == '\\') marker = 'F';
  if (marker == ' ' || marker == ':') marker = 'C';
  SetFixedTextNulPadded(record.UserDef, FormatMinSec(RoundHalfEven(intro), true) + "\\" +
                                            FormatMinSec(RoundHalfEven(segue), false) + "\\" + marker);
}

void ApplyEncoTargetRule(CartRecord& record, std::string_view destinationFileName) {
  const std::string_view userDef = record.UserDef.view();
  if (userDef.find('C') != std::string_view::npos) {
    SetFixedTextNulPadded(record.OutCue, "C");
  } else if (userDef.find('F') != std::string_view::npos) {
    SetFixedTextNulPadded(record.OutCue, "F");
  } else {
    SetFixedTextNulPadded(record.OutCue, "");
  }
  std::string name(destinationFileName);
  name = ReplaceAll(std::move(name), name.find(".wav") != std::string::npos ? ".wav" : ".WAV", "");
  SetFixedTextNulPadded(record.CutID, CleanText(name));
}

}  // namespace airfoldex
