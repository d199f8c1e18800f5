/*
 * Counts up the digits at the end of a cut-number template, and reads a rename list of comma- or
 * Tab-separated lines into a RenameList. ParseRenameList clears the list, drops a UTF-8 byte-order
 * mark, passes the text through ValidUtf8, skips the header line and adds one entry per remaining
 * line through Add. Add keeps a lower-cased index beside the ordered entries. Every failure clears
 * the list again, so the caller gets all entries or none. LoadRenameList only reads the file, up
 * to kMaxListBytes, and hands the text on.
 */
#include "naming/cut_numbering.h"

#include "model/ascii_text.h"
#include "model/errors.h"
#include "model/paths.h"
#include "model/text_codec.h"

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

// The cap is checked before each Add, so the 10,001st data line fails the whole load rather than
// being dropped.
constexpr std::size_t kMaxEntries = 10000;

// Cuts at every `at` and keeps empty fields: "a,,b" gives three parts, and an empty line gives one
// empty part.
std::vector<std::string> Split(std::string_view line, char at) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t to = line.find(at, from);
    parts.emplace_back(line.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
    if (to == std::string_view::npos) break;
    from = to + 1;
  }
  return parts;
}

}  // namespace

std::string NextCutNumber(std::string_view cutTemplate) {
  const std::size_t first = cutTemplate.find_first_of("0123456789");
  const std::string_view digits =
      first == std::string_view::npos ? std::string_view() : cutTemplate.substr(first);
  // Only the text from the first digit to the end must be digits: "MUS0001" passes, while "A1B"
  // and "MUS" throw.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    throw ProcessError(errnum::kTypeMismatch, "Type mismatch");
  }
  uint64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so a long run cannot wrap the 64-bit value. INT32_MAX itself is
    // refused below because its successor would not fit.
    if (value > INT32_MAX) throw OverflowError();
  }
  if (value == INT32_MAX) throw OverflowError();
  std::string next = std::to_string(value + 1);
  // Padded back to the template's width: "0099" gives "100", padded to "0100". A result that is
  // longer than the template keeps its extra digit.
  if (next.size() < digits.size()) next.insert(0, digits.size() - next.size(), '0');
  return std::string(cutTemplate.substr(0, first)) + next;
}

void RenameList::Clear() {
  entries_.clear();
  index_.clear();
}

void RenameList::Add(RenameEntry entry) {
  // emplace never overwrites, so a later entry with the same name stays in entries_ while Find
  // keeps returning the first one. The index is one-based so that 0 can mean none.
  index_.emplace(ToLowerAscii(entry.Filename), entries_.size() + 1);  // the first entry of a name stays
  entries_.push_back(std::move(entry));
}

std::size_t RenameList::Find(std::string_view key) const {
  const auto it = index_.find(ToLowerAscii(key));
  return it == index_.end() ? 0 : it->second;
}

RenameListLoad ParseRenameList(std::string_view text, RenameList& list) {
  list.Clear();
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::string utf8 = ValidUtf8(text);
  std::string_view rest = utf8;
  bool header = true;
  std::size_t lineNumber = 0;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNumber;
    if (header) {  // the first line names the columns; what it says is not used
      header = false;
      continue;
    }
    // A comma anywhere wins over a Tab, so a Tab-separated line that holds a comma is split at its
    // commas.
    const char at = line.find(',') != std::string_view::npos    ? ','
                    : line.find('\t') != std::string_view::npos ? '\t'
                                                                : 0;
    if (at == 0) continue;
    // Quotes are removed before the split, so a comma inside a quoted field still splits the
    // field.
    const std::vector<std::string> fields = Split(ReplaceAll(std::string(line), "\"", ""), at);
    if (fields.size() < 3) {
      list.Clear();
      return {false, "line " + std::to_string(lineNumber) + " has fewer than three fields"};
    }
    if (list.count() == kMaxEntries) {
      list.Clear();
      return {false, "the list holds more than " + std::to_string(kMaxEntries) + " entries"};
    }
    list.Add({ReplaceAll(ReplaceAll(fields[0], ".wav", ""), ".WAV", ""), fields[1], fields[2]});
  }
  return {true, {}};
}

RenameListLoad LoadRenameList(const fs::path& path, RenameList& list) {
  list.Clear();
  std::string error;
  const auto text = ReadWholeFile(path, &error, kMaxListBytes);
  if (!text) return {false, error};
  return ParseRenameList(*text, list);
}

}  // namespace airfoldex
