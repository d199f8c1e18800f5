#pragma once

// The options of one conversion run.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "naming/naming_rules.h"

namespace airfoldex {

// Which chunks of a source that the target does not write itself the destination keeps, after the
// target's own chunks.
enum class KeepChunks {
  Standard,  // chunks no system of the catalogue reads (bext, iXML, cue, ...): kept; metadata chunks
             // some system reads (cart, scot, LIST/INFO, ...): dropped, so no stale value is imported
  All,       // every chunk the target does not write itself
  None,      // none
};

struct JobSettings {
  FormatCode FromCode = code::kNone;
  FormatCode ToCode = code::kNone;
  // Entry texts of the selections, for messages that name a format.
  std::string FromText;
  std::string ToText;

  // Folders and paths as the person gave them (UTF-8; "\" and "/" both accepted).
  std::string SourceFolder;
  std::string DestinationFolder;
  std::string LogPath;
  std::string EncoDatabasePath;
  std::string RenameListPath;

  std::string CsvMetadataFile;
  std::string CsvPrefix;
  bool PilCsvMode = false;

  bool AutoIncrement = false;
  bool RenameCutId = false;
  bool RenameFileName = false;
  bool UseFileNaming = false;
  bool UseCutIdForFileName = false;
  bool GetDataFromFileName = false;
  std::string CutNumberTemplate;

  bool ErrorStopsOff = false;                       // no message boxes for per-file problems
  bool LogFailuresOnly = false;                     // no SUCCESS lines
  KeepChunks KeepChunkMode = KeepChunks::Standard;  // chunks the target does not write itself
  bool DryRun = false;  // a preview: the whole pipeline, nothing written (no file, log line or setting)
  // Text replacements given on the command line, as MACRO.txt holds them; when there are any, they
  // stand in for the source folder's MACRO.txt.
  std::vector<std::string> TextReplacementEntries;
  bool Recursive = false;  // the source folder's subfolders too, mirrored under the destination
  bool OnlyNew = false;    // only sources not converted into this destination before (or changed since)
  bool Verify = false;     // every written destination is read back and compared with what was meant
  // Threads that decode MP3 and MPEG .daf sources ahead of the job: 0 one per core, 1 none (the job decodes
  // each file itself when it comes to it, and opens WAV sources only then, not a few files ahead). The
  // outcomes are the same either way.
  int WorkersAhead = 0;
  bool KeepDates = true;      // destinations take the source's modification time, else the time of writing
  bool Unattended = false;    // scripted run: no modal dialog, no summary box
  bool ScheduledRun = false;  // started by the scheduler
  bool AudioVault11Mode = false;
  bool LevelActive = false;
  int32_t Level = 0;

  std::string MtDateFormat = "yyyy/mm/dd";  // dates of the MediaTouch target
  NamingRules SourceNaming;                 // reading metadata from source file names
  NamingRules DestinationNaming;            // building destination names from metadata
  std::array<int16_t, 9> CsvFieldRules{};   // how CSV values replace the record's values

  bool MacrosLoaded = false;
  bool EncoLoaded = false;
  bool RenameActive = false;
};

}  // namespace airfoldex
