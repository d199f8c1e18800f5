#pragma once

// The RIFF WAVE container: identifying a source's fmt and data chunks in all the layouts that
// automation systems write, and writing destination WAV files around the copied audio.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/diagnostics.h"
#include "model/wave_format.h"
#include "riff/source_file.h"

namespace airfoldex {

// One chunk of a well-formed chunk list.
struct ChunkInfo {
  std::string id;        // 4 printable ASCII characters
  uint64_t offset = 0;   // offset of the 8-byte header
  uint32_t size = 0;     // size field as stored
  bool clamped = false;  // the chunk runs past the end of the file
  std::string listType;  // for a LIST chunk: its list type ("INFO", "adtl", ...)
};

// Where the parts of the current source file lie (result of IdentifyWav).
struct WavLayout {
  std::array<char, 12> RiffHeader{};  // as read from offset 0
  int32_t FmtChunkSize = 0;           // size field of the fmt chunk
  std::array<char, 4> FollowId{};     // header of the chunk after an 18-byte fmt chunk
  int32_t FollowSize = 0;
  int32_t PrefixOffset = 0;  // offset of an AIR1 block (AIR layouts), 20 for the LIST layout, else 0
  bool JunkFirst = false;
  bool FmtFound = false;
  uint64_t FmtOffset = 0;            // offset of the fmt chunk header
  std::string FmtBody;               // the fmt chunk body as stored (bounded), for formats copied whole
  std::string FactBody;              // the fact chunk body, when the file has one
  uint64_t DataOffset = 0;           // offset of the data chunk header
  uint32_t DataSize = 0;             // size field of the data chunk
  uint64_t AudioBytes = 0;           // audio bytes really present: DataSize clamped to the file
  bool ChunkListWellFormed = false;  // the chunk walk reached the end of the file
  std::vector<ChunkInfo> Chunks;     // the walked chunk list (empty when not a RIFF WAVE list)
};

// Walks the chunk list of a RIFF WAVE file once. Accepts only printable ids, caps the number of
// chunks, and clamps a chunk that runs past the end (noting it in diag). Returns the chunks in
// file order; `wellFormed` tells whether the walk ended exactly at (or within a pad byte of) the
// end of the file without clamping.
std::vector<ChunkInfo> WalkChunks(const SourceFile& file, bool* wellFormed, Diagnostics* diag = nullptr);

// Fills format and layout for a source WAV. True when both a usable fmt chunk and a data chunk
// were located. Never leaves the previous file's format in place: on false, format is zeroed.
bool IdentifyWav(const SourceFile& file, WaveFormat& format, WavLayout& layout, Diagnostics* diag = nullptr);

// The JUNK-first layout: fmt and data found by searching the first 8192 bytes.
bool ScanJunkLayout(const SourceFile& file, WaveFormat& format, WavLayout& layout);

// The target's contribution: rendered chunk bytes (headers and pad bytes included) written
// between fmt and data, and after the audio.
struct TargetChunks {
  std::string before;
  std::string after;
  // Chunks of the source copied as they are after everything else (the chunks kept on request).
  std::vector<ChunkInfo> keptFromSource;
};

// Whether a chunk belongs to the container itself (fmt, data, fact) or is padding (JUNK, PAD,
// FLLR): every destination has its own.
bool IsContainerChunk(const ChunkInfo& chunk);

// The chunks of a source that the destination does not get otherwise: neither the container's own
// (fmt, data, fact) nor padding, nor a chunk of the kind the target writes itself (`written`: the
// target's rendered chunks; a LIST chunk counts with its list type). Chunks that run past the end
// of the file are left out.
std::vector<ChunkInfo> OtherChunks(const WavLayout& layout, std::string_view written);

// Called after each block of audio with bytes done and bytes in all; the caller throttles.
using CopyProgress = std::function<void(uint64_t done, uint64_t total)>;

struct WriteResult {
  bool ok = false;
  std::string error;              // why it failed, for diagnostics
  bool destinationFault = false;  // the destination (its folder, the disk) failed, not the source
  uint64_t bytes = 0;             // the length of the file written
};

struct WriteOptions {
  // The source's modification and access times go onto the destination; otherwise it keeps the
  // time it was written.
  bool keepSourceTimes = true;
  // Whose times those are when not the source's own (an MP3 whose decoded WAV is the source).
  const SourceFile* timesOf = nullptr;
};

// Writes dest under a temporary name in its folder: RIFF header, fmt chunk (and the source's fact
// chunk for audio that is not plain PCM), the target's chunks, data chunk with the audio streamed
// from source, a pad byte after odd audio, the trailing chunks, the chunks kept from the source;
// the RIFF size is the file length - 8. Stamps the source's times on it (as the options say) and
// renames it into place. On failure the temporary file is removed and dest is untouched; a failure
// of the destination itself is marked, with what the system reported.
WriteResult WriteDestinationWav(const SourceFile& source, const std::filesystem::path& dest,
                                const WaveFormat& format, const WavLayout& layout, const TargetChunks& chunks,
                                const CopyProgress& progress = {}, const WriteOptions& options = {});
// The same, opening the source by its name.
WriteResult WriteDestinationWav(const std::filesystem::path& source, const std::filesystem::path& dest,
                                const WaveFormat& format, const WavLayout& layout, const TargetChunks& chunks,
                                const CopyProgress& progress = {}, const WriteOptions& options = {});

// Makes what a job writes into a folder durable: flushes the folder's file system, while the job
// runs and at its end. The folder is opened once, at the start of the job: a flush then reports
// a write the system failed while it wrote the files out on its own, between two flushes, and
// not only one that fails during the flush (Linux 5.8 and later; the file system keeps a failure
// until a flush reports it, so one from shortly before the job is reported too). Where the
// system has no such flush (Windows, where each file goes to the disk as it is written) it does
// nothing.
class WrittenFilesFlush {
 public:
  explicit WrittenFilesFlush(const std::filesystem::path& folder);
  ~WrittenFilesFlush();
  WrittenFilesFlush(const WrittenFilesFlush&) = delete;
  WrittenFilesFlush& operator=(const WrittenFilesFlush&) = delete;

  // Empty when done; else what the system said. A failure is reported by one flush only.
  std::string Flush();

 private:
  int fd_ = -1;  // -1 when the folder cannot be opened (no read permission): no flush then
};

// Removes our own temporary files (".afx-<16 hex digits>.tmp") that a killed run left in a folder,
// when they are older than `olderThan`. Returns how many went.
int RemoveStaleTemporaries(const std::filesystem::path& folder, std::filesystem::file_time_type olderThan);

// Duration in seconds rounded to two decimals; 0 for a missing or empty file.
double ProbeWavDuration(const SourceFile& file);

// The modification time of a file.
std::optional<std::chrono::system_clock::time_point> SourceFileTime(const std::filesystem::path& path);

// Sets the access and modification time of an existing file. True when set.
bool StampFileTimes(const std::filesystem::path& path, std::chrono::system_clock::time_point when);

}  // namespace airfoldex
