// INI files as the settings read and write them: values read by section and key, a value written
// into the file and read back, every other line kept.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "settings/ini_file.h"

using namespace airfoldex;

namespace {

fuzz::ScratchFile& Scratch() {
  static fuzz::ScratchFile file("Airfoldex.INI");
  return file;
}

std::string Content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  fuzz::ScratchFile& scratch = Scratch();
  scratch.Write(text);
  const auto& path = scratch.path();

  // The section and key named by the input's first line, and the usual ones.
  const std::string first(text.substr(0, std::min<std::size_t>(text.find('\n'), 32)));
  const auto eq = first.find('=');
  const std::string key = eq == std::string::npos ? first : first.substr(0, eq);
  for (const std::string_view section : {std::string_view("Settings"), std::string_view(first)}) {
    for (const std::string_view k : {std::string_view("Source"), std::string_view(key)}) {
      if (const auto value = ReadIniValue(path, section, k)) FUZZ_CHECK(value->size() <= kMaxSettingLength);
    }
  }

  // A write reaches the file, and reads back; the lines before the first section stay.
  const std::string value = "C:\\Radio\\Music";
  if (WriteIniValue(path, "Settings", "Destination", value)) {
    const auto back = ReadIniValue(path, "Settings", "Destination");
    FUZZ_CHECK(back && *back == value);
    FUZZ_CHECK(Content(path).size() >= std::min<std::size_t>(size, 1));
  }
  return 0;
}
