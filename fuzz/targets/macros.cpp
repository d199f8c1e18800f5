// The text replacements of MACRO.txt applied to a destination path: the input's first line is the
// path, each further line an entry (ten at most, each as long as a setting may be). However the
// entries multiply the text, it stays within what a path may be.

#include "naming/macros.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "settings/ini_file.h"

using namespace airfoldex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest = fuzz::Bytes(data, size);
  const auto line = [&rest] {
    const std::size_t end = rest.find('\n');
    const std::string_view first = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return std::string(first);
  };
  const std::string path = line();
  TextReplacements t;
  while (!rest.empty() && t.entries.size() < 10) {
    std::string entry = line();
    if (entry.size() > kMaxSettingLength) entry.resize(kMaxSettingLength);
    t.entries.push_back(std::move(entry));
  }
  const std::string out = ApplyTextReplacements(path, t);
  FUZZ_CHECK(out.size() <= std::max<std::size_t>(path.size(), 32 * 1024));
  return 0;
}
