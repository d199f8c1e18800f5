#pragma once

// The warnings of a file: what its destination does not carry that the source had, and what was
// repaired on the way (characters the 8-bit code page lacks, timers outside the audio, a size that
// was wrong, a value cut to its field). A passed file with warnings is "ok with warnings".

#include <string>
#include <string_view>
#include <vector>

#include "engine/job_context.h"

namespace airfoldex {

// Whether a diagnostic tells of something lost or repaired (rather than of how a file was read).
bool IsLoss(const Diagnostic& diagnostic);

// A chunk's kind as reports name it: its id, and for a LIST its list type ("LIST/INFO").
std::string ChunkKind(const ChunkInfo& chunk);
// The kinds of the chunks in rendered bytes (headers and pad bytes included).
std::vector<std::string> ChunkKinds(std::string_view rendered);

// Notes the fields of the record that hold a value the target does not carry. Called before the
// target's own adjustments change the record.
void NoteFieldsNotCarried(JobContext& ctx);

// Notes, for the current file, what the destination will not carry: text the 8-bit code page
// lacks or its fields cannot hold, and source chunks that reach the destination neither as the
// target's own nor kept (`destinationChunks`: the kinds the destination gets). Called by the
// destination assembly once the record is prepared and the chunks are chosen.
void NoteLosses(JobContext& ctx, const std::vector<std::string>& destinationChunks);

// The current file's warnings, one sentence each, in the order they arose, without repeats.
std::vector<std::string> FileWarnings(const Session& session);

}  // namespace airfoldex
