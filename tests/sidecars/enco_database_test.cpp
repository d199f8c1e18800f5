#include "sidecars/enco_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/time_text.h"
#include "riff/bytes.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

using test::TempDir;
using test::WriteFileBytes;

const WaveFormat kStereo44{1, 2, 44100, 176400, 4, 16};

std::filesystem::path Cuts() { return test::FixtureDir() / "enco" / "cuts.dbf"; }

// cuts.dbf (made by make_enco.py, a plain dBase III file) holds the cases of the loader.
TEST(EncoDatabase, LoadsFromTheThirdRecordToTheFirstBlankCutWithItsCleanUps) {
  EncoCutTable table;
  std::vector<std::string> exported;
  bool begun = false;
  const EncoExport out{[&] { begun = true; },
                       [&](const EncoRow& row) { exported.push_back(DbfCsvLine(row)); }};
  ASSERT_TRUE(LoadEncoDatabase(Cuts(), table, out).ok);
  EXPECT_TRUE(begun);
  ASSERT_EQ(table.size(), 5u);  // "00001" and "00002" are never read; the blank cut ends it
  EXPECT_EQ(table.rows().front().CutID, "10001");
  EXPECT_EQ(table.rows().back().CutID, "10006");
  EXPECT_EQ(table.Find("10009"), nullptr);
  EXPECT_EQ(table.Find("00001"), nullptr);

  const EncoRow* first = table.Find("10001");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Title, "Morning Light");  // not the later "Duplicate Cut"
  EXPECT_EQ(first->Artist, "The Harbour Lights");
  EXPECT_EQ(first->EndNote, "\\");

  const EncoRow* ab = table.Find("ab12");  // letter case does not count
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(ab->Title, "Station ID Caf\xE9");
  EXPECT_EQ(ab->Intro, "15");  // from the end note ":15 sting"
  EXPECT_EQ(ab->Segue, "30");  // a segue past the end is the length
  EXPECT_EQ(table.Find(" AB12 ")->CutID, "AB12");
  EXPECT_EQ(table.Find("10003")->Intro, "0");  // as long as the cut: no intro
  EXPECT_EQ(table.Find(""), nullptr);

  ASSERT_EQ(exported.size(), 5u);
  EXPECT_EQ(exported[0], "\"10001\",\"The Harbour Lights\",\"Morning Light\",\"1\",\"2.5\",\"3\",\"\\\"");
  EXPECT_EQ(exported[4], "\"10006\",\"Quote Band\",\"Say \"\"Hi\"\"\",\"0\",\"57.5\",\"60\",\"Fade\"");
}

// A database that is no dBase file fails the load with its reason and reads nothing out of
// bounds; a file cut short gives what it holds and says that records are missing.
TEST(EncoDatabase, DamagedFilesFailCleanlyAndCutOffRecordsGiveWhatTheyHold) {
  TempDir dir;
  const std::string good = test::ReadFileBytes(Cuts());
  const uint32_t header = bytes::le16(good.data() + 8);
  const uint32_t length = bytes::le16(good.data() + 10);
  const auto patched = [&](int at, uint16_t value) {
    std::string b = good;
    b[at] = static_cast<char>(value & 0xFF);
    b[at + 1] = static_cast<char>(value >> 8);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::size_t rows;
    bool cutShort;  // the header counts more records than the file holds
  } cases[] = {
      {"whole", good, true, 5, false},
      {"empty", "", false, 0, false},
      {"shorter than a header", good.substr(0, 20), false, 0, false},
      {"header length past the end", patched(8, 65000), false, 0, false},
      {"header length inside the table description", patched(8, 10), false, 0, false},
      {"record length 0", patched(10, 0), false, 0, false},
      {"no records", good.substr(0, header), true, 0, true},
      // Cut inside record 6, after its title: its later fields read as empty.
      {"last record cut off", good.substr(0, header + 6 * length + 80), true, 5, true},
      // Ends right after record 6: the last record loads like any other.
      {"no blank cut at the end", good.substr(0, header + 7 * length), true, 5, true},
      {"records shorter than the layout", patched(10, 60), true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "db.dbf";
    WriteFileBytes(path, c.bytes);
    EncoCutTable table;
    EncoRow old;
    old.CutID = "OLD";
    table.Add(old);
    const EncoLoadResult r = LoadEncoDatabase(path, table);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_EQ(r.error.empty(), c.ok);
    EXPECT_EQ(!r.warning.empty(), c.cutShort) << r.warning;
    EXPECT_EQ(table.size(), c.rows);
    EXPECT_EQ(table.Find("OLD"), nullptr);  // a load starts from an empty table
  }
  WriteFileBytes(dir / "cut.dbf", good.substr(0, header + 6 * length + 80));
  EncoCutTable table;
  ASSERT_TRUE(LoadEncoDatabase(dir / "cut.dbf", table).ok);
  const EncoRow* last = table.Find("10006");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Title, "Say \"Hi\"");
  EXPECT_EQ(last->Length, "");
  EXPECT_EQ(last->Artist, "");
  EXPECT_FALSE(LoadEncoDatabase(dir / "missing.dbf", table).ok);
}

// Generic dBase files of other programs: whatever their layout, the load ends without a crash.
TEST(EncoDatabase, OtherDbaseFilesLoadWithoutHarm) {
  for (const char* name : {"dbase_03.dbf", "dbase_02.dbf", "polygon.dbf"}) {
    SCOPED_TRACE(name);
    EncoCutTable table;
    const EncoLoadResult r = LoadEncoDatabase(test::CorpusDir() / "dbf" / name, table);
    EXPECT_LE(table.size(), 20000u);
    if (!r.ok) {
      EXPECT_FALSE(r.error.empty());
    }
  }
}

// Records 2 to 20,000 are read: 19,999 rows at most.
TEST(EncoDatabase, ReadsNoMoreThanRecord20000) {
  TempDir dir;
  const std::string good = test::ReadFileBytes(Cuts());
  const uint32_t header = bytes::le16(good.data() + 8);
  const uint32_t length = bytes::le16(good.data() + 10);
  const std::string templateRecord = good.substr(header + 2 * length, length);
  std::string db = good.substr(0, header);
  db.reserve(header + 20010u * length);
  for (int k = 0; k < 20005; ++k) {
    std::string record = templateRecord;
    const std::string cut = std::to_string(k % 100000);
    record.replace(25, 5, (cut + "     ").substr(0, 5));
    db += record;
  }
  WriteFileBytes(dir / "big.dbf", db);
  EncoCutTable table;
  ASSERT_TRUE(LoadEncoDatabase(dir / "big.dbf", table).ok);
  EXPECT_EQ(table.size(), 19999u);
  EXPECT_NE(table.Find("20000"), nullptr);
  EXPECT_EQ(table.Find("20001"), nullptr);
  EXPECT_EQ(table.Find("1"), nullptr);
}

TEST(EncoDatabase, ARowFillsTheRecordInTheEncoNotation) {
  struct Case {
    EncoRow row;
    std::string_view userDef;
    double intro, segue, end;
  } cases[] = {
      {{"10001", "A", "T", "8", "185", "185.5", "C end"}, ":08\\3:05\\C", 8, 185, 185.5},
      {{"10002", "A", "T", "8", "5", "30", "\\"}, ":08\\0:05\\F", 8, 5, 30},
      {{"10003", "A", "T", "0", "12", "30", ""}, ":00\\0:12\\C", 0, 12, 30},
      {{"10004", "A", "T", "15", "20", "30", ":15 x"}, ":15\\0:20\\C", 15, 20, 30},
      {{"10005", "A", "T", "30", "30", "30", "Xmas"}, ":00\\0:30\\X", 30, 30, 30},  // intro = length: none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.CutID);
    // As the default record leaves it: the standard timers in the first five slots.
    CartRecord r = test::RecordWithStandardTimers();
    ApplyEncoCut(c.row, r, kStereo44);
    EXPECT_EQ(CleanText(r.CutID), c.row.CutID);
    EXPECT_EQ(CleanText(r.UserDef), c.userDef);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), c.intro);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGs"), c.segue);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "AUDe"), c.end);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGe"), c.end);
  }
}

TEST(EncoDatabase, TheTargetRuleSetsOutCueAndTheCutNumber) {
  struct Case {
    std::string_view userDef, name, outCue, cut;
  } cases[] = {
      {":08\\3:05\\F", "12345.wav", "F", "12345"},
      {":08/3:05/C/F", "ab12.WAV", "C", "ab12"},  // C wins
      {":08/3:05/", "x.wav", "", "x"},
      {"", "two.wav.wav", "", "two"},
  };
  for (const auto& c : cases) {
    CartRecord r;
    SetFixedTextNulPadded(r.UserDef, c.userDef);
    SetFixedTextNulPadded(r.OutCue, "old");
    ApplyEncoTargetRule(r, c.name);
    EXPECT_EQ(CleanText(r.OutCue), c.outCue) << c.name;
    EXPECT_EQ(CleanText(r.CutID), c.cut) << c.name;
    EXPECT_EQ(r.OutCue.view().substr(c.outCue.size()), std::string(64 - c.outCue.size(), '\0'));
  }
}

}  // namespace
}  // namespace airfoldex
