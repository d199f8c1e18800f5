#pragma once

// The RIFF chunk "id3 " (or "ID3 ", as other writers spell it) that wraps an ID3v2 tag inside a WAV
// file. Its text frames fill the LIST/INFO values of the file, each frame into the entry that
// means the same. Only read, never written.

#include <optional>
#include <string_view>
#include <vector>

#include "model/diagnostics.h"
#include "riff/list_info.h"
#include "riff/source_file.h"
#include "riff/wav.h"

namespace airfoldex {

// The LIST/INFO entry a frame fills ("TIT2" -> "TTTL", "TPE1" -> "IART" ...); nothing for a frame
// this system does not take. Ids of ID3v2.2 (three characters) are given as their ID3v2.3 names.
std::optional<std::string_view> Id3FrameEntry(std::string_view frameId);

// Walks the frames of an ID3v2.2, 2.3 or 2.4 tag (bytes from its "ID3" header on) and stores the
// text of every frame the table knows into `values` as Windows-1252, cleaned; other frames are
// skipped by their sizes. True when the walk reached the end of the tag or its padding; false
// when the tag is no ID3v2 tag or a frame does not fit it (the entries stored so far stay).
bool ParseId3Tag(std::string_view tag, ListInfoValues& values, Diagnostics* diag = nullptr);

// Blanks `values`, then reads the file's first "id3 " or "ID3 " chunk: the one the chunk walk
// found, else one found in the 8 KiB before the file's last byte (an id followed, 8 bytes on, by
// the tag's "ID3"). True when a chunk was found and its frames walked to the end.
bool ReadId3Chunk(const SourceFile& file, const std::vector<ChunkInfo>& walkedChunks, ListInfoValues& values,
                  Diagnostics* diag = nullptr);

}  // namespace airfoldex
