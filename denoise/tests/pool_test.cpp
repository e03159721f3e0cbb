#include "denoise/pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "common/interrupt.hpp"

namespace {

// A one-time signal between tasks. Not std::latch: with GCC 12's libstdc++
// for mingw-w64 its count_down may leave a waiter asleep.
class Signal {
 public:
  void give() { promise_.set_value(); }
  void wait() const { given_.wait(); }

 private:
  std::promise<void> promise_;
  std::shared_future<void> given_ = promise_.get_future().share();
};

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
  // Within each three tasks that run together, each waits for the next one
  // to finish: they finish in the order 2, 1, 0, 5, 4, 3.
  Signal done[6];
  std::vector<std::size_t> finished;
  std::mutex mutex;
  std::function<int(std::size_t)> task = [&](std::size_t i) {
    if (i % 3 != 2) done[i + 1].wait();
    {
      std::lock_guard lock(mutex);
      finished.push_back(i);
    }
    done[i].give();
    return static_cast<int>(i) * 10;
  };
  EXPECT_EQ(denoise::run_in_order(6, 3, task), (std::vector<int>{0, 10, 20, 30, 40, 50}));
  EXPECT_EQ(finished, (std::vector<std::size_t>{2, 1, 0, 5, 4, 3}));
  EXPECT_TRUE(denoise::run_in_order(0, 1, task).empty());
}

TEST(RunInOrder, EarliestFailureInTaskOrderIsReported) {
  // Task 2 fails first; task 1 fails only once the worker that ran task 2
  // has gone on to task 3. The call reports task 1.
  Signal three_started;
  std::function<int(std::size_t)> task = [&](std::size_t i) -> int {
    if (i == 1) {
      three_started.wait();
      throw std::runtime_error("one");
    }
    if (i == 2) throw std::runtime_error("two");
    if (i == 3) three_started.give();
    return 0;
  };
  try {
    denoise::run_in_order(4, 2, task);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "one");
  }
}

TEST(RunInOrder, RunningTasksFinishBeforeTheErrorLeaves) {
  // Task 0 fails while task 1 runs; the tasks after them hold until task 1
  // is done. How many of those start before the failure is collected is the
  // free worker's race; each that starts finishes before the error leaves.
  Signal slow_started, first_failed, slow_done;
  std::atomic<bool> slow_finished{false};
  std::atomic<int> started_late{0}, finished_late{0};
  std::function<int(std::size_t)> task = [&](std::size_t i) -> int {
    if (i == 0) {
      slow_started.wait();
      first_failed.give();
      throw std::runtime_error("first");
    }
    if (i == 1) {
      slow_started.give();
      first_failed.wait();
      slow_finished = true;
      slow_done.give();
      return 1;
    }
    ++started_late;
    slow_done.wait();
    ++finished_late;
    return 2;
  };
  EXPECT_THROW(denoise::run_in_order(2 + 20, 2, task), std::runtime_error);
  EXPECT_TRUE(slow_finished);
  EXPECT_EQ(finished_late.load(), started_late.load());
}

TEST(RunInOrder, InterruptLetsNoFurtherTaskStart) {
  // The process is interrupted by the first task to run, as a signal handler
  // would; the other worker may have taken a task by then.
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::function<int(std::size_t)> task = [&](std::size_t) {
    ++started;
    ox::interrupt();
    ++finished;
    return 0;
  };
  EXPECT_THROW(denoise::run_in_order(10, 2, task), ox::Error);
  ox::clear_interrupt();
  EXPECT_LE(started.load(), 2);
  EXPECT_EQ(finished.load(), started.load());
}

}  // namespace
