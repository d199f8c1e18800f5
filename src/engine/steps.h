#pragma once

// The steps that rows of the table of systems name. Source steps live with the source chain
// (acquisition.cpp), conversion steps with the driver (job.cpp; MP3 in mp3_conversion.cpp),
// destination steps with the assembly (assembly.cpp).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/systems.h"
#include "mp3/mp3_decoder.h"

namespace airfoldex {

struct JobContext;

// ---- source steps ------------------------------------------------------------------------------

// BSI/Simian: the artist and title fall-backs of its LIST/INFO values, then the record from them.
void ApplySimianListStore(JobContext& ctx);
// ENCO: a source without a cart chunk takes its record from the database row of its cut number.
void ApplyEncoStore(JobContext& ctx);
// The scot chunk of the current file rebuilt from the record; false when it could not be.
bool BuildScotRecord(JobContext& ctx);
// RCS NextGen/Zetta: the XMLDAT sidecar beside the source.
void ApplyXmldatStore(JobContext& ctx);
// Rivendell: the rdxl chunk of the source.
void ApplyRdxlStore(JobContext& ctx);
// Myriad: the mediaItem sidecar of a source without cart chunk.
void ApplyMediaItemStore(JobContext& ctx);
// The CSV source: the default record, then the row of the CSV list that names the file.
void ApplyCsvRowStore(JobContext& ctx);
// AudioVault: the av10 chunk near the end of the file, then the record from it.
void ReadAv10Store(JobContext& ctx);
void ApplyAv10Store(JobContext& ctx);
// Arrakis/NextKast: the record from the packed file name.
void ApplyPackedNameStore(JobContext& ctx);

// ---- conversion steps --------------------------------------------------------------------------

// The text replacements of MACRO.txt on the current file's destination path, when the job loaded
// them. False (with the file's reason) when they would put it into the source folder.
bool ApplyTextReplacementsToDestination(JobContext& ctx);

// A WAV source: the text replacements and the ".mts" name, then the destination assembly.
void ConvertWav(JobContext& ctx);
// A "WAV w/ID3" source: its id3 chunk is read inside the conversion step, then the assembly.
void ConvertWavWithId3(JobContext& ctx);
// An MP3 source: its ID3 values, the decoding into a temporary WAV beside the destination, the
// record, then the assembly from that WAV (mp3_conversion.cpp).
void ConvertMp3(JobContext& ctx);
// A Maestro .daf source: its PCM audio copied after its header, or its MPEG audio decoded, then
// the assembly (mp3_conversion.cpp).
void ConvertDaf(JobContext& ctx);
// The MPEG audio of a .daf file: its frames start right after the header and run for the length
// the header gives (`dataSize`, 0 for none), as far as the file holds them. Nothing when the audio
// there is not MPEG (or there is none). The job and its decoding ahead both describe it so.
std::optional<Mp3Stream> DafMpegStream(const SourceFile& file, uint64_t dataSize);
// An MP3 source in a report: the tag's texts, without decoding.
void ReadMp3ForReport(JobContext& ctx);

// ---- destination steps -------------------------------------------------------------------------

// Cart targets take an empty artist and title from the LIST/INFO values, AudioVault11 copies the
// artist into ClientID, and an active level box sets LevelReference.
void FillFromListInfo(JobContext& ctx);
// A timing notation that ends with "/" gets the ending "C".
void CloseUserDefWithCold(JobContext& ctx);
// MediaTouch keeps only the intro and segue timers, the segue under the id "SEG "; a source whose
// dates live in its scot chunk gives them in the date form the MTdate setting names.
void KeepMediaTouchTimers(JobContext& ctx);
// WideOrbit/Scott: the scot chunk built from the record.
void BuildScotForDestination(JobContext& ctx);
// ENCO: the ending in OutCue and the destination's name as the cut number.
void ApplyEncoTarget(JobContext& ctx);
// Zetta and Rivendell: a PlayItLive/PlayoutONE source's record completed from its LIST/INFO values.
void CompleteFromListForXml(JobContext& ctx);

// The cart chunk of the record (marked as decoded from MP3 where it was).
std::string CartChunk(JobContext& ctx);
// The scot chunk with its fact chunk (none where the audio copy writes the source's fact chunk).
std::string ScotChunk(JobContext& ctx);
// The cart chunk followed by the rdxl chunk (Rivendell).
std::string CartAndRdxlChunks(JobContext& ctx);
// The XMLDAT sidecar (Zetta): beside the destination, named by its cut.
SidecarFile XmldatSidecar(JobContext& ctx);
// The mediaItem sidecar (Myriad): the destination's name with ".xml".
SidecarFile MediaItemSidecar(JobContext& ctx);
// LIST/INFO and DISP as PlayItLive reads them.
std::string ListInfoForPlayItLive(JobContext& ctx);
// LIST/INFO and DISP as AudioVault and BSI/Simian read them.
std::string ListInfoGeneral(JobContext& ctx);
// AudioVault: LIST/INFO, then the av10 chunk as the file's last chunk.
std::string ListInfoAndAv10(JobContext& ctx);
// Maestro: the ASC cart file, alone.
SidecarFile AscSidecar(JobContext& ctx);
// Arrakis/NextKast: a source's destination is named by its cut number, a target's destination by
// the packed name of its record.
bool PackedSourceDestination(JobContext& ctx, std::filesystem::path& destination);
bool PackedTargetDestination(JobContext& ctx, std::filesystem::path& destination);

}  // namespace airfoldex
