#include "engine/write_behind.h"

#include <utility>

namespace airfoldex {

WriteBehind::WriteBehind(std::function<void()> flush, uint64_t step)
    : flush_(std::move(flush)), step_(step), thread_([this] { Run(); }) {}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  due_.notify_one();
  thread_.join();
}

void WriteBehind::Wrote(uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    pending_ += bytes;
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

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    due_.wait(lock, [&] { return flushDue_ || stop_; });
    if (stop_) return;
    flushDue_ = false;
    flushing_ = true;
    lock.unlock();
    try {
      flush_();
    } catch (...) {
      // A flush that fails here is the end-of-job flush's to meet again; the job goes on.
    }
    lock.lock();
    flushing_ = false;
  }
}

}  // namespace airfoldex
