#include "engine/ahead_of_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace airfoldex {
namespace {

namespace fs = std::filesystem;

// The listing: place n is the file "n", except 17, which is no file.
fs::path PathOf(std::size_t place) { return place == 17 ? fs::path() : fs::path(std::to_string(place)); }

// Every result is either taken by the job or discarded, once; the workers never run further ahead
// of the job than allowed; files the job passes, and those after where it stopped, are discarded.
TEST(AheadOfJob, EveryResultIsTakenOrDiscardedAndTheWorkersStayInReach) {
  struct Case {
    int workers, ahead;
  };
  for (const Case c : {Case{1, 1}, Case{1, 8}, Case{3, 4}}) {
    SCOPED_TRACE(std::to_string(c.workers) + " workers, " + std::to_string(c.ahead) + " ahead");
    std::mutex mutex;
    std::multiset<int> made, discarded;
    std::atomic<int> lastTaken{-1};
    std::atomic<int> furthest{0};  // how far beyond the last file taken a worker started
    std::vector<int> taken;
    {
      AheadOfJob<int> ahead(
          40, PathOf, c.workers, c.ahead,
          [&](const fs::path& source, const std::atomic<bool>&) -> std::optional<int> {
            const int n = std::stoi(source.string());
            int reach = n - lastTaken.load();
            for (int seen = furthest.load(); reach > seen && !furthest.compare_exchange_weak(seen, reach);) {
            }
            if (n % 7 == 3) return std::nullopt;  // left to the job
            std::lock_guard lock(mutex);
            made.insert(n);
            return n;
          },
          [&](int& n) {
            std::lock_guard lock(mutex);
            discarded.insert(n);
          });
      // The job takes 0 to 19 but passes 10 to 14 (left out) and 17 (no file), asks twice for 15 and
      // for a file that is not at the place it names, and stops after 19.
      for (int i = 0; i < 20; ++i) {
        if ((i >= 10 && i < 15) || i == 17) continue;
        lastTaken = i;  // before the take, which lets the workers go on
        const auto result = ahead.Take(static_cast<std::size_t>(i), std::to_string(i), {});
        if (result) {
          EXPECT_EQ(*result, i);
          taken.push_back(*result);
        } else {
          EXPECT_EQ(i % 7, 3) << i;
        }
      }
      EXPECT_FALSE(ahead.Take(15, "15", {}));
      EXPECT_FALSE(ahead.Take(21, "22", {}));
    }
    std::multiset<int> accounted(taken.begin(), taken.end());
    accounted.insert(discarded.begin(), discarded.end());
    EXPECT_EQ(accounted, made);
    for (int i = 0; i < 20; ++i) {
      if (i % 7 != 3 && (i < 10 || i >= 15) && i != 17) {
        EXPECT_EQ(made.count(i), 1u) << i;
      }
    }
    EXPECT_EQ(made.count(17), 0u);
    EXPECT_LE(furthest.load(), c.ahead);
    EXPECT_LE(made.size(),
              20u + static_cast<std::size_t>(c.ahead));  // nothing far past where the job stopped
  }
}

}  // namespace
}  // namespace airfoldex
