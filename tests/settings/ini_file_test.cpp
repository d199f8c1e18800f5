#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <chrono>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support/test_support.h"

namespace airfoldex {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(IniFile, ReadsValuesTheWayThePrivateProfileFunctionsDo) {
  TempDir dir;
  const auto file = dir / "Airfoldex.INI";
  const std::string longValue(300, 'x');
  WriteFileBytes(file, "stray=before any section\r\n[Settings]\r\nLog=  /tmp/a log.txt  \r\nEmpty=\r\nlong=" +
                           longValue +
                           "\r\n; comment=1\r\n[Other]\r\nLog=other\r\n[settings]\r\nLog=second\r\n" +
                           "Late=in the second [Settings]\r\n");
  struct Case {
    std::string_view section, key;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Settings", "Log", "/tmp/a log.txt"},  // spaces around the value go
      {"SETTINGS", "log", "/tmp/a log.txt"},  // names match without regard to case
      {"Settings", "Empty", ""},
      {"Settings", "Missing", std::nullopt},
      {"Missing", "Log", std::nullopt},
      {"Other", "Log", "other"},
      {"Settings", "; comment", std::nullopt},
      {"Settings", "long", std::string(254, 'x')},       // cut to 254 characters
      {"", "stray", std::nullopt},                       // a key before any section is in none
      {"Settings", "Late", "in the second [Settings]"},  // a section named twice is one
  };
  // One reader for all keys keeps the file: it answers as a fresh read of the file does.
  IniReader reader;
  for (const auto& c : cases) {
    EXPECT_EQ(ReadIniValue(file, c.section, c.key), c.expected) << c.key;
    EXPECT_EQ(reader.Read(file, c.section, c.key), c.expected) << c.key;
  }
  EXPECT_EQ(ReadIniValue(dir / "absent.ini", "Settings", "Log"), std::nullopt);

  // LF files read the same.
  WriteFileBytes(dir / "lf.ini", "[Settings]\nLog=x\n");
  EXPECT_EQ(ReadIniValue(dir / "lf.ini", "Settings", "Log"), "x");
}

// A reader keeps a file that had not changed for a while, and sees every change of it: another
// program's edit, a file replaced under the name with the same size and time, a file removed. A
// file changed a moment ago is read again at every read: a file system that counts time in whole
// seconds gives an edit within the same second the same time.
TEST(IniFile, AKeptFileIsReadAgainWhenItChanged) {
  TempDir dir;
  const auto file = dir / "Airfoldex.INI";
  const auto other = dir / "other.ini";
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto write = [&](const fs::path& path, const std::string& text) {
    WriteFileBytes(path, text);
    fs::last_write_time(path, anHourAgo);
  };
  write(file, "[Settings]\r\nA=1\r\n");
  write(other, "[Settings]\r\nA=other\r\n");
  IniReader reader;
  EXPECT_EQ(reader.Read(file, "Settings", "A"), "1");

  write(file, "[Settings]\r\nA=22\r\n");  // another size
  EXPECT_EQ(reader.Read(file, "Settings", "A"), "22");
  EXPECT_EQ(reader.Read(other, "Settings", "A"), "other");
  EXPECT_EQ(reader.Read(file, "Settings", "A"), "22");

  // The same size and modification time, another file under the name (an editor's save).
  write(dir / "replacement", "[Settings]\r\nA=33\r\n");
  fs::rename(dir / "replacement", file);
#ifndef _WIN32
  EXPECT_EQ(reader.Read(file, "Settings", "A"), "33");
#endif

  fs::remove(file);
  EXPECT_EQ(reader.Read(file, "Settings", "A"), std::nullopt);

  // Changed a moment ago, then again within the same second to the same size.
  WriteFileBytes(file, "[Settings]\r\nA=4\r\n");
  const auto moment = fs::last_write_time(file);
  EXPECT_EQ(reader.Read(file, "Settings", "A"), "4");
  WriteFileBytes(file, "[Settings]\r\nA=5\r\n");
  fs::last_write_time(file, moment);
  EXPECT_EQ(reader.Read(file, "Settings", "A"), "5");
}

TEST(IniFile, WritesOneKeyAndKeepsEveryOtherLineByteForByte) {
  TempDir dir;
  const auto file = dir / "a.ini";
  WriteFileBytes(file,
                 "; top comment\r\n[Settings]\r\nFormatFrom=2\r\nLog=x\r\n\r\n[Schedule]\r\nRow1=on\r\n");
  EXPECT_TRUE(WriteIniValue(file, "Settings", "Log", "/new/log.txt"));
  EXPECT_TRUE(WriteIniValue(file, "settings", "FormatTo", "5"));
  EXPECT_TRUE(WriteIniValue(file, "CSV", "Field1", "Title"));
  EXPECT_EQ(ReadFileBytes(file),
            "; top comment\r\n[Settings]\r\nFormatFrom=2\r\nLog=/new/log.txt\r\nFormatTo=5\r\n\r\n"
            "[Schedule]\r\nRow1=on\r\n[CSV]\r\nField1=Title\r\n");

  const auto lf = dir / "lf.ini";
  WriteFileBytes(lf, "[Settings]\nA=1\n");
  EXPECT_TRUE(WriteIniValue(lf, "Settings", "B", "2"));
  EXPECT_EQ(ReadFileBytes(lf), "[Settings]\nA=1\nB=2\n");

  const auto fresh = dir / "new.ini";
  EXPECT_TRUE(WriteIniValue(fresh, "Settings", "MTdate", "yyyy/mm/dd"));
  EXPECT_EQ(ReadFileBytes(fresh), "[Settings]\r\nMTdate=yyyy/mm/dd\r\n");

  EXPECT_FALSE(WriteIniValue(dir / "no-such-folder" / "x.ini", "Settings", "A", "1"));

  // A line break would inject keys and sections of its own (a folder named "a\n[CSV]\nFlag0=2"):
  // such a value is never written, and every other line stays.
  const std::string before = ReadFileBytes(file);
  for (const char* value : {"/music/a\n[CSV]\nFlag0=2", "x\ry", "\n"}) {
    EXPECT_FALSE(WriteIniValue(file, "Settings", "Source", value)) << value;
  }
  EXPECT_FALSE(WriteIniValue(file, "Settings", "Key\nInjected", "1"));
  EXPECT_EQ(ReadFileBytes(file), before);
}

TEST(IniFile, AFileThatCannotBeReadIsNeverReplaced) {
#ifdef _WIN32
  GTEST_SKIP() << "a file that cannot be read needs POSIX permissions";
#else
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  const auto file = dir / "locked.ini";
  WriteFileBytes(file, "[Settings]\r\nA=1\r\n");
  chmod(file.c_str(), 0200);
  EXPECT_FALSE(WriteIniValue(file, "Settings", "B", "2"));
  chmod(file.c_str(), 0600);
  EXPECT_EQ(ReadFileBytes(file), "[Settings]\r\nA=1\r\n");
#endif
}

}  // namespace
}  // namespace airfoldex
