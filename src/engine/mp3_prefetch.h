#pragma once

// MPEG sources (MP3 files, Maestro .daf files with MPEG audio) decoded ahead of the job on worker threads.
// The job still converts its files one after the other, in the order of its listing, and makes every outcome,
// log line and FAILED copy itself; only the decoding into a temporary WAV (the CPU-bound part) runs ahead,
// each file on a worker of its own, at most a few files ahead of the one in hand. The decoded WAVs are ours:
// temporaries with the name a later run's clean-up knows, removed by whoever holds them last.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/ahead_of_job.h"
#include "mp3/mp3_decoder.h"

namespace airfoldex {

// A source decoded ahead: the temporary WAV (the taker's to remove) and how the decoding went.
struct PrefetchedMp3 {
  std::filesystem::path wav;
  Mp3Decoding decoding;
};

class Mp3Prefetch {
 public:
  // Where the MPEG audio of a source lies (all of an MP3, what follows a .daf file's header), as
  // the job finds it; nothing, or a stream that is not ok, leaves the file to the job.
  using Describe = std::function<std::optional<Mp3Stream>(const SourceFile&)>;

  // Decodes the `count` sources of the listing (`pathOf`) in their order on `workers` threads into
  // temporaries in `folder`, at most `ahead` files beyond the last one taken. A source that cannot
  // be opened, or that is `sizeLimit` bytes or more, is left to the job, which reports it as it
  // always does.
  Mp3Prefetch(std::size_t count, AheadOfJob<PrefetchedMp3>::PathOf pathOf, std::filesystem::path folder,
              int workers, int ahead, uint64_t sizeLimit, Describe describe);

  // The decoding of `source`, the listing's file at `place`, waiting for it (`whileWaiting` runs
  // about every 50 ms meanwhile); nothing when it was left to the job or taken before.
  std::optional<PrefetchedMp3> Take(std::size_t place, const std::filesystem::path& source,
                                    const std::function<void()>& whileWaiting) {
    return ahead_.Take(place, source, whileWaiting);
  }

  // The number of worker threads a job uses when it is told 0: one per core.
  static int DefaultWorkers();

 private:
  // Stops the workers after the decoding each has in hand and removes every temporary not taken
  // (when this goes).
  AheadOfJob<PrefetchedMp3> ahead_;
};

}  // namespace airfoldex
