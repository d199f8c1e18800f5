#pragma once

// Work on the job's sources done ahead of it on worker threads: the job still takes its files one
// after the other, in the order of its listing, and makes every outcome itself; a worker only
// prepares what the job will need (an MP3's decoding, a WAV's bytes read from the disk), at most a
// few files beyond the one in hand. What the job never takes is discarded when it passes the file
// or ends.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace airfoldex {

template <typename Result>
class AheadOfJob {
 public:
  // What a worker makes of a source; nothing leaves the file to the job. `stop` turns true when
  // the job ends: long work stops early (its result is discarded anyway).
  using Make =
      std::function<std::optional<Result>(const std::filesystem::path&, const std::atomic<bool>& stop)>;
  // What becomes of a result the job never takes (a temporary removed); may be empty.
  using Discard = std::function<void(Result&)>;

  // Works on `sources` in their order on `workers` threads, at most `ahead` files beyond the last
  // one taken. A worker that has come that far rests until the job has taken `batch` more files:
  // work that takes little time per file is then done in runs, not one file per wake-up.
  AheadOfJob(std::vector<std::filesystem::path> sources, int workers, int ahead, Make make, Discard discard,
             int batch = 1)
      : make_(std::move(make)),
        discard_(std::move(discard)),
        ahead_(static_cast<std::size_t>(std::max(ahead, 1))),
        batch_(std::min(static_cast<std::size_t>(std::max(batch, 1)), ahead_)) {
    items_.reserve(sources.size());
    for (auto& s : sources) {
      index_.emplace(s.native(), items_.size());  // a name listed twice: the first
      items_.push_back(Item{std::move(s), State::Waiting, {}});
    }
    try {
      for (int i = 0; i < std::max(workers, 1); ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer threads than asked for: those that started do the work (none: the job does it all).
    }
  }

  // Stops the workers after the file each has in hand and discards every result not taken.
  ~AheadOfJob() {
    {
      // Under the lock: a worker between its look at `stop_` and its wait cannot miss the call.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    workToDo_.notify_all();
    for (auto& w : workers_) w.join();
    for (Item& item : items_) {
      if (item.state == State::Done) Drop(item);
    }
  }
  AheadOfJob(const AheadOfJob&) = delete;
  AheadOfJob& operator=(const AheadOfJob&) = delete;

  // The result for `source`, waiting for a worker that has it in hand or will start it next
  // (`whileWaiting` runs about every 50 ms meanwhile); nothing when the source is not one of the
  // list, was left to the job, or was taken before. The files listed before it are passed: their
  // results go.
  std::optional<Result> Take(const std::filesystem::path& source, const std::function<void()>& whileWaiting) {
    std::unique_lock lock(mutex_);
    const auto found = index_.find(source.native());
    if (found == index_.end() || found->second < taken_) return std::nullopt;
    const std::size_t index = found->second;
    for (std::size_t passed = taken_; passed < index; ++passed) {
      Item& item = items_[passed];
      if (item.state == State::Waiting) item.state = State::LeftToJob;
      if (item.state == State::Working) item.state = State::Passed;  // its worker discards what it makes
      if (item.state == State::Done) Drop(item);
    }
    taken_ = index + 1;
    // Resting workers go on once a run of files has room (or the job went past them).
    if (resting_ > 0 && next_ + batch_ <= taken_ + ahead_) workToDo_.notify_all();
    while (items_[index].state == State::Waiting || items_[index].state == State::Working) {
      if (workers_.empty()) return std::nullopt;  // no worker started: the job does it itself
      jobWaiting_ = true;
      resultReady_.wait_for(lock, std::chrono::milliseconds(50));
      jobWaiting_ = false;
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

 private:
  // Passed: the job went past the file while a worker had it in hand.
  enum class State { Waiting, Working, Done, LeftToJob, Passed, Taken };
  struct Item {
    std::filesystem::path source;
    State state = State::Waiting;
    std::optional<Result> result;
  };

  void Drop(Item& item) {
    if (item.result && discard_) discard_(*item.result);
    item.result.reset();
    item.state = State::Taken;
  }

  void Work() {
    while (true) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        // Never more than `ahead` files beyond the one in hand: what is made ahead takes room.
        if (next_ >= taken_ + ahead_) {
          ++resting_;
          workToDo_.wait(
              lock, [&] { return stop_ || next_ >= items_.size() || next_ + batch_ <= taken_ + ahead_; });
          --resting_;
        }
        if (stop_ || next_ >= items_.size()) return;
        index = next_++;
        if (items_[index].state != State::Waiting) continue;  // passed by the job already
        items_[index].state = State::Working;
      }
      std::optional<Result> result;
      try {
        result = make_(items_[index].source, stop_);
      } catch (const std::exception&) {
        // Out of memory, a file system error: the job does this file itself.
        result.reset();
      }
      bool wake = false;
      {
        std::lock_guard lock(mutex_);
        Item& item = items_[index];
        item.result = std::move(result);
        if (item.state == State::Passed) {
          Drop(item);
        } else {
          item.state = item.result ? State::Done : State::LeftToJob;
        }
        wake = jobWaiting_;
      }
      if (wake) resultReady_.notify_all();
    }
  }

  std::vector<Item> items_;
  std::unordered_map<std::filesystem::path::string_type, std::size_t> index_;
  Make make_;
  Discard discard_;
  std::size_t ahead_;
  std::size_t batch_;
  std::size_t next_ = 0;     // the next item a worker starts
  std::size_t taken_ = 0;    // items before this one have been taken or passed by the job
  int resting_ = 0;          // workers waiting for the job to take files
  bool jobWaiting_ = false;  // the job waits for a result
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable workToDo_;     // the workers wait here
  std::condition_variable resultReady_;  // the job waits here
  std::vector<std::thread> workers_;
};

}  // namespace airfoldex
