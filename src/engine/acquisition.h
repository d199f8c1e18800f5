#pragma once

// Source metadata acquisition: which readers run for a source file, in which order, and the
// presence flags they leave for the later steps of the same file. The source file is opened
// once for all of its readers.

#include "engine/job_context.h"
#include "riff/list_info.h"

namespace airfoldex {

// Steps 5 to 15 for the current file. Leaves the record and the presence flags; for a file that
// cannot be read it sets a failed FileResult, and the driver goes on with the log values.
void AcquireSource(JobContext& ctx);

// The readers that run inside the conversion step of a "WAV w/ID3" source: its id3 chunk.
void AcquireLate(JobContext& ctx);

// The default record for the current file (the ID3 form for sources with ID3 values).
bool BuildDefaultRecord(JobContext& ctx, bool id3Form);

// Drops the post timers of the record that lie before the audio or more than a second past its
// end, noting each.
void DropTimersOutsideTheAudio(JobContext& ctx);

// What the LIST/INFO record rules and builders need to know of the current file.
ListInfoRecordInputs CurrentListInfoInputs(const JobContext& ctx);

}  // namespace airfoldex
