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
// command line (stable, no quotes needed); the last says whether this version reads (FROM) or
// writes (TO) the entry's system: "Storq/Air Force" shares its code with plain
// WAVs, but its own block is not read yet.
constexpr std::array<CatalogueEntry, 23> kFromList = {{
    // MP3
    {"MP3", "mp3", code::kMp3, true},
    {"MP3 BSI/Simian", "mp3-bsi-simian", code::kMp3, true},
    // WAV
    {"WAV/PCM", "wav", code::kWavPcm, true},
    {"WAV w/ID3", "wav-id3", code::kWavWithId3, true},
    {"TM Century", "tm-century", code::kWavPcm, true},
    {"Storq/Air Force", "storq-air-force", code::kWavPcm, true},
    // CART/DJB
    {"CART", "cart", code::kCartChunk, true},
    {"DJB", "djb", code::kCartChunk, true},
    {"WideOrbit/Scott", "scot", code::kWideOrbitScott, true},
    {"ENCO", "enco", code::kEnco, true},
    {"RCS NextGen/Zetta", "zetta", code::kNextGenZetta, true},
    // Arrakis/NextKast
    {"Arrakis", "arrakis", code::kArrakis, true},
    {"NextKast", "nextkast", code::kArrakis, true},
    // PlayItLive/PlayoutONE
    {"PlayItLive", "playitlive", code::kPlayItLive, true},
    {"PlayoutONE/Pro", "playoutone", code::kPlayItLive, true},
    {"AudioVault", "audiovault", code::kAudioVault, true},
    {"MediaTouch", "mediatouch", code::kMediaTouch, true},
    {"Rivendell", "rivendell", code::kRivendell, true},
    {"StationPlaylist", "stationplaylist", code::kStationPlaylist, true},
    {"BSI/Simian", "bsi-simian", code::kBsiSimian, true},
    {"Myriad", "myriad", code::kMyriad, true},
    {"Maestro", "maestro", code::kMaestro, true},
    {"Use CSV file to populate Meta-Data", "csv", code::kCsvMetadata, true},
}};

// The TO list leaves out the MP3 group, adds "RadioDJ" to the CART group, "AudioVault11" to the
// AudioVault group and "LIST Chunk" to the BSI/Simian group, and closes with the report.
constexpr std::array<CatalogueEntry, 21> kToList = {{
    {"WAV/PCM", "wav", code::kWavPcm, true},
    {"CART Chunk", "cart-chunk", code::kCartChunk, true},
    {"DJB", "djb", code::kCartChunk, true},
    {"RadioDJ", "radiodj", code::kCartChunk, true},
    {"WideOrbit/Scott", "scot", code::kWideOrbitScott, true},
    {"ENCO", "enco", code::kEnco, true},
    {"RCS NextGen/Zetta", "zetta", code::kNextGenZetta, true},
    {"Arrakis", "arrakis", code::kArrakis, true},
    {"NextKast", "nextkast", code::kArrakis, true},
    {"PlayItLive", "playitlive", code::kPlayItLive, true},
    {"PlayoutONE/Pro", "playoutone", code::kPlayItLive, true},
    {"AudioVault", "audiovault", code::kAudioVault, true},
    {"AudioVault11", "audiovault11", code::kAudioVault, true},
    {"MediaTouch", "mediatouch", code::kMediaTouch, true},
    {"Rivendell", "rivendell", code::kRivendell, true},
    {"StationPlaylist", "stationplaylist", code::kStationPlaylist, true},
    {"BSI/Simian", "bsi-simian", code::kBsiSimian, true},
    {"LIST Chunk", "list-chunk", code::kBsiSimian, true},
    {"Myriad", "myriad", code::kMyriad, true},
    {"Maestro", "maestro", code::kMaestro, true},
    {"Generate Report Only", "report", code::kReportOnly, true},
}};

const CatalogueEntry* At(FormatList list, int position) {
  const auto entries = Entries(list);
  if (position < 0 || static_cast<std::size_t>(position) >= entries.size()) return nullptr;
  return &entries[static_cast<std::size_t>(position)];
}

}  // namespace

std::span<const CatalogueEntry> Entries(FormatList list) {
  if (list == FormatList::From) return kFromList;
  return kToList;
}

FormatCode SelectedCode(FormatList list, int position) {
  const auto* e = At(list, position);
  return e ? e->code : code::kNone;
}

std::string_view SelectedText(FormatList list, int position) {
  const auto* e = At(list, position);
  return e ? e->text : std::string_view{};
}

std::optional<int> FindEntry(FormatList list, std::string_view text) {
  const auto entries = Entries(list);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].text == text) return static_cast<int>(i);
  }
  return std::nullopt;
}

bool IsAudioVault11(int toPosition) {
  return SelectedText(FormatList::To, toPosition) == "AudioVault11" &&
         SelectedCode(FormatList::To, toPosition) == code::kAudioVault;
}

bool IsSameFormatText(int fromPosition, int toPosition) {
  const auto from = SelectedText(FormatList::From, fromPosition);
  return !from.empty() && from == SelectedText(FormatList::To, toPosition);
}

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
    const char lower = LowerAscii(c);
    if ((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'z')) out.push_back(lower);
  }
  return out;
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::optional<int> FindEntryByName(FormatList list, std::string_view name) {
  if (const auto exact = FindEntry(list, name)) return exact;
  std::string wanted = Folded(name);
  if (wanted.empty()) return std::nullopt;
  // The names people use for a system: the same word for both lists ("cart" is "CART Chunk" as a
  // target), and the vendors' short names.
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {{"wideorbit", "scot"},
                                                                               {"nextgen", "zetta"},
                                                                               {"rcs", "zetta"},
                                                                               {"simian", "bsisimian"},
                                                                               {"bsi", "bsisimian"}};
  for (const auto& [alias, meant] : kAliases) {
    if (wanted == alias) wanted = meant;
  }
  if (list == FormatList::To && wanted == "cart") wanted = "cartchunk";
  const auto entries = Entries(list);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Folded(entries[i].name) == wanted || Folded(entries[i].text) == wanted) return static_cast<int>(i);
  }
  return std::nullopt;
}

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
  if (best && bestDistance <= std::max<std::size_t>(2, wanted.size() / 3)) return best;
  return std::nullopt;
}

}  // namespace airfoldex
