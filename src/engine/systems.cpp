/*
 * Maps each format code to a constant row of settings and steps for a source or a target: kSources
 * and kTargets are compile-time tables whose rows name, by pointer, the step functions declared in
 * steps.h. SourceSystemFor and TargetSystemFor scan them for a code. A code missing from a table
 * gets a fallback row whose code is code::kNone.
 */
#include "engine/systems.h"

#include <array>
#include <string_view>

#include "engine/steps.h"

namespace airfoldex {

namespace {

using Style = DefaultCartStyle;

// One row per source code. Rows without their own steps for systems whose readers are not built
// yet: the catalogue marks their entries unavailable, so no file reaches those steps.
constexpr std::array<SourceSystem, 17> kSources{{
    {.code = code::kCartChunk,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .convert = ConvertWav},
    {.code = code::kWideOrbitScott,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::AsRead,
     .scotDates = true,
     .convert = ConvertWav},
    {.code = code::kEnco,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .needsEncoDatabase = true,
     .applyStore = ApplyEncoStore,
     .storeStep = 11,
     .convert = ConvertWav},
    {.code = code::kNextGenZetta,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .scotSlashDates = true,
     .applyStore = ApplyXmldatStore,
     .storeStep = 12,
     .convert = ConvertWav},
    {.code = code::kArrakis,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .applyStore = ApplyPackedNameStore,
     .storeStep = 15,
     .convert = ConvertWav,
     .name = PackedSourceDestination},
    {.code = code::kPlayItLive,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::AsReadIntoXmldat,
     .listDataForXml = true,
     .convert = ConvertWav},
    {.code = code::kAudioVault,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .readOwnChunk = ReadAv10Store,
     .applyStore = ApplyAv10Store,
     .storeStep = 13,
     .convert = ConvertWav},
    {.code = code::kMediaTouch,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .rebuildsTimers = true,
     .convert = ConvertWav},
    {.code = code::kRivendell,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .applyStore = ApplyRdxlStore,
     .storeStep = 13,
     .convert = ConvertWav},
    {.code = code::kStationPlaylist,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .convert = ConvertWav},
    {.code = code::kBsiSimian,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::AsRead,
     .applyStore = ApplySimianListStore,
     .storeStep = 14,
     .convert = ConvertWav},
    {.code = code::kMyriad,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .myriadTimers = true,
     .rebuildsTimers = true,
     .applyStore = ApplyMediaItemStore,
     .storeStep = 15,
     .convert = ConvertWav},
    {.code = code::kMp3,
     .files = SourceFiles::Mp3,
     .defaultCart = Style::Mp3,
     .logTimes = LogTimes::MinSec,
     .convert = ConvertMp3,
     .report = ReadMp3ForReport},
    {.code = code::kWavPcm,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .plainWav = true,
     .convert = ConvertWav},
    {.code = code::kMaestro,
     .files = SourceFiles::Daf,
     .defaultCart = Style::Maestro,
     .logTimes = LogTimes::MinSec,
     .maestroLog = true,
     .convert = ConvertDaf},
    {.code = code::kCsvMetadata,
     .files = SourceFiles::WavAndMts,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .needsCsvFile = true,
     .readOwnChunk = ApplyCsvRowStore,
     .convert = ConvertWav},
    {.code = code::kWavWithId3,
     .files = SourceFiles::Wav,
     .defaultCart = Style::Standard,
     .logTimes = LogTimes::MinSec,
     .convert = ConvertWavWithId3},
}};

// One row per target code. Rows of targets whose writers are not built yet have no steps.
constexpr std::array<TargetSystem, 15> kTargets{{
    {.code = code::kWavPcm},
    {.code = code::kCartChunk, .plainCart = true, .adjust = FillFromListInfo, .before = CartChunk},
    {.code = code::kWideOrbitScott, .scot = true, .adjust = BuildScotForDestination, .before = ScotChunk},
    {.code = code::kEnco, .adjust = ApplyEncoTarget, .before = CartChunk},
    {.code = code::kNextGenZetta,
     .writesXmldat = true,
     .adjust = CompleteFromListForXml,
     .before = CartChunk,
     .sidecar = XmldatSidecar},
    {.code = code::kArrakis,
     .adjust = FillFromListInfo,
     .before = CartChunk,
     .name = PackedTargetDestination},
    {.code = code::kPlayItLive,
     .adjust = FillFromListInfo,
     .before = CartChunk,
     .after = ListInfoForPlayItLive},
    {.code = code::kAudioVault, .adjust = FillFromListInfo, .before = CartChunk, .after = ListInfoAndAv10},
    {.code = code::kMediaTouch, .adjust = KeepMediaTouchTimers, .before = CartChunk},
    {.code = code::kRivendell, .adjust = CompleteFromListForXml, .before = CartAndRdxlChunks},
    {.code = code::kStationPlaylist, .adjust = CloseUserDefWithCold, .before = CartChunk},
    {.code = code::kBsiSimian,
     .recordFromList = true,
     .adjust = CloseUserDefWithCold,
     .before = CartChunk,
     .after = ListInfoGeneral},
    {.code = code::kMyriad, .before = CartChunk, .sidecar = MediaItemSidecar},
    {.code = code::kMaestro, .writesAudio = false, .sidecar = AscSidecar},
    {.code = code::kReportOnly, .writesFile = false},
}};

// Returned for any code that no row of kSources carries, code::kNone included: WAV files, the
// standard default record and times in minutes and seconds, with no step named, so the members it
// leaves out keep SourceSystem's defaults. Designated initializers must follow the struct's member
// order, here as in every row of the tables.
constexpr SourceSystem kUnknownSource{.code = code::kNone,
                                      .files = SourceFiles::Wav,
                                      .defaultCart = Style::Standard,
                                      .logTimes = LogTimes::MinSec};
// Names only its code; every other member takes TargetSystem's defaults, so a caller can tell this
// row from a real one only by code::kNone.
constexpr TargetSystem kUnknownTarget{.code = code::kNone};

}  // namespace

// Scans the 17 source rows in order and returns a reference into static constexpr storage, valid
// for the whole program. The first row with the code wins; each code appears once in kSources, but
// a duplicated code would leave its later row unreachable.
const SourceSystem& SourceSystemFor(FormatCode code) {
  for (const auto& row : kSources) {
    // For example, code::kMaestro stops at the fifteenth row: .daf files, the Maestro default
    // record and ConvertDaf.
    if (row.code == code) return row;
  }
  // Reached when none of the rows matches; the caller gets a usable row rather than an error and
  // can check its code for code::kNone.
  return kUnknownSource;
}

// Same scan over the 15 target rows. The code code::kReportOnly matches the last row, which sets
// only writesFile to false; code::kWavPcm matches the first, which sets nothing beyond its code.
const TargetSystem& TargetSystemFor(FormatCode code) {
  for (const auto& row : kTargets) {
    if (row.code == code) return row;
  }
  // A source code that has no target row, such as code::kMp3 or code::kCsvMetadata, lands here
  // too.
  return kUnknownTarget;
}

}  // namespace airfoldex
