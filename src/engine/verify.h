#pragma once

// Reading a written destination back: the target system's own reader (where the target is also a
// source system) reads the file as that system would import it, and the fields the target carries
// are compared with the record that was meant to be written, and the audio with the source's.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job_context.h"

namespace airfoldex {

// Whether destinations of the job's target can be read back: the target is also a source system
// and writes an audio file.
bool CanVerify(FormatCode toCode);

// The fields a target's destinations carry, by the names the comparison reports ("title",
// "artist", "cut", "intro", "segue", "length", "ending", "start date", "end date").
std::vector<std::string_view> CarriedFields(FormatCode toCode);

// The fields of the current record that hold a value which the target does not carry: what the
// destination loses. Empty for a target that carries them all (or writes no file). Also named
// "category" and "user def".
std::vector<std::string_view> FieldsNotCarried(const JobContext& ctx);

// Reads `written` back with the target's own reader and compares the carried fields of the
// current record (as the destination assembly prepared it) and a hash of the audio with the
// source's audio. One entry per mismatch ("title: written \"A\", read back \"B\"", UTF-8); empty
// when the file is as meant. Never throws: a destination that cannot be read is one entry, "the
// destination cannot be read back: <why>". An MP3 source is decoded again for the comparison of
// the audio, since the decoding the destination was copied from is gone by then.
std::vector<std::string> VerifyDestination(JobContext& ctx, const std::filesystem::path& written);

}  // namespace airfoldex
