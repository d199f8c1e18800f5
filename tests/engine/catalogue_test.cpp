/*
 * Tests the two lists of systems a conversion chooses from, FROM and TO, as entries held in order,
 * each with a position, a display text, a short name, a code, an availability flag and a one-line
 * description. A position is the key: the text, the code and the reverse lookup by text must all
 * agree on it. Each entry's code leads to a row in the system tables (SourceSystemFor,
 * TargetSystemFor), and the tests check that the flag and description match what that row does.
 * Typed names are looked up loosely, and a near miss is resolved by NearestEntry.
 */
#include "engine/catalogue.h"

#include <gtest/gtest.h>

#include "engine/systems.h"

namespace airfoldex {
namespace {

// Codes repeat across entries ("MP3" and "MP3 BSI/Simian" are both 12, "CART Chunk" and "RadioDJ"
// both 0), so only the position names one entry; each probe checks position to text, position to
// code, and text back to position.
TEST(Catalogue, ListsHoldTheirEntriesInOrderWithCodes) {
  struct Probe {
    FormatList list;
    int position;
    std::string_view text;
    FormatCode code;
  };
  const Probe probes[] = {
      {FormatList::From, 0, "MP3", 12},
      {FormatList::From, 1, "MP3 BSI/Simian", 12},
      {FormatList::From, 3, "WAV w/ID3", 24},
      {FormatList::From, 5, "Storq/Air Force", 13},
      {FormatList::From, 9, "ENCO", 2},
      {FormatList::From, 14, "PlayoutONE/Pro", 5},
      {FormatList::From, 21, "Maestro", 14},
      {FormatList::From, 22, "Use CSV file to populate Meta-Data", 18},
      {FormatList::To, 0, "WAV/PCM", 13},
      {FormatList::To, 1, "CART Chunk", 0},
      {FormatList::To, 3, "RadioDJ", 0},
      {FormatList::To, 12, "AudioVault11", 6},
      {FormatList::To, 17, "LIST Chunk", 10},
      {FormatList::To, 20, "Generate Report Only", 18},
  };
  // With 23 and 21 entries, the probes at 22 and 20 are the last of each list, and 23 and 21 are
  // the first positions out of range below.
  EXPECT_EQ(Entries(FormatList::From).size(), 23u);
  EXPECT_EQ(Entries(FormatList::To).size(), 21u);
  for (const auto& p : probes) {
    EXPECT_EQ(SelectedText(p.list, p.position), p.text) << p.position;
    EXPECT_EQ(SelectedCode(p.list, p.position), p.code) << p.text;
    EXPECT_EQ(FindEntry(p.list, p.text), p.position) << p.text;
  }
}

TEST(Catalogue, PositionsOutsideTheListSelectNothing) {
  // Below zero, one past the end and far past it all give kNone and an empty text instead of
  // failing.
  for (int position : {-1, 23, 1000}) {
    EXPECT_EQ(SelectedCode(FormatList::From, position), code::kNone);
    EXPECT_EQ(SelectedText(FormatList::From, position), "");
  }
  EXPECT_EQ(SelectedCode(FormatList::To, 21), code::kNone);
  EXPECT_FALSE(FindEntry(FormatList::To, "MP3"));     // the TO list has no MP3 group
  EXPECT_FALSE(FindEntry(FormatList::From, "cart"));  // texts match exactly
}

// The first position belongs to the FROM list and the second to the TO list; "DJB" and "WAV/PCM"
// appear in both, while "CART" and "CART Chunk" differ.
TEST(Catalogue, OnlyEntryTextsDecideTheTwoTextRules) {
  const int cart = *FindEntry(FormatList::From, "CART");
  const int cartChunk = *FindEntry(FormatList::To, "CART Chunk");
  const int djbFrom = *FindEntry(FormatList::From, "DJB");
  const int djbTo = *FindEntry(FormatList::To, "DJB");
  EXPECT_FALSE(IsSameFormatText(cart, cartChunk));
  EXPECT_TRUE(IsSameFormatText(djbFrom, djbTo));
  EXPECT_TRUE(
      IsSameFormatText(*FindEntry(FormatList::From, "WAV/PCM"), *FindEntry(FormatList::To, "WAV/PCM")));

  EXPECT_TRUE(IsAudioVault11(*FindEntry(FormatList::To, "AudioVault11")));
  // The match is exact: "AudioVault" is another TO entry and does not count.
  EXPECT_FALSE(IsAudioVault11(*FindEntry(FormatList::To, "AudioVault")));
}

// An entry offered as available has the steps its system needs; one that is not says so, even
// where it shares its code with an available entry.
TEST(Catalogue, AvailableEntriesHaveTheStepsOfTheirSystem) {
  // Each FROM entry's row must carry the same code, and an entry flagged available needs a convert
  // step.
  for (const auto& e : Entries(FormatList::From)) {
    SCOPED_TRACE(e.text);
    const SourceSystem& row = SourceSystemFor(e.code);
    EXPECT_EQ(row.code, e.code);
    if (e.available) {
      EXPECT_NE(row.convert, nullptr);
    }
    // IsAvailable is asked with the code and the text together, and must give the entry's own
    // flag.
    EXPECT_EQ(IsAvailable(FormatList::From, e.code, e.text), e.available);
  }
  for (const auto& e : Entries(FormatList::To)) {
    SCOPED_TRACE(e.text);
    const TargetSystem& row = TargetSystemFor(e.code);
    EXPECT_EQ(row.code, e.code);
    // Every available target that writes audio, but plain PCM, writes a metadata chunk.
    if (e.available && row.writesFile && row.writesAudio && e.code != code::kWavPcm) {
      EXPECT_NE(row.before, nullptr);
    }
  }
  // Here a code is paired with the text of another entry that shares it, such as "Storq/Air Force"
  // with kWavPcm and "NextKast" with kArrakis, and these pairs count as available.
  EXPECT_TRUE(IsAvailable(FormatList::From, code::kWavPcm, "WAV/PCM"));
  EXPECT_TRUE(IsAvailable(FormatList::From, code::kWavPcm, "Storq/Air Force"));
  EXPECT_TRUE(IsAvailable(FormatList::From, code::kMp3, "MP3"));
  EXPECT_TRUE(IsAvailable(FormatList::To, code::kArrakis, "NextKast"));
}

// Each entry's line says what the row of its system does: the files a source lists, the sidecar a
// target writes; an entry that behaves as another says which.
TEST(Catalogue, EachEntrySaysWhatItReadsOrWritesInOneLine) {
  for (const FormatList list : {FormatList::From, FormatList::To}) {
    for (const auto& e : Entries(list)) {
      SCOPED_TRACE(e.text);
      const std::string line(e.description);
      EXPECT_FALSE(line.empty());
      EXPECT_LE(line.size(), 110u);
      EXPECT_EQ(line.find('\n'), std::string::npos);
      // A line such as "As CART: ..." names the entry between "As " and the first colon, which
      // must exist in the same list; such lines skip the checks on file kinds and sidecars.
      if (line.starts_with("As ")) {
        const std::string other = line.substr(3, line.find(':') - 3);
        EXPECT_TRUE(FindEntry(list, other).has_value()) << other;
        continue;
      }
      if (list == FormatList::From) {
        const char* kind = "*.wav";
        // "*.wav" stays the default for SourceFiles::Wav; a source that lists WAV and MTS files
        // must mention "*.mts".
        switch (SourceSystemFor(e.code).files) {
          case SourceFiles::Mp3:
            kind = "*.mp3";
            break;
          case SourceFiles::Daf:
            kind = "*.daf";
            break;
          case SourceFiles::WavAndMts:
            kind = "*.mts";
            break;
          case SourceFiles::Wav:
            break;
        }
        EXPECT_NE(line.find(kind), std::string::npos);
      } else {
        const TargetSystem& row = TargetSystemFor(e.code);
        // A target with a sidecar names it as NAME.xml or NAME.asc, and one that writes no file
        // says "Nothing is written".
        if (row.sidecar) {
          EXPECT_TRUE(line.find("NAME.xml") != std::string::npos ||
                      line.find("NAME.asc") != std::string::npos);
        }
        if (row.writesXmldat) {
          EXPECT_NE(line.find("XMLDAT"), std::string::npos);
        }
        if (!row.writesFile) {
          EXPECT_NE(line.find("Nothing is written"), std::string::npos);
        }
      }
    }
  }
}

// Lookup ignores case, spaces, hyphens and slashes, and accepts short names like "report" or
// "zetta" as well as full texts. An empty name, "--" and a near miss such as "carts" find nothing
// here.
TEST(Catalogue, EntriesAreFoundByTheirNamesAndTextsInAnyForm) {
  struct Case {
    FormatList list;
    std::string_view typed;
    std::string_view text;  // empty: no entry
  };
  const Case cases[] = {
      {FormatList::From, "CART", "CART"},
      {FormatList::From, "cart", "CART"},
      {FormatList::To, "cart-chunk", "CART Chunk"},
      {FormatList::To, "CART CHUNK", "CART Chunk"},
      {FormatList::To, "cartchunk", "CART Chunk"},
      {FormatList::To, "wav", "WAV/PCM"},
      {FormatList::To, "wav/pcm", "WAV/PCM"},
      {FormatList::From, "zetta", "RCS NextGen/Zetta"},
      {FormatList::To, "scot", "WideOrbit/Scott"},
      {FormatList::To, "report", "Generate Report Only"},
      {FormatList::To, "audiovault11", "AudioVault11"},
      {FormatList::From, "csv", "Use CSV file to populate Meta-Data"},
      {FormatList::To, "cart", "CART Chunk"},  // one word for the system in both lists
      {FormatList::From, "wideorbit", "WideOrbit/Scott"},
      {FormatList::To, "nextgen", "RCS NextGen/Zetta"},
      {FormatList::To, "simian", "BSI/Simian"},
      {FormatList::From, "carts", ""},
      {FormatList::From, "", ""},
      {FormatList::From, "--", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto pos = FindEntryByName(c.list, c.typed);
    EXPECT_EQ(pos ? SelectedText(c.list, *pos) : "", c.text);
  }
  // Every name is unique in its list and finds its own entry.
  for (const FormatList list : {FormatList::From, FormatList::To}) {
    const auto entries = Entries(list);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // The name field, unlike the text, must be unique in its list, so every entry is reached by
      // its own name.
      EXPECT_EQ(FindEntryByName(list, entries[i].name), static_cast<int>(i)) << entries[i].name;
    }
  }
}

// A name off by a letter, whether extra ("carts") or dropped ("playitlve", "rivendel",
// "mediatuch"), still leads to the meant entry, while a text far from every entry gives nothing.
TEST(Catalogue, ANearMissFindsWhatWasMeant) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"carts", "CART"}, {"playitlve", "PlayItLive"}, {"rivendel", "Rivendell"}, {"mediatuch", "MediaTouch"}};
  for (const auto& [typed, text] : cases) {
    const auto near = NearestEntry(FormatList::From, typed);
    ASSERT_TRUE(near) << typed;
    EXPECT_EQ(SelectedText(FormatList::From, *near), text);
  }
  // "cart" has no near entry in the TO list other than "CART Chunk".
  EXPECT_EQ(SelectedText(FormatList::To, *NearestEntry(FormatList::To, "cart")), "CART Chunk");
  EXPECT_FALSE(NearestEntry(FormatList::From, "something else entirely"));
}

TEST(Catalogue, DefaultSelectionsAreMp3ToCartChunk) {
  EXPECT_EQ(SelectedText(FormatList::From, kDefaultFromPosition), "MP3");
  EXPECT_EQ(SelectedText(FormatList::To, kDefaultToPosition), "CART Chunk");
}

}  // namespace
}  // namespace airfoldex
