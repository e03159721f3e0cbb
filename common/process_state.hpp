#pragma once
// What a Child holds: the process, its end status and the output it
// captured, each pipe drained by a thread of its own.
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/process.hpp"

namespace ox {

class ChildOutput {
 public:
  ChildOutput() = default;
  ChildOutput(const ChildOutput&) = delete;
  ChildOutput& operator=(const ChildOutput&) = delete;
  ~ChildOutput() { join(); }

  // Runs `drain(append)` on a thread of its own for pipe `which` (0 out, 1 err).
  template <class Drain>
  void start(int which, Drain drain) {
    threads_[which] = std::thread([this, which, drain] {
      drain([this, which](const char* data, std::size_t n) {
        std::lock_guard lock(mutex_);
        captured_[which].append(data, n);
      });
    });
  }
  // Waits until both pipes are read to their end.
  void join() {
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  std::string text(int which) const {
    std::lock_guard lock(mutex_);
    return captured_[which];
  }

 private:
  std::thread threads_[2];
  mutable std::mutex mutex_;
  std::string captured_[2];
};

struct Child::State {
#ifdef _WIN32
  void* process = nullptr;  // the process HANDLE, closed once it has ended
#endif
  int pid = -1;
  int slot = -1;  // in the interrupt registry of live children
  std::optional<int> status;
  ChildOutput output;
};

// The platform's part. Waits at most `ms` milliseconds (0: only looks) for
// the child's end; once it has ended, leaves the registry, sets the status
// and finishes the output, and returns true.
bool await_end(Child::State& s, int ms);
// Kills the child, unless it has been reaped.
void kill_child(Child::State& s);

}  // namespace ox
