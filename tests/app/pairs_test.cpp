// Every FROM entry converted to every TO entry through airfoldex-cli over one folder of sources in
// the layouts automation systems export (tests/fixtures/pairs/source). What each pair leaves
// behind (exit status, the messages a person sees, the results log with its times masked, every
// written file's size and hash, the FAILED copies) is compared with tests/fixtures/pairs/expected.txt.
//
// A change that alters any pair's output fails here with the old and the new record side by side.
// When the change is intended, rewrite the record with AIRFOLDEX_UPDATE_PAIRS=1 and say why in
// the commit.
//
// The Windows build runs the same pairs under wine against the same record: what it writes and
// logs is what the Linux build writes and logs, byte for byte, the folder of the run aside.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/catalogue.h"
#include "model/ascii_text.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::PathText;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The run's own folder named "<tmp>", with "/" after it whatever the system's separator.
std::string MaskFolder(std::string text, const std::string& folder) {
  text = ReplaceAll(std::move(text), folder, "<tmp>");
  for (std::size_t at = text.find("<tmp>"); at != std::string::npos; at = text.find("<tmp>", at + 1)) {
    for (std::size_t i = at + 5; i < text.size(); ++i) {
      const char c = text[i];
      if (c == ' ' || c == '<' || c == '"' || c == ',' || c == '\r' || c == '\n' || c == '\0') break;
      if (c == '\\') text[i] = '/';
    }
  }
  return text;
}

// FNV-1a, 64 bits: enough to tell two written files apart.
std::string Hash(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> SortedNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.is_regular_file()) names.push_back(PathText(e.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs one pair in a folder of its own and returns its record.
std::string RunPair(const fs::path& sources, const std::string& from, const std::string& to) {
  TempDir dir;
  const fs::path src = dir / "src";
  fs::create_directory(src);
  for (const auto& name : SortedNames(sources))
    fs::copy_file(sources / test::TextPath(name), src / test::TextPath(name));
  fs::create_directory(dir / "data");
  // Per-file problems are shown, so they are part of the record.
  // ENCO sources look their cuts up in a small database beside the sources.
  // CSV runs take every column the list has.
  WriteFileBytes(dir / "run.ini", "[Settings]\r\nErrorStops=0\r\nDBFFile=" +
                                      PathText(test::FixtureDir() / "enco" / "cuts.dbf") +
                                      "\r\n[CSV]\r\nFlag1=1\r\nFlag2=1\r\nFlag3=1\r\nFlag4=1\r\nFlag5=1\r\n"
                                      "Flag6=1\r\nFlag7=1\r\nFlag8=1\r\n");

  // A fixed clock, so that the sidecars' times are the same in every run.
  test::RunOptions options;
  options.env = {{"SOURCE_DATE_EPOCH", "1765400000"}, {"AIRFOLDEX_DATA", PathText(dir / "data")}};
  const auto run = test::RunCli(
      {"convert", "--from", from, "--to", to, "--source", PathText(src), "--dest", PathText(dir / "dst"),
       "--log", PathText(dir / "log.txt"), "--settings", PathText(dir / "run.ini"), "--yes"},
      options);
  const int status = run.status;
  const std::string& out = run.out;
  const auto mask = [&](std::string line) { return MaskFolder(std::move(line), PathText(dir.path())); };

  std::ostringstream r;
  r << "== " << from << " -> " << to << "\n";
  r << "exit " << status << "\n";
  // The per-file lines repeat the log's (their reasons have tests of their own); the rest stays.
  for (const auto& line : Lines(out)) {
    if (!line.ends_with(": ok") && line.find(": ok -> ") == std::string::npos &&
        line.find(": ok, ") == std::string::npos && line.find(": FAILED: ") == std::string::npos)
      r << "out " << mask(line) << "\n";
  }
  // The message boxes; the status lines between them repeat what the log says.
  for (const auto& line : Lines(run.err)) {
    if (line.rfind('[', 0) == 0) r << "err " << mask(line) << "\n";
  }
  for (auto line : Lines(ReadFileBytes(dir / "log.txt"))) {
    // The twelfth field of an outcome line is the time of the conversion; the warnings follow it.
    static const std::regex kTime(",\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}:\\d{2}:\\d{2} [AP]M)?,");
    if (line.rfind("SUCCESS,", 0) == 0 || line.rfind("FAILED,", 0) == 0) {
      line = std::regex_replace(line, kTime, ",<time>,", std::regex_constants::format_first_only);
    }
    r << "log " << line << "\n";
  }
  for (const auto& name : SortedNames(dir / "dst")) {
    // Sidecars name the folder they were written to.
    const std::string bytes = mask(ReadFileBytes(dir / "dst" / test::TextPath(name)));
    r << "file " << name << " " << bytes.size() << " " << Hash(bytes) << "\n";
  }
  for (const auto& name : SortedNames(src / "FAILED")) r << "failed " << name << "\n";
  return r.str();
}

// The records of a file, by pair.
std::map<std::string, std::string> Records(const std::string& text) {
  std::map<std::string, std::string> out;
  std::string key;
  for (const auto& line : Lines(text)) {
    if (line.rfind("== ", 0) == 0) key = line;
    if (!key.empty()) out[key] += line + "\n";
  }
  return out;
}

TEST(Pairs, EveryFromToPairWritesWhatItWroteBefore) {
  const fs::path fixtures = fs::path(AIRFOLDEX_TEST_FIXTURES) / "pairs";
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& from : Entries(FormatList::From)) {
    for (const auto& to : Entries(FormatList::To)) pairs.emplace_back(from.text, to.text);
  }

  // The pairs run side by side, a few at a time.
  std::vector<std::string> results(pairs.size());
  const std::size_t workers = std::max(2u, std::thread::hardware_concurrency());
  for (std::size_t start = 0; start < pairs.size(); start += workers) {
    std::vector<std::future<std::string>> running;
    for (std::size_t i = start; i < std::min(pairs.size(), start + workers); ++i) {
      running.push_back(
          std::async(std::launch::async, RunPair, fixtures / "source", pairs[i].first, pairs[i].second));
    }
    for (std::size_t i = 0; i < running.size(); ++i) results[start + i] = running[i].get();
  }
  std::string actual;
  for (const auto& r : results) actual += r;

  const fs::path expectedPath = fixtures / "expected.txt";
  if (const char* update = std::getenv("AIRFOLDEX_UPDATE_PAIRS"); update && *update) {
    WriteFileBytes(expectedPath, actual);
    GTEST_SKIP() << "rewrote " << expectedPath;
  }
  ASSERT_TRUE(fs::exists(expectedPath)) << expectedPath;
  const auto expected = Records(ReadFileBytes(expectedPath));
  const auto now = Records(actual);
  int shown = 0;
  for (const auto& [key, record] : now) {
    const auto it = expected.find(key);
    const std::string before = it == expected.end() ? "(no record)\n" : it->second;
    if (before != record && shown++ < 5) {
      ADD_FAILURE() << "before:\n" << before << "now:\n" << record;
    }
  }
  EXPECT_EQ(shown, 0) << shown << " of " << now.size() << " pairs changed";
  EXPECT_EQ(expected.size(), now.size());
}

}  // namespace
}  // namespace airfoldex
