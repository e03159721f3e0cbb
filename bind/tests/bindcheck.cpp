// A test extension: the binding helpers as a module sees them, with no core
// in between. Each error case has a raise_ function that lets the binding
// translate it and a report_ function that gives the program's report of it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <stdexcept>
#include <string>

#include "bind/gil.hpp"
#include "bind/interrupt.hpp"
#include "bind/module.hpp"
#include "bind/streams.hpp"
#include "bind/values.hpp"
#include "common/error.hpp"
#include "common/process.hpp"

namespace py = pybind11;

namespace {

ox::ErrorKind kind_named(const std::string& name) {
  using K = ox::ErrorKind;
  static const std::pair<const char*, K> kinds[] = {
      {"ValueError", K::ValueError},     {"TypeError", K::TypeError},
      {"KeyError", K::KeyError},         {"IndexError", K::IndexError},
      {"AttributeError", K::AttributeError}, {"ZeroDivisionError", K::ZeroDivisionError},
      {"OverflowError", K::OverflowError}, {"MemoryError", K::MemoryError},
      {"RuntimeError", K::RuntimeError}, {"EOFError", K::EOFError},
      {"JSONDecodeError", K::JSONDecodeError}, {"BadGzipFile", K::BadGzipFile},
      {"OSError", K::OSError},
  };
  for (const auto& [n, k] : kinds)
    if (name == n) return k;
  throw std::invalid_argument(name);
}

std::optional<std::string> optional_text(const py::object& v) {
  return v.is_none() ? std::nullopt : std::optional<std::string>(v.cast<std::string>());
}

using Build = ox::Error (*)(const py::args&);

// (kind name, message)
ox::Error plain(const py::args& a) { return {kind_named(a[0].cast<std::string>()), a[1].cast<std::string>()}; }

// (errno, filename=None, filename2=None)
ox::Error os(const py::args& a) {
  auto name = [&](std::size_t i) { return a.size() > i ? optional_text(a[i]) : std::nullopt; };
  int err_no = a[0].cast<int>();
  return ox::Error::os(err_no, ox::Error::os(err_no).message(), name(1), name(2));
}

// (command text, seconds)
ox::Error timeout(const py::args& a) { return ox::Error::timeout(a[0].cast<std::string>(), a[1].cast<double>()); }

// (input prefix as bytes, start of the bad range, reason)
ox::Error decode(const py::args& a) {
  return ox::Error::utf8_decode(a[0].cast<std::string>(), a[1].cast<std::size_t>(), a[2].cast<std::string>());
}

void define_case(py::module_& m, const char* raise_name, const char* report_name, Build build) {
  m.def(raise_name, [build](const py::args& a) { throw build(a); });
  m.def(report_name, [build](const py::args& a) { return build(a).report(); });
}

}  // namespace

OX_MODULE(bindcheck, m) {
  define_case(m, "raise_plain", "report_plain", plain);
  define_case(m, "raise_os", "report_os", os);
  define_case(m, "raise_timeout", "report_timeout", timeout);
  define_case(m, "raise_decode", "report_decode", decode);

  m.def("run_interruptible", [](std::vector<std::string> argv) {
    return ox::bind::interruptible([&] { return ox::run(argv).status; });
  });
  m.def("truth", [](py::object v) { return ox::bind::truth(v); });
  m.def("to_float", [](py::object v) { return ox::bind::to_float(v); });
  m.def("to_real", [](py::object v) { return ox::bind::to_real(v); });
  m.def("to_int", [](py::object v) { return ox::bind::to_int(v); });
  m.def("to_index", [](py::object v) { return ox::bind::to_index(v); });
  m.def("int_within_64", [](py::object v) { return py::cast(ox::bind::int_within_64(v)); });
  m.def("index_within_64", [](py::object v) { return py::cast(ox::bind::index_within_64(v)); });
  m.def("to_str", [](py::object v) { return py::bytes(ox::bind::to_str(v)); });
  m.def("to_path", [](py::object v) { return py::bytes(ox::bind::to_path(v)); });
  m.def("type_name", [](py::object v) { return ox::bind::type_name(v); });
  m.def("json_round_trip", [](py::object v) { return ox::bind::to_py(ox::bind::from_py(v)); });

  m.def("write_to", [](const std::string& stream, py::bytes text) { ox::bind::write_to(stream.c_str(), std::string(text)); });
  // Whether the GIL is held inside the work that unlocked() runs, and again
  // after it.
  m.def("gil_in_unlocked", [] {
    bool inside = ox::bind::unlocked([] { return PyGILState_Check() != 0; });
    return py::make_tuple(inside, PyGILState_Check() != 0);
  });
  // A stream write from unlocked work takes the GIL itself.
  m.def("write_unlocked", [](const std::string& stream, const std::string& text) {
    ox::bind::unlocked([&] { ox::bind::write_to(stream.c_str(), text); });
  });
}
