/*
 * Lowercases through a Python str; surrogateescape both ways carries undecodable bytes across, so
 * 0xFF becomes U+DCFF and then 0xFF again.
 */
#include "bind/text.hpp"

#include <pybind11/pybind11.h>

#include "bind/values.hpp"

namespace ox::bind {

namespace py = pybind11;

std::string host_lower(std::string_view text) {
  py::gil_scoped_acquire gil;
  py::object s = checked(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape"));
  py::object low = checked(PyUnicode_AsEncodedString(s.attr("lower")().ptr(), "utf-8", "surrogateescape"));
  return low.cast<std::string>();
}

}  // namespace ox::bind
