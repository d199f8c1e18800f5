#pragma once

// What a reader skipped or repaired, or what a step could not do: the readers of a file report
// into a sink that `inspect` prints and the job keeps, so nothing vanishes silently.

#include <cstdint>
#include <string>
#include <vector>

namespace airfoldex {

struct Diagnostic {
  std::string code;   // short stable key, e.g. "chunk-clamped"
  std::string chunk;  // chunk id concerned, may be empty
  uint64_t offset = 0;
  std::string text;  // human-readable sentence
};
using Diagnostics = std::vector<Diagnostic>;

}  // namespace airfoldex
