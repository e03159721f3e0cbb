#pragma once
// Long work that the host's interrupt ends: while it waits on children
// (common/process.hpp), the host's signal handlers run every 100 ms on the
// calling thread; when one raises (KeyboardInterrupt for Ctrl+C), the process
// is interrupted (common/interrupt.hpp), the children are killed, and the
// call raises that exception once the work has unwound.
#include <pybind11/pybind11.h>

#include <type_traits>
#include <utility>

#include "common/error.hpp"

namespace ox::bind {

// Polls the host's signals on this thread while it lives; finish() raises
// what a handler raised and clears the interruption.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // With the GIL held, after the work has ended.
  void finish();

 private:
  bool outer_;
};

// work() with the GIL released, ended by the host's interrupt.
template <class Work>
auto interruptible(Work&& work) {
  InterruptScope scope;
  using Result = decltype(work());
  try {
    if constexpr (std::is_void_v<Result>) {
      {
        pybind11::gil_scoped_release release;
        std::forward<Work>(work)();
      }
      scope.finish();
    } else {
      Result result = [&] {
        pybind11::gil_scoped_release release;
        return std::forward<Work>(work)();
      }();
      scope.finish();
      return result;
    }
  } catch (const ox::Error& e) {
    if (e.kind() == ox::ErrorKind::KeyboardInterrupt) scope.finish();
    throw;
  }
}

}  // namespace ox::bind
