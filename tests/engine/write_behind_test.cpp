#include "engine/write_behind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace airfoldex {
namespace {

// A flush that holds until it is let go, and counts how often it ran.
struct HeldFlush {
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  int finished = 0;
  bool letGo = false;

  std::string operator()() {
    std::unique_lock lock(mutex);
    ++started;
    changed.notify_all();
    changed.wait(lock, [&] { return letGo; });
    ++finished;
    return {};
  }
  void WaitForStart(int n) {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return started >= n; }));
  }
  void LetGo() {
    std::lock_guard lock(mutex);
    letGo = true;
    changed.notify_all();
  }
};

// A flush starts once a step of bytes was written, never while one is under way (the bytes
// written meanwhile count toward the next), and End waits for the one under way.
TEST(WriteBehind, FlushesAfterEachStepOneAtATimeAndEndWaitsForIt) {
  HeldFlush flush;
  WriteBehind behind([&] { return flush(); }, 100);
  behind.Wrote(60);
  EXPECT_EQ(behind.Flushes(), 0);
  behind.Wrote(40);
  flush.WaitForStart(1);
  EXPECT_EQ(behind.Flushes(), 1);
  for (int i = 0; i < 5; ++i) behind.Wrote(100);  // under way: no second flush
  EXPECT_EQ(behind.Flushes(), 1);

  std::future<std::string> ended = std::async(std::launch::async, [&] { return behind.End(); });
  EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  flush.LetGo();
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(ended.get(), "");
  std::lock_guard lock(flush.mutex);
  EXPECT_EQ(flush.started, 1);  // the bytes written during the flush start none after End
  EXPECT_EQ(flush.finished, 1);
}

// A failed flush ends neither the thread nor the job: the next one still runs, and the first
// failure is kept for the job's summary (a later success or failure does not replace it).
TEST(WriteBehind, TheFirstFailureIsKeptAndTheFlushesGoOn) {
  std::atomic<int> runs{0};
  WriteBehind behind(
      [&]() -> std::string {
        switch (runs.fetch_add(1)) {
          case 0:
            return {};
          case 1:
            return "Input/output error";
          case 2:
            throw std::runtime_error("disk gone");
          default:
            return "No space left on device";
        }
      },
      10);
  for (int tries = 0; runs.load() < 5 && tries < 2000; ++tries) {
    behind.Wrote(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GE(runs.load(), 5);
  EXPECT_EQ(behind.FirstFailure(), "Input/output error");
}

}  // namespace
}  // namespace airfoldex
