#pragma once

// The records that every step of a file reads and writes, passed explicitly by the job; nothing
// of it is global. Their lifetimes, in one place:
// - Everything here belongs to the current file and is blanked by BeginFile at the top of every
//   file: the record, the presence flags, the file's state, the values the readers leave, the log
//   values and the diagnostics. No file logs or writes another file's values.
// - Format and Layout are overwritten by the identification of each WAV source (and by the header
//   of a .daf source, which sets only some of the format's values).
// - The tables a job loads at its start (ENCO cut table, CSV rows, rename list, text
//   replacements) live with the job and arrive with their formats.
// Data flows one way: the readers fill their own values, the source chain merges them into the
// record, the destination assembly renders the record, the log reads the record.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/cart_record.h"
#include "model/diagnostics.h"
#include "model/log_values.h"
#include "model/wave_format.h"
#include "mp3/id3_bridge.h"
#include "riff/air.h"
#include "riff/ape.h"
#include "riff/av10.h"
#include "riff/disp.h"
#include "riff/list_info.h"
#include "riff/scot.h"
#include "riff/source_file.h"
#include "riff/wav.h"
#include "sidecars/packed_name.h"

namespace airfoldex {

// What the readers found in the current file.
struct PresenceFlags {
  bool WavIdentified = false;
  bool CartFound = false;
  bool ScotFound = false;
  bool ListFound = false;
  bool DispFound = false;
  bool ApeFound = false;
  bool Av10Found = false;
  bool XmldatRead = false;
  bool AirForceFound = false;  // the file starts with an AIR7, AIR1 or LIST chunk
};

// The intro, segue and length texts that the default record of a Maestro source prepares for the log.
struct MaestroLogTexts {
  std::string Intro;
  std::string Segue;
  std::string Length;
};

// The state of the file being converted.
struct FileState {
  std::string FileName;   // as listed, without folder (UTF-8)
  std::string Subfolder;  // in a job over subfolders, the folder below the source's ("a/b"); else empty
  std::filesystem::path SourcePath;
  std::size_t Place = 0;  // its place in the job's listing
  std::filesystem::path DestinationPath;
  std::string BaseKey;  // file name upper-cased with every ".WAV" removed
  bool FileResult = false;
  bool FileResultSet = false;
  bool RecordBuilt = false;
  bool CopyToFailed = false;
  bool CsvRecordMissing = false;
  // The post timers hold plain positions: rebuilt by the destination assembly, or set from the
  // source's sidecar. Until then a Myriad cart chunk's intro timers hold tenths.
  bool ExplicitTimers = false;
  // The record's timers hold seconds, not sample frames (the default record of a Maestro .daf
  // file); its conversion turns them into frames before anything is written.
  bool TimersInSeconds = false;
  // The default record's length in whole seconds, raised, as its notation writes it; its end
  // timers stop at the last sample frame. 0 when no default record was built.
  double WholeSecondsLength = 0;
  std::string FailureReason;     // why the file failed, as first known (UTF-8)
  std::string DestinationFault;  // the destination could not be written: what the system said
  // The record's UserDef as the log line shows it, once the log values are worked out.
  std::optional<std::string> LogUserDef;
  // What the destination assembly wrote (or, in a preview, would write): the destination and its
  // sidecars, and the destination's chunks in the order they are written ("LIST/INFO").
  std::vector<std::filesystem::path> WrittenFiles;
  uint64_t WrittenBytes = 0;  // their length, once written
  std::vector<std::string> DestinationChunks;
  bool Verified = false;  // read back and found as meant
};

// A text of the record as a source held it before it became 8-bit text (an ID3 or APE tag, a CSV
// list): what the checks of the destination compare the record's field with.
struct TextOrigin {
  std::string field;  // "title", "artist", "cut", "category"
  std::string utf8;
};

struct Session {
  CartRecord Cart;
  PresenceFlags Flags;
  FileState File;
  WaveFormat Format;
  WavLayout Layout;
  // The cart chunk as read, before any rule changed the record: records rebuilt from other
  // values keep the texts it carried.
  std::optional<CartRecord> CartChunk;
  LogValues Log;
  ListInfoValues ListInfo;
  DispRecord Disp;
  // The scot chunk of the current file as read, then as built for a scot destination. Rebuilt for
  // every file: no cut number, ending or date of one file reaches another file's chunk.
  ScotRecord Scot = BlankScotRecord();
  ApeValues Ape;
  std::optional<AirRecord> Air;  // the Storq/Air Force block of the current file, where it has one
  Av10Values Av10;               // the av10 chunk of an AudioVault source
  PackedNameParts Packed;        // the fields of an Arrakis/NextKast source's name
  Id3SourceValues Id3;           // the ID3 values of an MP3 source
  MaestroLogTexts Maestro;
  Diagnostics FileDiagnostics;      // what the readers and steps of the current file skipped or repaired
  std::vector<TextOrigin> Origins;  // the record's texts as Unicode sources gave them
  // The current source, opened once by the acquisition for its readers and for the copy of its
  // audio; closed when the file is done.
  std::unique_ptr<SourceFile> Source;
  // The file the person gave, where the assembly reads another (an MP3's decoded WAV): the
  // destination takes its times.
  std::unique_ptr<SourceFile> Original;

  // Blanks what belongs to one file.
  void BeginFile() {
    ResetCartRecord(Cart);
    Flags = PresenceFlags{};
    File = FileState{};
    CartChunk.reset();
    Log = LogValues{};
    ListInfo.Clear();
    Disp = DispRecord{};
    Scot = BlankScotRecord();
    Ape = ApeValues{};
    Air.reset();
    Av10 = Av10Values{};
    Packed = PackedNameParts{};
    Id3 = Id3SourceValues{};
    Maestro = MaestroLogTexts{};
    FileDiagnostics.clear();
    Origins.clear();
    Source.reset();
    Original.reset();
  }

  // Notes the text a field of the record was made from (UTF-8), replacing an earlier one.
  void NoteOrigin(std::string_view field, std::string_view utf8) {
    std::erase_if(Origins, [&](const TextOrigin& o) { return o.field == field; });
    if (!utf8.empty()) Origins.push_back(TextOrigin{std::string(field), std::string(utf8)});
  }
};

}  // namespace airfoldex
