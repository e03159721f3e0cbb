#include "denoise/pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "common/interrupt.hpp"

namespace {

using namespace std::chrono_literals;

TEST(WorkerCount, HalfTheProcessorsAtMostFour) {
  struct Case {
    std::size_t tasks;
    unsigned processors;
    std::size_t workers;
  } cases[] = {{4, 8, 4}, {9, 64, 4}, {4, 2, 1}, {4, 3, 1}, {1, 16, 1}, {0, 16, 1},
               {3, 16, 3}, {4, 0, 2}, {4, 1, 1}, {4, 6, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(denoise::worker_count(c.tasks, c.processors), c.workers) << c.tasks << " " << c.processors;
}

TEST(RunInOrder, ResultsComeInTaskOrder) {
  std::function<int(std::size_t)> task = [](std::size_t i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * (6 - static_cast<int>(i))));
    return static_cast<int>(i) * 10;
  };
  EXPECT_EQ(denoise::run_in_order(6, 3, task), (std::vector<int>{0, 10, 20, 30, 40, 50}));
  EXPECT_TRUE(denoise::run_in_order(0, 1, task).empty());
}

TEST(RunInOrder, EarliestFailureInTaskOrderIsReported) {
  // Task 2 fails at once, task 1 only later: the call reports task 1.
  std::atomic<bool> one_done{false};
  std::function<int(std::size_t)> task = [&](std::size_t i) -> int {
    if (i == 1) {
      std::this_thread::sleep_for(80ms);
      one_done = true;
      throw std::runtime_error("one");
    }
    if (i == 2) throw std::runtime_error("two");
    std::this_thread::sleep_for(5ms);
    return 0;
  };
  try {
    denoise::run_in_order(6, 2, task);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "one");
  }
  EXPECT_TRUE(one_done);
}

TEST(RunInOrder, RunningTasksFinishBeforeTheErrorLeaves) {
  std::atomic<bool> slow_started{false}, slow_done{false};
  std::atomic<int> started_late{0};
  std::function<int(std::size_t)> task = [&](std::size_t i) -> int {
    if (i == 0) {
      // Fails only once the slow task runs beside it.
      while (!slow_started) std::this_thread::yield();
      throw std::runtime_error("first");
    }
    if (i == 1) {
      slow_started = true;
      std::this_thread::sleep_for(100ms);
      slow_done = true;
      return 1;
    }
    ++started_late;
    std::this_thread::sleep_for(20ms);
    return 2;
  };
  EXPECT_THROW(denoise::run_in_order(2 + 20, 2, task), std::runtime_error);
  EXPECT_TRUE(slow_done);
  // The free worker may have taken a task or two before the failure was
  // seen; the rest of the queue was dropped.
  EXPECT_LT(started_late.load(), 20);
}

TEST(RunInOrder, InterruptLetsNoFurtherTaskStart) {
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::function<int(std::size_t)> task = [&](std::size_t) {
    ++started;
    // The process is interrupted while the first two run, as a signal handler would.
    ox::interrupt();
    std::this_thread::sleep_for(60ms);
    ++finished;
    return 0;
  };
  EXPECT_THROW(denoise::run_in_order(10, 2, task), ox::Error);
  ox::clear_interrupt();
  EXPECT_LE(started.load(), 2);
  EXPECT_EQ(finished.load(), started.load());
}

}  // namespace
