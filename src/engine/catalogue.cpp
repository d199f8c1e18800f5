#include "engine/catalogue.h"

#include <array>

namespace airfoldex {
namespace {

// Built in groups, one per system, in a fixed order; the stored selections are positions, so
// this order is part of the settings file format. The third column says whether this version
// reads (FROM) or writes (TO) the entry's system: "Storq/Air Force" shares its code with plain
// WAVs, but its own block is not read yet.
constexpr std::array<CatalogueEntry, 23> kFromList = {{
    // MP3
    {"MP3", code::kMp3, false},
    {"MP3 BSI/Simian", code::kMp3, false},
    // WAV
    {"WAV/PCM", code::kWavPcm, true},
    {"WAV w/ID3", code::kWavWithId3, false},
    {"TM Century", code::kWavPcm, true},
    {"Storq/Air Force", code::kWavPcm, false},
    // CART/DJB
    {"CART", code::kCartChunk, true},
    {"DJB", code::kCartChunk, true},
    {"WideOrbit/Scott", code::kWideOrbitScott, false},
    {"ENCO", code::kEnco, false},
    {"RCS NextGen/Zetta", code::kNextGenZetta, false},
    // Arrakis/NextKast
    {"Arrakis", code::kArrakis, false},
    {"NextKast", code::kArrakis, false},
    // PlayItLive/PlayoutONE
    {"PlayItLive", code::kPlayItLive, true},
    {"PlayoutONE/Pro", code::kPlayItLive, true},
    {"AudioVault", code::kAudioVault, false},
    {"MediaTouch", code::kMediaTouch, true},
    {"Rivendell", code::kRivendell, false},
    {"StationPlaylist", code::kStationPlaylist, true},
    {"BSI/Simian", code::kBsiSimian, true},
    {"Myriad", code::kMyriad, false},
    {"Maestro", code::kMaestro, true},
    {"Use CSV file to populate Meta-Data", code::kCsvMetadata, false},
}};

// The TO list leaves out the MP3 group, adds "RadioDJ" to the CART group, "AudioVault11" to the
// AudioVault group and "LIST Chunk" to the BSI/Simian group, and closes with the report.
constexpr std::array<CatalogueEntry, 21> kToList = {{
    {"WAV/PCM", code::kWavPcm, true},
    {"CART Chunk", code::kCartChunk, true},
    {"DJB", code::kCartChunk, true},
    {"RadioDJ", code::kCartChunk, true},
    {"WideOrbit/Scott", code::kWideOrbitScott, false},
    {"ENCO", code::kEnco, false},
    {"RCS NextGen/Zetta", code::kNextGenZetta, false},
    {"Arrakis", code::kArrakis, false},
    {"NextKast", code::kArrakis, false},
    {"PlayItLive", code::kPlayItLive, true},
    {"PlayoutONE/Pro", code::kPlayItLive, true},
    {"AudioVault", code::kAudioVault, false},
    {"AudioVault11", code::kAudioVault, false},
    {"MediaTouch", code::kMediaTouch, true},
    {"Rivendell", code::kRivendell, false},
    {"StationPlaylist", code::kStationPlaylist, true},
    {"BSI/Simian", code::kBsiSimian, true},
    {"LIST Chunk", code::kBsiSimian, true},
    {"Myriad", code::kMyriad, false},
    {"Maestro", code::kMaestro, false},
    {"Generate Report Only", code::kReportOnly, true},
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

}  // namespace airfoldex
