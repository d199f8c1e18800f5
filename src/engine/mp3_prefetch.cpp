#include "engine/mp3_prefetch.h"

#include <system_error>
#include <thread>

#include "model/platform.h"
#include "riff/source_file.h"
#include "riff/staged_file.h"

namespace airfoldex {

namespace fs = std::filesystem;

namespace {

std::optional<PrefetchedMp3> DecodeAhead(const fs::path& source, const fs::path& folder, uint64_t sizeLimit,
                                         const Mp3Prefetch::Describe& describe,
                                         const std::atomic<bool>& stop) {
  const SourceFile file(source);
  if (!file.open() || file.size() >= sizeLimit) return std::nullopt;
  const std::optional<Mp3Stream> stream = describe(file);
  if (!stream || !stream->ok) return std::nullopt;
  PrefetchedMp3 result;
  // A name of ours that no other file has: the exclusive create refuses a taken one.
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path name = source.stem();
    name += ".wav";
    result.wav = TemporaryPathFor(folder / name, attempt);
    std::error_code ec;
    if (!fs::exists(result.wav, ec)) break;
  }
  try {
    result.decoding = DecodeMp3ToWav(file, *stream, result.wav, {}, &stop);
  } catch (const std::exception&) {
    std::error_code ec;
    fs::remove(result.wav, ec);
    throw;
  }
  // Only a decoding that worked is handed on: any failure (a full destination included) is the
  // job's to meet and report as it always does, decoding the file itself. The decoder removed
  // what it had written.
  if (!result.decoding.ok) return std::nullopt;
  return result;
}

}  // namespace

Mp3Prefetch::Mp3Prefetch(std::size_t count, AheadOfJob<PrefetchedMp3>::PathOf pathOf, fs::path folder,
                         int workers, int ahead, uint64_t sizeLimit, Describe describe)
    : ahead_(
          count, std::move(pathOf), workers, ahead,
          [folder = std::move(folder), sizeLimit, describe = std::move(describe)](
              const fs::path& source, const std::atomic<bool>& stop) {
            return DecodeAhead(source, folder, sizeLimit, describe, stop);
          },
          [](PrefetchedMp3& decoded) {
            std::error_code ec;
            if (!decoded.wav.empty()) fs::remove(decoded.wav, ec);
          }) {}

int Mp3Prefetch::DefaultWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 64u));
}

}  // namespace airfoldex
