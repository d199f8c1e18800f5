#pragma once

// The DISP chunk: a display text that the system treats as a title. Read near the start or near
// the end of a source beside its LIST/INFO chunk, and written right after every LIST chunk built.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/diagnostics.h"
#include "riff/source_file.h"

namespace airfoldex {

struct DispRecord {
  std::string DispId;
  int32_t DispSize = 0;
  int32_t DispType = 0;
  std::string DispText;  // cleaned

  bool operator==(const DispRecord&) const = default;
};

// Reads a chunk from bytes that start at its id ("DISP", size, type, text) and hold as much of it
// as the file does. Only type 1 holds text. Fills `disp` with what the header says even when the
// chunk holds no text; true when a text chunk was read. `offset` is the chunk's place in its file,
// for the diagnostics.
bool ParseDispChunk(std::string_view bytes, uint64_t offset, DispRecord& disp, Diagnostics* diag = nullptr);

// The first DISP chunk within the first 8192 bytes. Blanks `disp` first; true when one was read.
bool ReadDispAtStart(const SourceFile& file, DispRecord& disp, Diagnostics* diag = nullptr);

// The first DISP chunk within the last 8 KiB of the file, else within the 8 KiB before those.
// Blanks `disp` first; true when one was read.
bool ReadDispAtEnd(const SourceFile& file, DispRecord& disp, Diagnostics* diag = nullptr);

// "DISP", size, type 1 (text), the cleaned title, a NUL, and a second NUL when the size would
// otherwise be odd. The size counts both NULs.
std::string BuildDispChunk(std::string_view title);

}  // namespace airfoldex
