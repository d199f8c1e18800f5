/*
 * Holds the two fixed format tables (FROM and TO) and answers questions about them by list
 * position, by exact entry text, by a loosely written name, or by the nearest name under an edit
 * distance. A position is simply an index into one table, so any stored selection depends on the
 * table order staying put. Name matching folds both the input and the entries to lower-case ASCII
 * letters and digits before comparing. Availability, the AudioVault11 check and the same-text
 * check all build on the positional lookups.
 */
#include "engine/catalogue.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "model/ascii_text.h"

namespace airfoldex {
namespace {

// Built in groups, one per system, in a fixed order; the stored selections are positions, so
// this order is part of the settings file format. The second column is the entry's name on the
// command line (stable, no quotes needed); then whether this version reads (FROM) or writes (TO)
// the entry's system, and what it reads or writes, in one line.
constexpr std::array<CatalogueEntry, 23> kFromList = {{
    // MP3
    {"MP3", "mp3", code::kMp3, true,
     "*.mp3, decoded to 16-bit PCM WAV; title, artist, genre, year from ID3; intro, sec tone, fade from "
     "TXXX"},
    {"MP3 BSI/Simian", "mp3-bsi-simian", code::kMp3, true,
     "As MP3: *.mp3 decoded to PCM WAV; ID3 title, artist, genre, year; TXXX intro, sec tone, fade"},
    // WAV
    {"WAV/PCM", "wav", code::kWavPcm, true,
     "*.wav; cart, scot, LIST/INFO, DISP, AIR and APE metadata, as any broadcast WAV carries it"},
    {"WAV w/ID3", "wav-id3", code::kWavWithId3, true,
     "*.wav; artist, title and genre from the ID3 tag of the id3 chunk; cut number from the file name"},
    {"TM Century", "tm-century", code::kWavPcm, true,
     "As WAV/PCM: *.wav with their cart, scot, LIST/INFO, DISP, AIR and APE metadata"},
    {"Storq/Air Force", "storq-air-force", code::kWavPcm, true,
     "*.wav; the AIR block (title, artist, intro, segue, date) at the start or end; cut from the name"},
    // CART/DJB
    {"CART", "cart", code::kCartChunk, true,
     "*.wav; the cart chunk (at the start or near the end), else the scot chunk; an APE tag wins"},
    {"DJB", "djb", code::kCartChunk, true,
     "As CART: *.wav with a cart chunk, else the scot chunk; an APE tag wins"},
    {"WideOrbit/Scott", "scot", code::kWideOrbitScott, true,
     "*.wav; the scot chunk, with its air dates, for files without a cart chunk"},
    {"ENCO", "enco", code::kEnco, true,
     "*.wav; the cart chunk, else the row of the ENCO dBase database (From Database) named by the cut"},
    {"RCS NextGen/Zetta", "zetta", code::kNextGenZetta, true,
     "*.wav; the XMLDAT sidecar NAME.xml beside each WAV, over the cart chunk's record"},
    // Arrakis/NextKast
    {"Arrakis", "arrakis", code::kArrakis, true,
     "*.wav; the record packed into the file name (cut+title+artist+...+length); written as CUT.wav"},
    {"NextKast", "nextkast", code::kArrakis, true,
     "As Arrakis: the record packed into the file name; written as CUT.wav"},
    // PlayItLive/PlayoutONE
    {"PlayItLive", "playitlive", code::kPlayItLive, true, "*.wav; the cart chunk, LIST/INFO and DISP"},
    {"PlayoutONE/Pro", "playoutone", code::kPlayItLive, true,
     "As PlayItLive: *.wav with their cart chunk, LIST/INFO and DISP"},
    {"AudioVault", "audiovault", code::kAudioVault, true,
     "*.wav; the av10 chunk at the end replaces the cart record (the cart chunk's air dates kept)"},
    {"MediaTouch", "mediatouch", code::kMediaTouch, true,
     "*.wav; the cart chunk, its post timers rebuilt from intro and segue"},
    {"Rivendell", "rivendell", code::kRivendell, true,
     "*.wav; the rdxl chunk (XML: cut, title, artist, times, dates) over the cart chunk"},
    {"StationPlaylist", "stationplaylist", code::kStationPlaylist, true,
     "*.wav; the cart chunk, scot, LIST/INFO and DISP, as any broadcast WAV"},
    {"BSI/Simian", "bsi-simian", code::kBsiSimian, true,
     "*.wav; the record from LIST/INFO (artist and title also from cart, ISBJ, ICMT, DISP)"},
    {"Myriad", "myriad", code::kMyriad, true,
     "*.wav; the cart chunk with Myriad's timer ids, else the mediaItem sidecar NAME.xml"},
    {"Maestro", "maestro", code::kMaestro, true,
     "*.daf; the header (title, artist, category, cut, intro, length); PCM copied, MPEG decoded"},
    {"Use CSV file to populate Meta-Data", "csv", code::kCsvMetadata, true,
     "*.wav and *.mts; the row of the folder's first .csv list named by the file; .mts become .wav"},
}};

// The TO list leaves out the MP3 group, adds "RadioDJ" to the CART group, "AudioVault11" to the
// AudioVault group and "LIST Chunk" to the BSI/Simian group, and closes with the report.
constexpr std::array<CatalogueEntry, 21> kToList = {{
    {"WAV/PCM", "wav", code::kWavPcm, true,
     "The audio with no metadata chunk; chunks no system reads are kept (Keep Other Chunks)"},
    {"CART Chunk", "cart-chunk", code::kCartChunk, true,
     "A cart chunk before the audio; LIST/INFO fills an empty artist or title"},
    {"DJB", "djb", code::kCartChunk, true, "As CART Chunk: a cart chunk before the audio"},
    {"RadioDJ", "radiodj", code::kCartChunk, true, "As CART Chunk: a cart chunk before the audio"},
    {"WideOrbit/Scott", "scot", code::kWideOrbitScott, true,
     "A scot chunk (and its fact chunk) made from the record; no cart chunk"},
    {"ENCO", "enco", code::kEnco, true,
     "A cart chunk with the ending (C/F) in OutCue and the file name as cut number"},
    {"RCS NextGen/Zetta", "zetta", code::kNextGenZetta, true,
     "A cart chunk, and the XMLDAT sidecar NAME.xml beside NAME.wav"},
    {"Arrakis", "arrakis", code::kArrakis, true,
     "A cart chunk; the file takes the packed name cut+title+artist+...+length.wav"},
    {"NextKast", "nextkast", code::kArrakis, true, "As Arrakis: a cart chunk, under the packed name"},
    {"PlayItLive", "playitlive", code::kPlayItLive, true,
     "A cart chunk before the audio; LIST/INFO and DISP (the title) after it"},
    {"PlayoutONE/Pro", "playoutone", code::kPlayItLive, true,
     "As PlayItLive: a cart chunk, then LIST/INFO and DISP"},
    {"AudioVault", "audiovault", code::kAudioVault, true,
     "A cart chunk; LIST/INFO and DISP after the audio, the av10 chunk last"},
    {"AudioVault11", "audiovault11", code::kAudioVault, true,
     "As AudioVault: cart chunk, LIST/INFO, DISP and av10, with the artist copied into ClientID"},
    {"MediaTouch", "mediatouch", code::kMediaTouch, true,
     "A cart chunk with the intro and segue timers only; scot dates in the MTdate form"},
    {"Rivendell", "rivendell", code::kRivendell, true,
     "A cart chunk and the rdxl chunk (XML: cut, title, artist, times, year)"},
    {"StationPlaylist", "stationplaylist", code::kStationPlaylist, true,
     "A cart chunk; an open timing notation (ending in \"/\") is closed with C"},
    {"BSI/Simian", "bsi-simian", code::kBsiSimian, true,
     "A cart chunk made from the source's LIST/INFO; LIST/INFO and DISP after the audio"},
    {"LIST Chunk", "list-chunk", code::kBsiSimian, true,
     "As BSI/Simian: a cart chunk; LIST/INFO and DISP after the audio"},
    {"Myriad", "myriad", code::kMyriad, true, "A cart chunk, and the mediaItem sidecar NAME.xml"},
    {"Maestro", "maestro", code::kMaestro, true, "The ASC cart file NAME.asc alone; no audio is written"},
    {"Generate Report Only", "report", code::kReportOnly, true,
     "Nothing is written: the results log is the report of what each file carries"},
}};

// The sign test comes before the cast to size_t, so -1 is rejected rather than wrapping to a huge
// index. The returned pointer points into a static table and stays valid for the whole run.
const CatalogueEntry* At(FormatList list, int position) {
  const auto entries = Entries(list);
  if (position < 0 || static_cast<std::size_t>(position) >= entries.size()) return nullptr;
  return &entries[static_cast<std::size_t>(position)];
}

}  // namespace

// Any list value other than From gives the TO table.
std::span<const CatalogueEntry> Entries(FormatList list) {
  if (list == FormatList::From) return kFromList;
  return kToList;
}

// A position outside the table gives kNone; for example, (To, 21) is one past the 21 TO entries.
FormatCode SelectedCode(FormatList list, int position) {
  const auto* e = At(list, position);
  return e ? e->code : code::kNone;
}

std::string_view SelectedText(FormatList list, int position) {
  const auto* e = At(list, position);
  return e ? e->text : std::string_view{};
}

// Compares byte for byte and returns the first matching index, so "wav/pcm" finds nothing here;
// loose spellings go through FindEntryByName.
std::optional<int> FindEntry(FormatList list, std::string_view text) {
  const auto entries = Entries(list);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].text == text) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Both the text and the code must agree. In the TO table this is true only at position 12.
bool IsAudioVault11(int toPosition) {
  return SelectedText(FormatList::To, toPosition) == "AudioVault11" &&
         SelectedCode(FormatList::To, toPosition) == code::kAudioVault;
}

// The empty check stops two out-of-range positions, whose texts are both empty, from counting as a
// match. FROM "WAV/PCM" (2) against TO "WAV/PCM" (0) matches; FROM "CART" against TO "CART Chunk"
// does not, even though both carry kCartChunk.
bool IsSameFormatText(int fromPosition, int toPosition) {
  const auto from = SelectedText(FormatList::From, fromPosition);
  return !from.empty() && from == SelectedText(FormatList::To, toPosition);
}

// Walks the entries in list order. An entry with the code and the exact text decides the result;
// otherwise the first entry with the code decides. When no entry has the code, the result is
// false. For example, (To, kCartChunk, "CART") finds no such text and falls back to "CART Chunk".
bool IsAvailable(FormatList list, FormatCode code, std::string_view text) {
  const CatalogueEntry* first = nullptr;
  for (const auto& e : Entries(list)) {
    if (e.code != code) continue;
    if (e.text == text) return e.available;
    if (!first) first = &e;
  }
  return first && first->available;
}

namespace {

// Letters and digits only, lower-cased: "WAV/PCM", "wav-pcm" and "Wav PCM" are the same name.
std::string Folded(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Spaces, punctuation and any byte that is not an ASCII letter or digit are dropped, so a name
    // made only of such characters folds to an empty string.
    const char lower = LowerAscii(c);
    if ((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'z')) out.push_back(lower);
  }
  return out;
}

// Levenshtein distance kept in one row of b.size()+1 cells; `diagonal` holds the previous row's
// value at j-1 before that cell is overwritten. For example, "zeta" against "zetta" gives 1, for
// one insertion.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // The three candidates are: the cell above plus one (a deletion), the cell to the left in
      // the current row plus one (an insertion), and the diagonal plus zero or one (a match or a
      // substitution).
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

// The exact text is tried first, unfolded; only then are the folded forms compared.
std::optional<int> FindEntryByName(FormatList list, std::string_view name) {
  if (const auto exact = FindEntry(list, name)) return exact;
  std::string wanted = Folded(name);
  // Input made only of punctuation or spaces gives no result instead of being compared.
  if (wanted.empty()) return std::nullopt;
  // The names people use for a system: the same word for both lists ("cart" is "CART Chunk" as a
  // target), and the vendors' short names.
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {{"wideorbit", "scot"},
                                                                               {"nextgen", "zetta"},
                                                                               {"rcs", "zetta"},
                                                                               {"simian", "bsisimian"},
                                                                               {"bsi", "bsisimian"}};
  // An alias replaces the whole folded input, never a part of it. "RCS NextGen" folds to
  // "rcsnextgen", which is no alias but does match the folded text of "RCS NextGen/Zetta".
  for (const auto& [alias, meant] : kAliases) {
    if (wanted == alias) wanted = meant;
  }
  // Only the TO list needs this: there the CART entry folds to "cartchunk", while in the FROM list
  // "cart" already matches the "CART" entry.
  if (list == FormatList::To && wanted == "cart") wanted = "cartchunk";
  const auto entries = Entries(list);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Both the name and the text of each entry are folded again on every call. The first hit in
    // list order wins, so equal folded names resolve to the earlier position.
    if (Folded(entries[i].name) == wanted || Folded(entries[i].text) == wanted) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Each entry offers two candidates, its folded name and its folded text. Only a strictly smaller
// distance replaces the current best, so a tie goes to the earlier entry, and within one entry to
// its name.
std::optional<int> NearestEntry(FormatList list, std::string_view name) {
  const std::string wanted = Folded(name);
  if (wanted.empty()) return std::nullopt;
  const auto entries = Entries(list);
  std::optional<int> best;
  std::size_t bestDistance = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (const std::string& candidate : {Folded(entries[i].name), Folded(entries[i].text)}) {
      // A name that starts the same way ("cart" for "cart-chunk") is near too.
      const std::size_t d = candidate.rfind(wanted, 0) == 0 ? 1 : EditDistance(wanted, candidate);
      if (!best || d < bestDistance) {
        best = static_cast<int>(i);
        bestDistance = d;
      }
    }
  }
  // The accepted distance is the larger of 2 and a third of the folded input length. "mediatuch"
  // has 9 characters, so the limit is 3, and its distance of 1 to "mediatouch" passes. An input of
  // 12 characters allows up to 4.
  if (best && bestDistance <= std::max<std::size_t>(2, wanted.size() / 3)) return best;
  return std::nullopt;
}

}  // namespace airfoldex
