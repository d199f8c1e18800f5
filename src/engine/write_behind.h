#pragma once

// What the job wrote goes to the disk while the job goes on. Left alone, the system keeps a
// job's files in memory until the flush at the end of the job, which then waits for all of them
// (for a folder of small WAVs, as long again as the conversion itself). Here a thread of the
// job's own asks for that flush after every `step` bytes written, while the job converts the next
// files; the flush at the end finds little left to write. The files are on the disk sooner; the
// first flush that failed is kept for the job's summary.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace airfoldex {

class WriteBehind {
 public:
  // `flush` writes out the destination's file system and returns when it is done: empty, or why
  // it failed.
  WriteBehind(std::function<std::string()> flush, uint64_t step);
  // Waits for a flush under way and starts no other (what End does, if it was not called).
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // The job wrote `bytes` more. Never waits: while a flush is under way the bytes count toward
  // the next.
  void Wrote(uint64_t bytes);
  // How many flushes were asked for (for the tests).
  int Flushes() const;
  // Why the first flush that failed failed; empty while none did.
  std::string FirstFailure() const;
  // Waits for a flush under way, starts no other, and returns the first failure.
  std::string End();

 private:
  void Run();

  std::function<std::string()> flush_;
  const uint64_t step_;
  mutable std::mutex mutex_;
  std::condition_variable due_;
  uint64_t pending_ = 0;  // written since the last flush was asked for
  bool flushDue_ = false;
  bool flushing_ = false;
  bool stop_ = false;
  int flushes_ = 0;
  std::string firstFailure_;
  std::thread thread_;  // last: started when everything it reads is set up
};

}  // namespace airfoldex
