/*
 * Counts the bytes the job writes and, once `step_` bytes have gathered, wakes a background thread
 * that runs `flush_` with the lock released, so the job never waits for the disk. Wrote, Run and
 * End share the counters and flags under `mutex_`, and only the first failure, returned or thrown,
 * is kept.
 */
#include "engine/write_behind.h"

#include <exception>
#include <utility>

namespace airfoldex {

WriteBehind::WriteBehind(std::function<std::string()> flush, uint64_t step)
    : flush_(std::move(flush)), step_(step), thread_([this] { Run(); }) {}

WriteBehind::~WriteBehind() { End(); }

std::string WriteBehind::End() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  due_.notify_one();
  if (thread_.joinable()) thread_.join();
  return FirstFailure();
}

void WriteBehind::Wrote(uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    pending_ += bytes;
    // With a flush already asked for or running, `pending_` keeps growing, so after that flush the
    // next Wrote call can start another at once.
    if (pending_ < step_ || flushDue_ || flushing_) return;
    pending_ = 0;
    flushDue_ = true;
    ++flushes_;
  }
  due_.notify_one();
}

int WriteBehind::Flushes() const {
  std::lock_guard lock(mutex_);
  return flushes_;
}

std::string WriteBehind::FirstFailure() const {
  std::lock_guard lock(mutex_);
  return firstFailure_;
}

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    due_.wait(lock, [&] { return flushDue_ || stop_; });
    // `stop_` is tested first, so at End a flush that was asked for but not yet started never
    // runs.
    if (stop_) return;
    flushDue_ = false;
    flushing_ = true;
    lock.unlock();
    std::string failure;
    try {
      failure = flush_();
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "unknown error";
    }
    lock.lock();
    flushing_ = false;
    // The job goes on; the first failure is reported with its summary.
    if (firstFailure_.empty()) firstFailure_ = std::move(failure);
  }
}

}  // namespace airfoldex
