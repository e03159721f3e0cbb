#pragma once
// The worker pool of a cleaning call: tasks run on a few threads, results
// come back in task order, and the first failing task in that order ends the
// call once the running tasks have finished; tasks not yet started never
// start. An interrupt of the process (common/interrupt.hpp) lets no further
// task start and ends the call once the running tasks have stopped. No
// thread outlives the call.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/error.hpp"
#include "common/interrupt.hpp"

namespace denoise {

// max(1, min(tasks, 4, processors // 2)), with 4 processors when the system
// reports none (0).
inline std::size_t worker_count(std::size_t tasks, unsigned processors) {
  std::size_t half = (processors ? processors : 4) / 2;
  std::size_t n = tasks < 4 ? tasks : 4;
  n = n < half ? n : half;
  return n > 1 ? n : 1;
}

// The calling thread polls the interrupt (common/interrupt.hpp) while it
// waits, so that a host's interrupt reaches the workers' children too.
template <class T>
std::vector<T> run_in_order(std::size_t count, std::size_t workers,
                            const std::function<T(std::size_t)>& task) {
  struct Slot {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
  };
  std::vector<Slot> slots(count);
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t next = 0;
  bool stop = false;

  auto work = [&] {
    for (;;) {
      std::size_t i;
      {
        std::lock_guard lock(mutex);
        if (stop || next == count || ox::interrupted()) return;
        i = next++;
      }
      Slot slot;
      try {
        slot.value.emplace(task(i));
      } catch (...) {
        slot.error = std::current_exception();
      }
      slot.done = true;
      {
        std::lock_guard lock(mutex);
        slots[i] = std::move(slot);
      }
      finished.notify_all();
    }
  };

  // Declared after what the workers use, so that they are stopped and joined
  // first on every way out.
  struct Crew {
    std::mutex& mutex;
    bool& stop;
    std::vector<std::thread> threads;
    ~Crew() {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      for (auto& t : threads) t.join();
    }
  } crew{mutex, stop, {}};
  for (std::size_t w = 0; w < workers; ++w) crew.threads.emplace_back(work);

  std::vector<T> results;
  results.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::unique_lock lock(mutex);
    while (!slots[i].done) {
      // The poll may take the host's lock: never while holding the pool's.
      lock.unlock();
      ox::poll_interrupt();
      lock.lock();
      if (ox::interrupted() && i >= next) throw ox::Error::interrupted();
      // A signal handler cannot wake the wait: the flag is looked at now and then.
      finished.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (slots[i].error) std::rethrow_exception(slots[i].error);
    results.push_back(std::move(*slots[i].value));
  }
  return results;
}

}  // namespace denoise
