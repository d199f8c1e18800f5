/*
 * Byte-wise text helpers that work on copies, with ASCII-only case folding so that UTF-8 and
 * Windows-1252 bytes pass through unchanged.
 */
#include "model/ascii_text.h"

namespace airfoldex {

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = UpperAscii(c);
  return out;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = LowerAscii(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Folding changes no length, so texts of different sizes can never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // An empty or all-blank text gives an empty view.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Searching resumes after the inserted text, so a `to` containing `from` is not replaced
    // again: "aa" with "a" to "aa" gives "aaaa" and stops.
    pos += to.size();
  }
  return text;
}

std::string JoinTexts(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& p : parts) {
    // The separator goes in only once `out` holds text, so leading empty parts add none: {"", "b"}
    // joined by ", " gives "b".
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

std::vector<std::string> SplitText(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // A trailing separator yields a final empty part: "a/" gives "a" and "".
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace airfoldex
