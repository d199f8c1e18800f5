#pragma once

// What the fuzz targets share: the input as bytes, the audio formats and lengths the record
// builders are run with, the outcomes a job reports rather than a finding, a scratch file for the
// units that read by path, and the checks of what writers give (whole chunks, XML characters).
//
// A harness calls a unit the way the program does and checks what the unit promises (a round trip,
// a bound); a broken promise aborts, so libFuzzer and the replay both report it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "model/diagnostics.h"
#include "model/errors.h"
#include "model/wave_format.h"

namespace airfoldex::fuzz {

inline std::string_view Bytes(const uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A promise of the unit that the input broke: says which, then aborts.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// An audio format and an audio length that a record builder may meet: the common PCM case, MPEG
// audio without a block size, the largest format the identification accepts with the largest
// data chunk, and the smallest.
struct AudioCase {
  WaveFormat format;
  uint64_t audioBytes;
};
inline constexpr std::array<AudioCase, 4> kAudioCases{{
    {{1, 2, 44100, 176400, 4, 16}, 176400 * 185},
    {{0x50, 2, 48000, 32000, 0, 0}, 32000 * 60},
    {{1, 256, 768000, 1572864000, 2048, 64}, 0xFFFFFFFFull},
    {{1, 1, 1, 1, 1, 8}, 1},
}};

// Runs a step of a job: a ProcessError ("Overflow", "Division by zero") is what the job reports
// for the file (its Guard), not a finding. Every other exception escapes and is one.
template <typename Step>
void AsJobStep(Step&& step) {
  try {
    step();
  } catch (const ProcessError&) {
  }
}

// True when the bytes are UTF-8.
inline bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || text.size() - i < n) return false;
    uint32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// The notes of the readers, checked when they go: what they say is shown to a person, on the
// terminal and in inspect's JSON, so it is UTF-8 whatever bytes the file held.
struct Notes : Diagnostics {
  Notes() = default;
  Notes(const Notes&) = delete;
  Notes& operator=(const Notes&) = delete;
  ~Notes() {
    for (const auto& d : *this) FUZZ_CHECK(IsUtf8(d.code) && IsUtf8(d.chunk) && IsUtf8(d.text));
  }
};

// One file in a folder of this process, rewritten for every input: for the units that read a
// file by its path. The folder goes when the process ends.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path shm = "/dev/shm";  // memory, where the system has it
    const fs::path base = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; folder_.empty(); ++attempt) {
      if (attempt == 100) std::abort();
      const fs::path candidate = base / ("airfoldex-fuzz-" + std::to_string(random()));
      if (fs::create_directory(candidate, ec)) folder_ = candidate;
    }
    path_ = folder_ / std::string(name);
  }
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& path() const { return path_; }

  // Replaces the file's content; whatever else the folder holds from the last input goes.
  void Write(std::string_view bytes) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::abort();
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// True when the bytes are whole RIFF chunks, each with its pad byte, ending exactly at the end:
// what a builder gives the destination between its other chunks.
inline bool WholeChunks(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) return false;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.data() + at + 4);
    const uint64_t size =
        uint64_t{u[0]} | (uint64_t{u[1]} << 8) | (uint64_t{u[2]} << 16) | (uint64_t{u[3]} << 24);
    const uint64_t whole = 8 + size + (size & 1u);
    if (whole > bytes.size() - at) return false;
    at += static_cast<std::size_t>(whole);
  }
  return true;
}

// A text as an XML document carries it: without the control characters XML has no place for.
inline std::string WithoutXmlControls(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out.push_back(c);
  }
  return out;
}

// True when every character of the text may stand in an XML 1.0 document: no control character
// but tab, LF and CR, and every "&" starting one of the five entities or a reference to such a
// character. What a sidecar writer promises (well-formed XML) needs at least this.
inline bool XmlCharacters(std::string_view doc) {
  const auto allowed = [](uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
  };
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const auto c = static_cast<unsigned char>(doc[i]);
    if (c < 0x20 && !allowed(c)) return false;
    if (c != '&') continue;
    const std::size_t semi = doc.find(';', i);
    if (semi == std::string_view::npos) return false;
    const std::string_view name = doc.substr(i + 1, semi - i - 1);
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") continue;
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    uint64_t cp = 0;
    for (std::size_t k = hex ? 2 : 1; k < name.size(); ++k) {
      const char d = name[k];
      const int digit = d >= '0' && d <= '9'          ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
      if (digit < 0 || cp > 0x10FFFF) return false;
      cp = cp * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    }
    if (name.size() == (hex ? 2u : 1u) || !allowed(static_cast<uint32_t>(std::min<uint64_t>(cp, 0xFFFFFFFF))))
      return false;
  }
  return true;
}

}  // namespace airfoldex::fuzz
