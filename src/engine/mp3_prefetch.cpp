#include "engine/mp3_prefetch.h"

#include <chrono>
#include <system_error>

#include "model/platform.h"
#include "riff/source_file.h"
#include "riff/staged_file.h"

namespace airfoldex {

namespace fs = std::filesystem;

Mp3Prefetch::Mp3Prefetch(std::vector<fs::path> sources, fs::path folder, int workers, int ahead,
                         uint64_t sizeLimit, Describe describe)
    : folder_(std::move(folder)),
      sizeLimit_(sizeLimit),
      describe_(std::move(describe)),
      ahead_(static_cast<std::size_t>(std::max(ahead, 1))) {
  items_.reserve(sources.size());
  for (auto& s : sources) items_.push_back(Item{std::move(s), State::Waiting, {}});
  try {
    for (int i = 0; i < std::max(workers, 1); ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started do the work (none: the job decodes itself).
  }
}

Mp3Prefetch::~Mp3Prefetch() {
  {
    // Under the lock: a worker between its look at `stop_` and its wait cannot miss the call.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (auto& w : workers_) w.join();
  // What the job did not take (it stopped, or left files out) goes with the workers.
  for (const Item& item : items_) {
    if (item.state == State::Done && !item.result.wav.empty()) {
      std::error_code ec;
      fs::remove(item.result.wav, ec);
    }
  }
}

int Mp3Prefetch::DefaultWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 64u));
}

void Mp3Prefetch::Work() {
  while (true) {
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      // Never more than `ahead` files beyond the one in hand: the decoded audio takes room.
      changed_.wait(lock, [&] { return stop_ || next_ >= items_.size() || next_ < taken_ + ahead_; });
      if (stop_ || next_ >= items_.size()) return;
      index = next_++;
      if (items_[index].state != State::Waiting) continue;  // passed by the job already
      items_[index].state = State::Working;
    }
    const fs::path source = items_[index].source;
    PrefetchedMp3 result;
    bool leftToJob = true;
    try {
      const SourceFile file(source);
      if (file.open() && file.size() < sizeLimit_) {
        const std::optional<Mp3Stream> stream = describe_(file);
        if (stream && stream->ok) {
          // A name of ours that no other file has: the exclusive create refuses a taken one.
          for (int attempt = 0; attempt < 16; ++attempt) {
            fs::path name = source.stem();
            name += ".wav";
            result.wav = TemporaryPathFor(folder_ / name, attempt);
            std::error_code ec;
            if (!fs::exists(result.wav, ec)) break;
          }
          result.decoding = DecodeMp3ToWav(file, *stream, result.wav, {}, &stop_);
          // Only a decoding that worked is handed on: any failure (a full destination included)
          // is the job's to meet and report as it always does, decoding the file itself.
          leftToJob = !result.decoding.ok;
          if (leftToJob) result.wav.clear();  // the decoder removed what it had written
        }
      }
    } catch (const std::exception&) {
      // Out of memory, a file system error: the job decodes this file itself.
      std::error_code ec;
      if (!result.wav.empty()) fs::remove(result.wav, ec);
      result = PrefetchedMp3{};
      leftToJob = true;
    }
    {
      std::lock_guard lock(mutex_);
      Item& item = items_[index];
      if (index < taken_ && item.state == State::Passed) {
        // The job went past this file while it was decoded: its WAV goes at once.
        std::error_code ec;
        if (!result.wav.empty()) fs::remove(result.wav, ec);
        item.state = State::Taken;
      } else {
        item.result = std::move(result);
        item.state = leftToJob ? State::LeftToJob : State::Done;
      }
    }
    changed_.notify_all();
  }
}

std::optional<PrefetchedMp3> Mp3Prefetch::Take(const fs::path& source,
                                               const std::function<void()>& whileWaiting) {
  std::unique_lock lock(mutex_);
  std::size_t index = taken_;
  while (index < items_.size() && items_[index].source != source) ++index;
  if (index >= items_.size()) return std::nullopt;
  // The job has passed the files before this one (converted, or left out): their decodings go, and
  // the workers may go on.
  for (std::size_t passed = taken_; passed < index; ++passed) {
    Item& item = items_[passed];
    if (item.state == State::Waiting) item.state = State::LeftToJob;
    if (item.state == State::Working) item.state = State::Passed;  // its worker removes what it makes
    if (item.state == State::Done) {
      std::error_code ec;
      fs::remove(item.result.wav, ec);
      item.state = State::Taken;
    }
  }
  taken_ = index + 1;
  changed_.notify_all();
  while (items_[index].state == State::Waiting || items_[index].state == State::Working) {
    if (workers_.empty()) return std::nullopt;  // no worker started: the job decodes itself
    changed_.wait_for(lock, std::chrono::milliseconds(50));
    if (whileWaiting) {
      lock.unlock();
      whileWaiting();
      lock.lock();
    }
  }
  Item& item = items_[index];
  if (item.state != State::Done) return std::nullopt;
  item.state = State::Taken;
  return std::move(item.result);
}

}  // namespace airfoldex
