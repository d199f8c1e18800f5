#pragma once

// The table of systems: what the engine needs to know about each source system (a code of the
// "Convert From" list) and each target system (a code of the "Convert To" list). The driver, the
// source chain, the destination assembly and the results log consult these rows; none of them
// compares codes. The catalogue (catalogue.h) lists the entries that stand for each row.
//
// A row names the steps that belong to its system only (its own chunk, its own store, its
// destination chunks); the steps every system shares are the source chain's own. Adding a system
// is one unit under src/riff or src/sidecars (reader and writer with their tests), the small
// steps here that call it, and its row.

#include <filesystem>
#include <string>

#include "model/format_code.h"
#include "riff/default_cart.h"

namespace airfoldex {

struct JobContext;

// A step of one file's pipeline that belongs to one system.
using FileStep = void (*)(JobContext&);
// Rendered chunk bytes (headers and pad bytes included) for the destination.
using ChunkBuilder = std::string (*)(JobContext&);
// A file beside the destination: where it goes and what it holds.
struct SidecarFile {
  std::filesystem::path path;
  std::string bytes;
};
using SidecarBuilder = SidecarFile (*)(JobContext&);
// A step that names the destination (the path is in-out); false, with the file's failure reason
// set, when no name can be given.
using DestinationNamer = bool (*)(JobContext&, std::filesystem::path&);

// Which files of the source folder are listed, and so how each is read.
enum class SourceFiles {
  Wav,        // ".wav"
  WavAndMts,  // ".wav" and ".mts" (an MPEG transport name for the same WAV files)
  Mp3,        // ".mp3"
  Daf,        // ".daf" (Maestro audio with a header of its own)
};

// How a SUCCESS line writes the intro, segue and length.
enum class LogTimes {
  MinSec,            // rounded and written as minutes and seconds
  AsRead,            // as the readers left them
  AsReadIntoXmldat,  // as read when the target writes an XMLDAT sidecar, else minutes and seconds
};

struct SourceSystem {
  FormatCode code;
  SourceFiles files;
  DefaultCartStyle defaultCart;
  LogTimes logTimes;
  bool plainWav = false;           // metadata only in common chunks: LIST records for plain targets,
                                   // the Storq/Air Force block, a Rivendell cart's timing notation
  bool myriadTimers = false;       // cart chunk near the end with Myriad ids; "int" timers in tenths
  bool rebuildsTimers = false;     // the post timers are rebuilt from intro and segue before writing
  bool maestroLog = false;         // the log takes the default record's Maestro texts and names
  bool needsEncoDatabase = false;  // the job loads the ENCO database
  bool scotDates = false;          // a MediaTouch destination takes its dates from the scot chunk
  bool scotSlashDates = false;     // a scot chunk built for it reads dates "mm/dd/yyyy" or "yyyy/mm/dd"
  // PlayItLive/PlayoutONE: XML targets (Zetta, Rivendell) complete its record from LIST/INFO, take
  // its LIST year and get their times in milliseconds.
  bool listDataForXml = false;
  bool needsCsvFile = false;  // the job looks for a CSV metadata file in the source folder
  // The system's own steps; null where it has none.
  FileStep readOwnChunk = nullptr;  // a chunk of its own, read with the common chunks
  int ownChunkStep = 9;
  FileStep applyStore = nullptr;  // its own store, applied after the common chain
  int storeStep = 15;
  FileStep convert = nullptr;       // the conversion step: writes the destination, sets the file's result
  FileStep report = nullptr;        // what a report-only run reads that the common chain does not
  DestinationNamer name = nullptr;  // a destination name the source gives (Arrakis: its cut number)
};

struct TargetSystem {
  FormatCode code;
  bool writesFile = true;   // false: nothing is written, the results log is the report
  bool writesAudio = true;  // false: the sidecar alone is written, no WAV
  // What the source chain prepares for this target.
  bool plainCart = false;       // a plain cart target: takes a plain WAV's LIST record, Rivendell notation
  bool scot = false;            // takes a plain WAV's LIST record as a scot record
  bool recordFromList = false;  // the record is rebuilt from LIST/INFO whenever a source has it
  bool writesXmldat = false;    // an XMLDAT sidecar beside the WAV
  // The destination: record adjustments, then the chunks before and after the audio.
  FileStep adjust = nullptr;
  ChunkBuilder before = nullptr;  // null: no metadata chunk before the audio
  ChunkBuilder after = nullptr;   // null: nothing after the audio
  // A file beside the destination, made from the prepared record; it appears only once the audio
  // is in place (or alone, for a target that writes no audio).
  SidecarBuilder sidecar = nullptr;
  DestinationNamer name = nullptr;  // a name of the target's own (Arrakis: the packed name)
};

// The row of a code; a row without steps for a code that has none.
const SourceSystem& SourceSystemFor(FormatCode code);
const TargetSystem& TargetSystemFor(FormatCode code);

}  // namespace airfoldex
