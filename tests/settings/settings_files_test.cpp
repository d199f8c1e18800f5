#include "settings/settings_files.h"

#include <gtest/gtest.h>

#include "settings/startup.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(SettingsFiles, MissingKeysAndEmptyValuesGiveTheDefault) {
  TempDir dir;
  WriteFileBytes(dir / "Airfoldex.INI", "[Settings]\r\nDestination=\r\nSource= /in \r\n");
  SettingsFiles store(dir / "Airfoldex.INI");
  EXPECT_EQ(store.ReadSetting("Settings", "Destination", "C:\\"), "C:\\");
  EXPECT_EQ(store.ReadSetting("Settings", "Source", "C:\\"), "/in");
  EXPECT_EQ(store.ReadSetting("Settings", "Log", "dflt"), "dflt");
  EXPECT_EQ(SettingsFiles(dir / "absent.INI").ReadSetting("Settings", "Source", "C:\\"), "C:\\");
}

// A value written is the value read next, also where the write leaves the file's size and time
// as they were (a file system that keeps times in whole seconds).
TEST(SettingsFiles, AReadAfterAWriteSeesTheWrite) {
  TempDir dir;
  const auto file = dir / "Airfoldex.INI";
  WriteFileBytes(file, "[Settings]\r\nIncludeSub=0\r\n");
  SettingsFiles store(file);
  EXPECT_EQ(store.ReadSetting("Settings", "IncludeSub", ""), "0");
  const auto time = std::filesystem::last_write_time(file);
  store.WriteSetting("Settings", "IncludeSub", "1");
  std::filesystem::last_write_time(file, time);
  EXPECT_EQ(store.ReadSetting("Settings", "IncludeSub", ""), "1");
}

TEST(SettingsFiles, ScriptModeRedirectsReadsAndWritesUnlessTheNameSaysTxt) {
  TempDir dir;
  WriteFileBytes(dir / "Airfoldex.INI", "[Settings]\r\nSource=/from-settings\r\n");
  WriteFileBytes(dir / "nightly.txt", "[Settings]\r\nSource=/from-nightly\r\n");
  WriteFileBytes(dir / "nightly.txt.txt", "[Settings]\r\nSource=/from-nightly-txt\r\n");
  {
    SettingsFiles store(dir / "Airfoldex.INI");
    store.UseScript(dir.path(), "nightly");
    EXPECT_EQ(store.ReadSetting("Settings", "Source", ""), "/from-nightly");
    store.WriteSetting("Settings", "FormatFrom", "6");
    EXPECT_EQ(ReadFileBytes(dir / "nightly.txt"), "[Settings]\r\nSource=/from-nightly\r\nFormatFrom=6\r\n");
  }
  {
    SettingsFiles store(dir / "Airfoldex.INI");
    store.UseScript(dir.path(), "nightly.txt");
    EXPECT_EQ(store.ReadSetting("Settings", "Source", ""), "/from-nightly-txt");
    store.WriteSetting("Settings", "FormatFrom", "7");
    // Reads still come from the script, writes go to the settings file.
    EXPECT_EQ(store.ReadSetting("Settings", "FormatFrom", "0"), "0");
    EXPECT_EQ(ReadFileBytes(dir / "Airfoldex.INI"),
              "[Settings]\r\nSource=/from-settings\r\nFormatFrom=7\r\n");
  }
}

TEST(SettingsFiles, MacroReadsGoToTheSourceFoldersMacroFileInAnyLetterCase) {
  TempDir dir;
  WriteFileBytes(dir / "macro.TXT", "[macro]\r\nmacro1=Live|LIVE\r\n");
  SettingsFiles store(dir / "Airfoldex.INI");
  store.SetMacroFolder(dir.path());
  EXPECT_EQ(store.ReadSetting("macro", "macro1", "", SettingsFile::Macro), "Live|LIVE");
  EXPECT_EQ(store.ReadSetting("macro", "macro1", "none"), "none");  // not in the settings file
}

TEST(SettingsFiles, AFailedWriteIsNotedOnlyForAFileThatExists) {
  TempDir dir;
  SettingsFiles missingFolder(dir / "nowhere" / "Airfoldex.INI");
  missingFolder.WriteSetting("Settings", "A", "1");
  EXPECT_FALSE(missingFolder.WriteFailedOnExistingFile());

  // A folder in the place of the file: it exists and cannot be written as a file.
  std::filesystem::create_directory(dir / "Airfoldex.INI");
  SettingsFiles blocked(dir / "Airfoldex.INI");
  blocked.WriteSetting("Settings", "A", "1");
  EXPECT_TRUE(blocked.WriteFailedOnExistingFile());
  EXPECT_EQ(blocked.ReadSetting("Settings", "A", "dflt"), "dflt");
}

// The settings template is found beside the program (the build folder, Windows) or in the shared
// folder of an installation (PREFIX/bin/airfoldex-cli, PREFIX/share/airfoldex/Airfoldex.INI), and a
// first start copies it into the new data folder.
TEST(SettingsFiles, AFirstStartCopiesTheTemplateFromBesideTheProgramOrTheInstalledShare) {
  TempDir dir;
  const auto bin = dir / "prefix" / "bin";
  const auto share = dir / "prefix" / "share" / "airfoldex";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(share);
  WriteFileBytes(share / "Airfoldex.INI", "[Settings]\r\nFrom=share\r\n");
  EXPECT_EQ(ShippedFile(bin, "Airfoldex.INI"), share / "Airfoldex.INI");
  PrepareDataFolder(dir / "data1", bin);
  EXPECT_EQ(ReadFileBytes(dir / "data1" / "Airfoldex.INI"), "[Settings]\r\nFrom=share\r\n");

  WriteFileBytes(bin / "Airfoldex.INI", "[Settings]\r\nFrom=bin\r\n");
  EXPECT_EQ(ShippedFile(bin, "Airfoldex.INI"), bin / "Airfoldex.INI");
  PrepareDataFolder(dir / "data2", bin);
  EXPECT_EQ(ReadFileBytes(dir / "data2" / "Airfoldex.INI"), "[Settings]\r\nFrom=bin\r\n");

  // Neither: the data folder is made, empty, and every option reads as its default.
  EXPECT_EQ(ShippedFile(dir.path(), "manual.md"), dir.path() / "manual.md");
  PrepareDataFolder(dir / "data3", dir.path());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data3"));
  EXPECT_FALSE(std::filesystem::exists(dir / "data3" / "Airfoldex.INI"));
}

}  // namespace
}  // namespace airfoldex
