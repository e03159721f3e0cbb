#include "bind/text.hpp"

#include <pybind11/pybind11.h>

namespace ox::bind {

namespace py = pybind11;

std::string host_lower(std::string_view text) {
  py::gil_scoped_acquire gil;
  auto steal = [](PyObject* o) {
    if (!o) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(o);
  };
  py::object s = steal(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape"));
  py::object low = steal(PyUnicode_AsEncodedString(s.attr("lower")().ptr(), "utf-8", "surrogateescape"));
  return low.cast<std::string>();
}

}  // namespace ox::bind
