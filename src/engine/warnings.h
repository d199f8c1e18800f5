#pragma once

// The warnings of a file: what its destination does not carry that the source had, and what was
// repaired on the way (characters the 8-bit code page lacks, timers outside the audio, a size that
// was wrong, a value cut to its field). A passed file with warnings is "ok with warnings".

#include <string>
#include <vector>

#include "engine/job_context.h"

namespace airfoldex {

// Whether a diagnostic tells of something lost or repaired (rather than of how a file was read).
bool IsLoss(const Diagnostic& diagnostic);

// Notes, for the current file, what the destination will not carry: text the target's code page
// lacks or its fields cannot hold, fields the target does not carry, source chunks not carried.
// Called by the destination assembly once the record is prepared and the chunks are chosen.
void NoteLosses(JobContext& ctx, const std::vector<std::string>& keptChunkKinds,
                const std::string& targetChunks);

// The current file's warnings, one sentence each, in the order they arose, without repeats.
std::vector<std::string> FileWarnings(const Session& session);

}  // namespace airfoldex
