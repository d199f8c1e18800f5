#include "naming/macros.h"

#include "model/ascii_text.h"

namespace airfoldex {

namespace {

std::string Spaces(std::string text) { return ReplaceAll(std::move(text), "s", " "); }

// Longer than any path a file system takes. Entries that multiply the text (every "a" made two
// hundred) would otherwise grow it beyond any memory within a few entries.
constexpr std::size_t kMaxReplacedText = 32 * 1024;

// Every `find` replaced by `to`, unless the text would then be longer than kMaxReplacedText: such
// a replacement is not made at all.
std::string ReplaceWithinLimit(std::string text, std::string_view find, std::string_view to) {
  if (to.size() > find.size()) {
    std::size_t count = 0;
    for (auto at = text.find(find); at != std::string::npos; at = text.find(find, at + find.size())) ++count;
    if (text.size() + count * (to.size() - find.size()) > kMaxReplacedText) return text;
  }
  return ReplaceAll(std::move(text), find, to);
}

}  // namespace

TextReplacements ReadTextReplacements(SettingsStore& store) {
  TextReplacements out;
  for (int i = 1; i <= 10; ++i) {
    std::string entry = store.ReadSetting("macro", "macro" + std::to_string(i), "", SettingsFile::Macro);
    if (entry.empty()) break;
    out.entries.push_back(std::move(entry));
  }
  return out;
}

std::string ApplyTextReplacements(std::string text, const TextReplacements& replacements) {
  constexpr std::string_view kReplace = "replace ";
  constexpr std::string_view kRemove = "remove ";
  constexpr std::string_view kWith = " with ";
  for (const std::string& entry : replacements.entries) {
    if (entry.starts_with(kReplace)) {
      const std::string body = entry.substr(kReplace.size());
      const std::size_t with = body.find(kWith);
      if (with == std::string::npos) continue;
      const std::string find = Spaces(body.substr(0, with));
      std::string replacement = body.substr(with + kWith.size());
      if (replacement.find('s') != std::string::npos) {
        replacement = Spaces(std::move(replacement));
      } else if (!replacement.empty() && (replacement[0] == 'a' || replacement[0] == 'n')) {
        replacement.erase(0, 1);
      }
      if (!find.empty()) text = ReplaceWithinLimit(std::move(text), find, replacement);
    } else if (entry.starts_with(kRemove)) {
      const std::string find = Spaces(entry.substr(kRemove.size()));
      if (!find.empty()) text = ReplaceAll(std::move(text), find, "");
    }
  }
  return text;
}

}  // namespace airfoldex
