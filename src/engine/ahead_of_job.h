#pragma once

// Work on the job's sources done ahead of it on worker threads: the job still takes its files one
// after the other, in the order of its listing, and makes every outcome itself; a worker only
// prepares what the job will need (an MP3's decoding), at most a few files beyond the one in hand. What the
// job never takes is discarded when it passes the file or ends.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace airfoldex {

template <typename Result>
class AheadOfJob {
 public:
  // The source at a place of the job's listing; an empty path for a place that is no file to work
  // on. Called from the workers: it must only read what stays as it is while the job runs.
  using PathOf = std::function<std::filesystem::path(std::size_t)>;
  // What a worker makes of a source; nothing leaves the file to the job. `stop` turns true when
  // the job ends: long work stops early (its result is discarded anyway).
  using Make =
      std::function<std::optional<Result>(const std::filesystem::path&, const std::atomic<bool>& stop)>;
  // What becomes of a result the job never takes (a temporary removed); may be empty.
  using Discard = std::function<void(Result&)>;

  // Works on the `count` places of the listing in their order on `workers` threads, at most
  // `ahead` files beyond the last one taken. Nothing is kept per place but its state: a library of
  // 100,000 files costs 100 KB.
  AheadOfJob(std::size_t count, PathOf pathOf, int workers, int ahead, Make make, Discard discard)
      : states_(count, State::Waiting),
        pathOf_(std::move(pathOf)),
        make_(std::move(make)),
        discard_(std::move(discard)),
        ahead_(static_cast<std::size_t>(std::max(ahead, 1))) {
    // Room for every result that can be in flight: keeping one never moves the others.
    results_.reserve(ahead_ + static_cast<std::size_t>(std::max(workers, 1)));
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
    for (auto& [place, result] : results_) {
      if (discard_) discard_(result);
    }
  }
  AheadOfJob(const AheadOfJob&) = delete;
  AheadOfJob& operator=(const AheadOfJob&) = delete;

  // The result for the source at `place` of the listing, waiting for a worker that has it in hand
  // or will start it next (`whileWaiting` runs about every 50 ms meanwhile); nothing when
  // `source` is not the file at that place, was left to the job, or was taken before. The places
  // before it are passed: their results go.
  std::optional<Result> Take(std::size_t place, const std::filesystem::path& source,
                             const std::function<void()>& whileWaiting) {
    if (place >= states_.size() || pathOf_(place) != source) return std::nullopt;
    std::unique_lock lock(mutex_);
    if (place < taken_) return std::nullopt;
    for (std::size_t passed = taken_; passed < place; ++passed) {
      State& state = states_[passed];
      if (state == State::Waiting) state = State::LeftToJob;
      if (state == State::Working) state = State::Passed;  // its worker discards what it makes
      if (state == State::Done) Drop(passed);
    }
    taken_ = place + 1;
    // Resting workers go on once a run of files has room (or the job went past them).
    if (resting_ > 0) workToDo_.notify_all();
    while (states_[place] == State::Waiting || states_[place] == State::Working) {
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
    if (states_[place] != State::Done) return std::nullopt;
    states_[place] = State::Taken;
    const auto it = results_.find(place);
    std::optional<Result> result(std::move(it->second));
    results_.erase(it);
    return result;
  }

 private:
  // Passed: the job went past the file while a worker had it in hand.
  enum class State : unsigned char { Waiting, Working, Done, LeftToJob, Passed, Taken };

  void Drop(std::size_t place) {
    if (const auto it = results_.find(place); it != results_.end()) {
      if (discard_) discard_(it->second);
      results_.erase(it);
    }
    states_[place] = State::Taken;
  }

  void Work() {
    while (true) {
      std::size_t place = 0;
      {
        std::unique_lock lock(mutex_);
        // Never more than `ahead` files beyond the one in hand: what is made ahead takes room.
        if (next_ >= taken_ + ahead_) {
          ++resting_;
          workToDo_.wait(lock, [&] { return stop_ || next_ >= states_.size() || next_ < taken_ + ahead_; });
          --resting_;
        }
        if (stop_ || next_ >= states_.size()) return;
        place = next_++;
        if (states_[place] != State::Waiting) continue;  // passed by the job already
        states_[place] = State::Working;
      }
      std::optional<Result> result;
      try {
        const std::filesystem::path source = pathOf_(place);
        if (!source.empty()) result = make_(source, stop_);
      } catch (const std::exception&) {
        // Out of memory, a file system error: the job does this file itself.
        result.reset();
      }
      bool wake = false;
      {
        std::lock_guard lock(mutex_);
        State& state = states_[place];
        bool kept = false;
        if (result && state != State::Passed) {
          try {
            results_.emplace(place, std::move(*result));
            kept = true;
          } catch (const std::exception&) {
            // No room to keep it: the job does this file itself.
          }
        }
        if (result && !kept && discard_) discard_(*result);
        if (state == State::Passed) {
          state = State::Taken;
        } else {
          state = kept ? State::Done : State::LeftToJob;
        }
        wake = jobWaiting_;
      }
      if (wake) resultReady_.notify_all();
    }
  }

  std::vector<State> states_;
  std::unordered_map<std::size_t, Result> results_;  // made and not yet taken: a few at a time
  PathOf pathOf_;
  Make make_;
  Discard discard_;
  std::size_t ahead_;
  std::size_t next_ = 0;     // the next place a worker starts
  std::size_t taken_ = 0;    // places before this one have been taken or passed by the job
  int resting_ = 0;          // workers waiting for the job to take files
  bool jobWaiting_ = false;  // the job waits for a result
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable workToDo_;     // the workers wait here
  std::condition_variable resultReady_;  // the job waits here
  std::vector<std::thread> workers_;
};

}  // namespace airfoldex
