#include "settings/ini_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "model/ascii_text.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#endif

namespace airfoldex {

namespace {

struct IniText {
  std::vector<std::string> lines;  // without line ends
  std::string eol = "\r\n";
  bool endsWithEol = true;
};

bool Load(const std::filesystem::path& file, IniText& ini) {
  // Only a regular file of a sane size: a named pipe would block the reader, a huge file cost memory.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec) ||
      std::filesystem::file_size(file, ec) > kMaxIniFileBytes || ec)
    return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  if (text.find("\r\n") == std::string::npos && text.find('\n') != std::string::npos) ini.eol = "\n";
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) {
      ini.lines.push_back(text.substr(start));
      ini.endsWithEol = false;
      break;
    }
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ini.lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

std::optional<std::string_view> SectionName(std::string_view line) {
  const auto t = TrimBlanks(line);
  if (t.size() >= 2 && t.front() == '[') {
    const auto close = t.find(']');
    if (close != std::string_view::npos) return TrimBlanks(t.substr(1, close - 1));
  }
  return std::nullopt;
}

// The key of a "key=value" line, or nothing for comments and other lines.
std::optional<std::string_view> KeyOf(std::string_view line) {
  const auto t = TrimBlanks(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, eq));
}

}  // namespace

std::string IniFileProblem(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) return "not found";
  if (!std::filesystem::is_regular_file(status)) return "not a regular file";
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return "cannot be read: " + ec.message();
  if (size > kMaxIniFileBytes) {
    return "larger than " + std::to_string(kMaxIniFileBytes / 1024) + " KiB, which no settings file is";
  }
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::string("cannot be read: ") + (errno ? std::strerror(errno) : "unknown error");
  return {};
}

namespace {

// What tells one state of a file from another without reading it.
struct FileMark {
  bool exists = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified{};
  uint64_t device = 0, inode = 0;
  int64_t changed = 0;  // the inode's change time, where the system tells
  bool operator==(const FileMark&) const = default;
};

FileMark MarkOf(const std::filesystem::path& file) {
  FileMark mark;
#if defined(__unix__) || defined(__APPLE__)
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return mark;
  mark.device = static_cast<uint64_t>(st.st_dev);
  mark.inode = static_cast<uint64_t>(st.st_ino);
  mark.changed = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
#endif
  std::error_code ec;
  mark.size = std::filesystem::file_size(file, ec);
  if (ec) return FileMark{};
  mark.modified = std::filesystem::last_write_time(file, ec);
  if (ec) return FileMark{};
  mark.exists = true;
  return mark;
}

// The first value of each key, by its section and key in lower case.
std::string IndexKey(std::string_view section, std::string_view key) {
  return ToLowerAscii(section) + '\n' + ToLowerAscii(key);
}

}  // namespace

struct IniReader::Kept {
  std::filesystem::path file;
  FileMark mark;
  // Kept for the next read too: the file was read whole, and had not changed for a while before
  // (a file system that counts time in whole seconds would give an edit made in the same second the
  // same modification time).
  bool keep = false;
  std::unordered_map<std::string, std::string> values;
};

IniReader::IniReader() = default;
IniReader::~IniReader() = default;

void IniReader::Forget() { kept_.reset(); }

std::optional<std::string> IniReader::Read(const std::filesystem::path& file, std::string_view section,
                                           std::string_view key) {
  const FileMark mark = MarkOf(file);
  if (!mark.exists) return std::nullopt;
  if (!kept_ || !kept_->keep || kept_->file != file || kept_->mark != mark) {
    kept_ = std::make_unique<Kept>();
    kept_->file = file;
    kept_->mark = mark;
    IniText ini;
    if (!Load(file, ini)) {
      kept_.reset();  // tried again at the next read
      return std::nullopt;
    }
    kept_->keep = std::filesystem::file_time_type::clock::now() - mark.modified > std::chrono::seconds(3);
    std::string inSection;
    bool sectionSeen = false;
    for (const auto& line : ini.lines) {
      if (auto name = SectionName(line)) {
        inSection = std::string(*name);
        sectionSeen = true;
        continue;
      }
      if (!sectionSeen) continue;
      if (auto k = KeyOf(line)) {
        std::string value(TrimBlanks(std::string_view(line).substr(line.find('=') + 1)));
        if (value.size() > kMaxSettingLength) value.resize(kMaxSettingLength);
        kept_->values.emplace(IndexKey(inSection, *k), std::move(value));  // the first one counts
      }
    }
  }
  const auto it = kept_->values.find(IndexKey(section, key));
  if (it == kept_->values.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ReadIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key) {
  return IniReader().Read(file, section, key);
}

bool WriteIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value) {
  // A line break would end the line and start keys or sections of its own: such a value is never
  // written.
  for (const std::string_view text : {section, key, value}) {
    if (text.find_first_of("\r\n") != std::string_view::npos) return false;
  }
  IniText ini;
  std::error_code ec;
  if (!Load(file, ini) && std::filesystem::exists(file, ec)) return false;  // never replace it
  const std::string wantSection = ToLowerAscii(section), wantKey = ToLowerAscii(key);
  const std::string newLine = std::string(key) + "=" + std::string(value);

  bool inSection = false, sectionSeen = false, done = false;
  std::size_t insertAt = ini.lines.size();
  for (std::size_t i = 0; i < ini.lines.size() && !done; ++i) {
    if (auto name = SectionName(ini.lines[i])) {
      if (inSection) break;  // end of our section: insert after its last non-blank line
      inSection = ToLowerAscii(*name) == wantSection;
      if (inSection) {
        sectionSeen = true;
        insertAt = i + 1;
      }
      continue;
    }
    if (!inSection) continue;
    if (!TrimBlanks(ini.lines[i]).empty()) insertAt = i + 1;
    if (auto k = KeyOf(ini.lines[i]); k && ToLowerAscii(*k) == wantKey) {
      ini.lines[i] = newLine;
      done = true;
    }
  }
  if (!done) {
    if (sectionSeen) {
      ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
    } else {
      ini.lines.push_back("[" + std::string(section) + "]");
      ini.lines.push_back(newLine);
    }
  }

  std::string out;
  for (std::size_t i = 0; i < ini.lines.size(); ++i) {
    out += ini.lines[i];
    if (i + 1 < ini.lines.size() || ini.endsWithEol || !done) out += ini.eol;
  }
  // Written beside the file and renamed over it, so a failed write never leaves half a file.
  std::filesystem::path temp = file;
  temp += ".new";
  bool ok;
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    f.close();
    ok = static_cast<bool>(f);
  }
  if (ok) {
    std::filesystem::rename(temp, file, ec);
    ok = !ec;
  }
  if (!ok) std::filesystem::remove(temp, ec);
  return ok;
}

}  // namespace airfoldex
