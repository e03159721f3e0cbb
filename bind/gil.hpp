#pragma once
// Letting the interpreter lock go around work that touches no host object.
#include <pybind11/pybind11.h>

#include <utility>

namespace ox::bind {

// work() with the GIL released; its result (or exception) comes back once
// the GIL is held again.
template <class Work>
auto unlocked(Work&& work) {
  pybind11::gil_scoped_release release;
  return std::forward<Work>(work)();
}

}  // namespace ox::bind
