// Cut numbering, the rename list, file names from metadata and metadata from file names, and the
// text replacements of MACRO.txt.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "model/errors.h"
#include "naming/cut_numbering.h"
#include "naming/file_naming.h"
#include "naming/macros.h"
#include "support/test_support.h"

namespace airfoldex {
namespace {

const WaveFormat kStereo44{1, 2, 44100, 176400, 4, 16};

CartRecord Standard() { return test::RecordWithStandardTimers(); }

NamingRules Rules(std::string order, std::string separator, std::array<int16_t, 8> strip = {}) {
  NamingRules r;
  r.FieldOrder = std::move(order);
  r.Separator = std::move(separator);
  r.Strip = strip;
  r.TrackNumbers = "0";
  return r;
}

TEST(CutNumbering, TheTemplateCountsUpAtItsWidth) {
  const std::pair<const char*, const char*> cases[] = {{"000001", "000002"},
                                                       {"MUS0099", "MUS0100"},
                                                       {"999", "1000"},
                                                       {"A9", "A10"},
                                                       {"X2147483646", "X2147483647"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(NextCutNumber(in), out) << in;
  for (const char* bad : {"MUS", "", "A1B2", "2147483647"}) {
    EXPECT_THROW(NextCutNumber(bad), ProcessError) << bad;
  }
}

TEST(CutNumbering, TheRenameListMatchesSourceNamesInAnyLetterCase) {
  RenameList list;
  const RenameListLoad ok = ParseRenameList(
      "\xEF\xBB\xBF"
      "Filename,Rename,CUTID\r\n"
      "\"song.wav\",\"NEW01\",\"X0042\"\r\n"
      "SONG.WAV,Second,X9\r\n"         // the first entry of a name wins
      "tab.WAV\tTabbed\tT1\n"          // a line without a comma is split at Tabs
      "neither line\n"                 // nor this: skipped
      "clip.mp3,Mp3Name,M1\n"          // only ".wav" and ".WAV" are removed
      "Caf\xE9.wav,Caf\xE9 New,C1\n",  // 8-bit text of an older tool
      list);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(list.count(), 5u);
  const std::size_t song = list.Find("SONG");
  ASSERT_EQ(song, 1u);
  EXPECT_EQ(list.entry(song).Rename, "NEW01");
  EXPECT_EQ(list.entry(song).CutId, "X0042");
  EXPECT_EQ(list.entry(list.Find("TAB")).Rename, "Tabbed");
  EXPECT_EQ(list.Find("CLIP"), 0u);
  EXPECT_EQ(list.entry(list.Find("CLIP.MP3")).CutId, "M1");
  EXPECT_EQ(list.entry(list.Find("caf\xC3\xA9")).Rename, "Caf\xC3\xA9 New");

  EXPECT_FALSE(ParseRenameList("h\r\na,b\r\n", list).ok);  // fewer than three fields
  EXPECT_EQ(list.count(), 0u);
  std::string many = "h\n";
  for (int i = 0; i <= 10000; ++i) many += "f" + std::to_string(i) + ",r,c\n";
  EXPECT_FALSE(ParseRenameList(many, list).ok);
  EXPECT_FALSE(LoadRenameList("/nonexistent/rename.csv", list).ok);
}

TEST(FileNaming, StripFlagsAndTheCharactersNoNameMayHold) {
  NamingRules r = Rules("12", "/-/", {1, 1, 1, 1, 1, 1, 1, 1});
  r.StripUser = "feat";
  r.StripUser2 = "";
  EXPECT_EQ(StripText("A_b/c\\d|e(f)g[h]i'j\"k.l,m-n feat o", r, NamingSide::Destination),
            "Abcdefghijklmn  o");
  // With every flag off the destination still loses what no file name may hold.
  EXPECT_EQ(StripText("What? A: b*c<d>e|f\"g/h", Rules("12", "/-/"), NamingSide::Destination),
            "What A bcdefgh");
  NamingRules source = Rules("12", "/-/");
  source.TrackNumbers = "1";
  EXPECT_EQ(StripText("01 Abba", source, NamingSide::Source), " Abba");
  EXPECT_EQ(StripText("01_Abba", source, NamingSide::Source), "_Abba");
  source.Strip[0] = 1;  // the underscore goes first, so the digits stay
  EXPECT_EQ(StripText("01_Abba", source, NamingSide::Source), "01Abba");
  EXPECT_EQ(SafeFileName("../a/b\\c"), ".._a_b_c");
  EXPECT_EQ(SafeFileName(".."), "_");
}

TEST(FileNaming, DestinationNamesFromTheRecord) {
  struct Case {
    const char* name;
    NamingRules rules;
    const char *artist, *title, *cut;
    double intro, segue, length;
    const char* file;
    int track = 0;  // with TrackNumbers set
  } cases[] = {
      {"artist and title", Rules("120000", "/-/"), "Abba", "Waterloo", "", 0, 0, 180, "Abba - Waterloo.wav"},
      {"title first, underscore, dashes stripped", Rules("21", "_", {0, 0, 0, 0, 0, 1}), "A-ha", "Rock-It",
       "", 0, 0, 180, "RockIt_Aha.wav"},
      {"the default order", Rules("1234567", "/-/"), "Abba", "Waterloo", "", 7, 170, 185,
       "Abba - Waterloo - 07 - 250 - 305 - C.wav"},
      {"intro without its colon", Rules("13", "/-/"), "Abba", "", "", 15, 0, 180, "Abba - 15.wav"},
      {"cut number last", Rules("127", "_"), "Abba", "Waterloo", "CUT7", 0, 0, 180, "Abba_Waterloo_CUT7.wav"},
      {"title with colon and question mark", Rules("2", "/-/"), "", "Why? 10:00", "", 0, 0, 180,
       "Why 1000.wav"},
      {"an empty artist adds nothing", Rules("12", "/-/"), "", "Solo", "", 0, 0, 180, "Solo.wav"},
      {"a cut number cannot leave the folder", Rules("7", "/-/"), "", "", "../up/x", 0, 0, 180,
       ".._up_x.wav"},
      {"metadata in Windows-1252 names a UTF-8 file", Rules("2", "/-/"), "", "Caf\xE9", "", 0, 0, 180,
       "Caf\xC3\xA9.wav"},
      {"a track number first", Rules("12", "/-/"), "Abba", "Waterloo", "", 0, 0, 180,
       "03 Abba - Waterloo.wav", 3},
      {"fields without text give no name (the file keeps its own)", Rules("12", "/-/"), "", "", "", 0, 0, 180,
       "", 4},
      {"a track number past 99", Rules("2", "_"), "", "Solo", "", 0, 0, 180, "123 Solo.wav", 123},
  };
  for (const auto& c : cases) {
    NamingFields f;
    f.artist = c.artist;
    f.title = c.title;
    f.cutId = c.cut;
    f.introSeconds = c.intro;
    f.segueSeconds = c.segue;
    f.lengthSeconds = c.length;
    f.track = c.track;
    NamingRules rules = c.rules;
    if (c.track != 0) rules.TrackNumbers = "1";
    EXPECT_EQ(BuildDestinationName(f, rules), c.file) << c.name;
    // Without TrackNumbers the track never shows.
    rules.TrackNumbers = "0";
    if (c.track != 0) {
      EXPECT_EQ(BuildDestinationName(f, rules).find(std::to_string(c.track)), std::string::npos) << c.name;
    }
  }
  // A record without a segue gets one two seconds before its end, and its notation follows.
  CartRecord r = Standard();
  SetTimer(r, kStereo44, "INT ", "7", false);
  SetTimer(r, kStereo44, "AUDe", "180", false);
  SetFixedTextNulPadded(r.UserDef, ":07/3:00/C");
  const NamingFields f = RecordNamingFields(r, kStereo44, {});
  EXPECT_EQ(f.segueSeconds, 178);
  EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGs"), 178);
  EXPECT_EQ(CleanText(r.UserDef), ":07/2:58/C");
}

TEST(FileNaming, MetadataFromSourceNames) {
  struct Case {
    const char* name;
    NamingRules rules;
    const char* file;
    const char *artist, *title, *outCue;
    double intro, segue, end;
  } cases[] = {
      {"every field", Rules("123456", "/-/"), "Abba - Waterloo - 15 - 245 - 250 - F.wav", "Abba", "Waterloo",
       "F", 15, 165, 170},
      {"artist and title only", Rules("123456", "/-/"), "Abba - Waterloo.wav", "Abba", "Waterloo", "", 0, 0,
       205},
      {"title first at underscores", Rules("210000", "_"), "Waterloo_Abba.WAV", "Abba", "Waterloo", "", 0, 0,
       205},
      {"an extension in other letters stays", Rules("210000", "_"), "Waterloo_Abba.Wav", "Abba.Wav",
       "Waterloo", "", 0, 0, 205},
      {"no separator: the whole name", Rules("12", "/-/"), "Abba_Waterloo.wav", "Abba_Waterloo", "", "", 0, 0,
       205},
      // A name built with the default order reads back as it was made.
      {"read back", Rules("123456", "/-/"), "Abba - Waterloo - 07 - 250 - 305 - C.wav", "Abba", "Waterloo",
       "C", 7, 170, 185},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartRecord r = Standard();
    ReadSourceFileName(c.file, c.rules, r, kStereo44, 205);
    EXPECT_EQ(CleanText(r.Artist), c.artist);
    EXPECT_EQ(CleanText(r.Title), c.title);
    EXPECT_EQ(CleanText(r.OutCue), c.outCue);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "INT "), c.intro);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGs"), c.segue);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "AUDe"), c.end);
    EXPECT_EQ(GetTimerSeconds(r, kStereo44, "SEGe"), c.end);
  }
}

TEST(Macros, ReplacementsAndRemovals) {
  struct Case {
    std::vector<std::string> entries;
    const char* in;
    const char* out;
  } cases[] = {
      {{"replace _ with s"}, "/out/My_Song_1.wav", "/out/My Song 1.wav"},
      {{"remove s"}, "/my out/My Song.wav", "/myout/MySong.wav"},
      {{"replace feat. with n"}, "A feat. B.wav", "A  B.wav"},
      {{"replace and with &"}, "Rock and Roll.wav", "Rock & Roll.wav"},
      {{"replace & with and"}, "Rock & Roll.wav", "Rock nd Roll.wav"},  // a leading "a" is dropped
      {{"remove Clean Version"}, "Song Clean Version.wav", "Song Clean Version.wav"},  // "Ver ion"
      {{"Replace x with y", "replace o with 0"}, "xo.wav", "x0.wav"},                  // capital R: ignored
      {{"replace nothing here"}, "a.wav", "a.wav"},
  };
  for (const auto& c : cases) {
    TextReplacements t;
    t.entries = c.entries;
    EXPECT_EQ(ApplyTextReplacements(c.in, t), c.out) << c.in;
  }
}

// Entries that multiply the text (each "a" made two hundred) stop short of a text longer than any
// path: ten of them asked for more memory than any machine has, from a MACRO.txt of 2 KiB.
TEST(Macros, RegressionReplacementsThatMultiplyTheTextStopShortOfAnyPathsLength) {
  TextReplacements t;
  t.entries.assign(10, "replace x with " + std::string(200, 'x'));
  // The first entry makes the x two hundred; the next would make them 40,000, and is not made.
  EXPECT_EQ(ApplyTextReplacements("/radio/x.wav", t), "/radio/" + std::string(200, 'x') + ".wav");
  // An entry that shortens the text still applies after one that was not made.
  t.entries.push_back("remove dio");
  EXPECT_EQ(ApplyTextReplacements("/radio/x.wav", t), "/ra/" + std::string(200, 'x') + ".wav");
}

// The store stands in for MACRO.txt: keys after the first empty one are not read.
TEST(Macros, TheListEndsAtItsFirstEmptyEntry) {
  class MapStore final : public SettingsStore {
   public:
    std::map<std::string, std::string> values;

   protected:
    std::string Read(std::string_view section, std::string_view key, std::string_view def,
                     SettingsFile file) override {
      EXPECT_EQ(file, SettingsFile::Macro);
      const auto it = values.find(std::string(section) + "/" + std::string(key));
      return it == values.end() || it->second.empty() ? std::string(def) : it->second;
    }
    void Write(std::string_view, std::string_view, std::string_view) override {}
  } store;
  store.values = {{"macro/macro1", "remove a"}, {"macro/macro2", "remove b"}, {"macro/macro4", "remove d"}};
  EXPECT_EQ(ReadTextReplacements(store).entries, (std::vector<std::string>{"remove a", "remove b"}));
}

}  // namespace
}  // namespace airfoldex
