#pragma once

// WAV sources opened a few files before the job comes to them, each with a request to the system
// to read it from the disk meanwhile. A library comes from a disk or a share, not from memory:
// while the job works on one file, the next ones are read, and the job rarely waits for a read.
// No thread: the job opens each source once, only earlier, and uses it when the name still leads
// to the file as it was opened.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "riff/source_file.h"

namespace airfoldex {

class SourcesAhead {
 public:
  // The source at a place of the job's listing; an empty path for a place that is no file.
  using PathOf = std::function<std::filesystem::path(std::size_t)>;

  // For the `count` places of the listing, `ahead` files beyond the one the job takes.
  SourcesAhead(std::size_t count, PathOf pathOf, std::size_t ahead);

  // The source at `place`, opened ahead, when `source` is the file at that place and its name still
  // leads to it as it was opened; else nothing (the job opens it itself). Opens the files after it
  // up to `ahead` places on; those before it are closed.
  std::unique_ptr<SourceFile> Take(std::size_t place, const std::filesystem::path& source);

 private:
  std::size_t count_;
  PathOf pathOf_;
  std::size_t ahead_;
  std::size_t next_ = 0;  // the next place to open
  std::deque<std::pair<std::size_t, std::unique_ptr<SourceFile>>> open_;
};

}  // namespace airfoldex
