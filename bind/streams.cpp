/*
 * Looks the stream up in sys on each call, so a replacement made between two calls is picked up.
 */
#include "bind/streams.hpp"

#include <pybind11/pybind11.h>

namespace ox::bind {

void write_to(const char* stream, std::string_view text) {
  if (text.empty()) return;
  pybind11::gil_scoped_acquire gil;
  pybind11::object out = pybind11::module_::import("sys").attr(stream);
  out.attr("write")(pybind11::str(text.data(), text.size()));
  out.attr("flush")();
}

}  // namespace ox::bind
