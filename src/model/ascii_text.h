#pragma once

// Small text helpers that work on bytes: ASCII case mapping (bytes above 0x7F stay as they are,
// so UTF-8 and Windows-1252 text pass through), trimming and replacing.

#include <string>
#include <string_view>
#include <vector>

namespace airfoldex {

// One character: A-Z and a-z mapped, every other byte as it is.
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// Without leading and trailing spaces and tabs.
std::string_view TrimBlanks(std::string_view text);

// Replaces every occurrence of `from` in `text` by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

// The parts one after another with `separator` between them.
std::string JoinTexts(const std::vector<std::string>& parts, std::string_view separator);

// The parts between separators: "a/b//c" -> "a", "b", "", "c"; an empty text is one empty part.
std::vector<std::string> SplitText(std::string_view text, char separator);

}  // namespace airfoldex
