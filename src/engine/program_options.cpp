/*
 * Builds the program's options from the settings store: the format list positions, folders, level,
 * log, switches, rename rules and naming rules all go into one ProgramOptions, whose Job part is
 * what a job runs with. Reading is not free of side effects, because an empty MediaTouch date
 * format is written back to the store. The keep-chunks name functions let that option be stored as
 * a word.
 */
#include "engine/program_options.h"

#include "model/ascii_text.h"
#include "model/paths.h"
#include "model/platform.h"
#include "settings/settings_values.h"

namespace airfoldex {

namespace fs = std::filesystem;

std::optional<KeepChunks> KeepChunksNamed(std::string_view name) {
  // Blanks are trimmed and case folded, so " ALL " reads as All; any other text gives nothing,
  // letting the caller fall back.
  const std::string lower = ToLowerAscii(TrimBlanks(name));
  if (lower == "standard") return KeepChunks::Standard;
  if (lower == "all") return KeepChunks::All;
  if (lower == "none") return KeepChunks::None;
  return std::nullopt;
}

// Standard, and any value outside the three cases, gives "standard", so KeepChunksNamed reads each
// result back as the same choice.
std::string_view KeepChunksName(KeepChunks mode) {
  switch (mode) {
    case KeepChunks::All:
      return "all";
    case KeepChunks::None:
      return "none";
    case KeepChunks::Standard:
      break;
  }
  return "standard";
}

// Both codes and both texts come from the same two positions, so a job's codes always match the
// entries it shows.
void SelectFormats(JobSettings& job, int fromPosition, int toPosition) {
  job.FromCode = SelectedCode(FormatList::From, fromPosition);
  job.ToCode = SelectedCode(FormatList::To, toPosition);
  job.FromText = std::string(SelectedText(FormatList::From, fromPosition));
  job.ToText = std::string(SelectedText(FormatList::To, toPosition));
}

ProgramOptions LoadProgramOptions(SettingsStore& store, const fs::path& dataFolder) {
  constexpr auto S = kSettingsSection;
  ProgramOptions o;
  JobSettings& job = o.Job;

  o.FromPosition = ReadInt16Setting(store, S, "FormatFrom", "0");
  o.ToPosition = ReadInt16Setting(store, S, "FormatTo", "1");
  SelectFormats(job, o.FromPosition, o.ToPosition);
  o.Schedule = LoadScheduleSettings(store);

  o.SourceText = store.ReadSetting(S, "Source", "");
  job.SourceFolder = o.SourceText;
  o.DestinationText = store.ReadSetting(S, "Destination", "");
  // The stored text keeps its wildcard for the window, while the job gets the resolved folder.
  job.DestinationFolder = ResolveDestinationWildcard(o.DestinationText);

  // Volume is read twice: as raw text for the level box and as a number for the job.
  o.VolumeText = store.ReadSetting(S, "Volume", "0");
  job.Level = ReadIntSetting(store, S, "Volume", "0", INT32_MIN, INT32_MAX);
  // Only the exact text "True" switches the level on; "true" or "1" leave it off.
  job.LevelActive = store.ReadSetting(S, "VolActive", "False") == "True";

  job.LogPath = store.ReadSetting(S, "Log", PathUtf8(dataFolder / "Airfoldex.log"));
  job.KeepDates = ReadInt16Setting(store, S, "KeepDates", "1") != 0;
  // One flag per rule, under keys Flag0, Flag1 and so on in the CSV section, as many as
  // CsvFieldRules holds.
  for (std::size_t i = 0; i < job.CsvFieldRules.size(); ++i) {
    job.CsvFieldRules[i] = ReadInt16Setting(store, "CSV", "Flag" + std::to_string(i), "0");
  }
  job.LogFailuresOnly = ReadBoolSetting(store, S, "LogFailuresOnly", "0");
  // KeepChunks names the choice; a settings file of an earlier version says KeepOtherChunks=True
  // for what is now "all".
  const std::string keep = store.ReadSetting(S, "KeepChunks", "");
  // When neither the name nor the older switch is set, KeepChunkMode keeps the default JobSettings
  // gives it.
  if (const auto mode = KeepChunksNamed(keep)) {
    job.KeepChunkMode = *mode;
  } else if (ReadBoolSetting(store, S, "KeepOtherChunks", "False")) {
    job.KeepChunkMode = KeepChunks::All;
  }
  job.Verify = ReadBoolSetting(store, S, "Verify", "False");
  job.OnlyNew = ReadBoolSetting(store, S, "OnlyNew", "False");
  job.Recursive = ReadBoolSetting(store, S, "Recursive", "False");
  job.EncoDatabasePath = store.ReadSetting(S, "DBFFile", "");

  job.CutNumberTemplate = store.ReadSetting(S, "AutoInc", "");
  job.RenameListPath = store.ReadSetting(S, "CSVFile", "");
  // These switches are on only for a stored 1; any other number counts as off.
  job.AutoIncrement = ReadInt16Setting(store, S, "AutoIncrement", "0") == 1;
  job.RenameCutId = ReadInt16Setting(store, S, "CutRename", "0") == 1;
  job.RenameFileName = ReadInt16Setting(store, S, "FileRename", "0") == 1;
  job.UseFileNaming = ReadInt16Setting(store, S, "FileName", "0") == 1;
  job.GetDataFromFileName = ReadInt16Setting(store, S, "ReadFileName", "0") == 1;
  job.UseCutIdForFileName = ReadInt16Setting(store, S, "RenameCutID", "0") == 1;

  job.MtDateFormat = store.ReadSetting(S, "MTdate", "");
  // The default is written back, so the store holds it from then on.
  if (job.MtDateFormat.empty()) {
    job.MtDateFormat = "yyyy/mm/dd";
    store.WriteSetting(S, "MTdate", job.MtDateFormat);
  }
  job.ErrorStopsOff = ReadIntSetting(store, S, "ErrorStops", "1", INT32_MIN, INT32_MAX) != 0;

  job.SourceNaming = LoadNamingRules(store, NamingSide::Source);
  job.DestinationNaming = LoadNamingRules(store, NamingSide::Destination);
  return o;
}

}  // namespace airfoldex
