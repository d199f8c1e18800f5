#pragma once

// Destination assembly: the target system's chunks and sidecar around the source's audio.

#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/job_context.h"

namespace airfoldex {

// Whether a chunk holds values that some system of the catalogue reads (cart, scot, LIST/INFO,
// DISP, av10, rdxl, id3, the Storq/Air Force block).
bool IsCatalogueMetadataChunk(const ChunkInfo& chunk);

// The source chunks the destination keeps after the target's own (`written`: the target's
// rendered chunks), as the keep-chunks choice says.
std::vector<ChunkInfo> ChunksToKeep(const WavLayout& layout, std::string_view written, KeepChunks mode);

// True (with the file's reason) when `path` would land in the source folder or its FAILED folder,
// where a job writes nothing, whatever naming, renaming or text replacements made of the name.
bool DestinationInSourceFolder(JobContext& ctx, const std::filesystem::path& path);

// Writes the destination for the current file. -1 on success, 0 on failure. `destination` is
// in-out: some targets choose the file name themselves.
int16_t AssembleDestination(JobContext& ctx, const std::filesystem::path& source,
                            std::filesystem::path& destination);

}  // namespace airfoldex
