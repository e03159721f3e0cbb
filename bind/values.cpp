/*
 * Converts between Python objects and C++ values by calling the C API, so that Python's own rules
 * decide what is accepted. A failed call leaves an error pending, which is thrown as
 * error_already_set; checked() does this for calls that return a new reference. Integers are first
 * made a Python int and then narrowed, either throwing or giving nullopt when too large. to_py and
 * from_py walk JSON trees by recursion. The caller must hold the GIL.
 */
#include "bind/values.hpp"

#include <cmath>

namespace ox::bind {

bool truth(py::handle v) {
  int r = PyObject_IsTrue(v.ptr());
  if (r < 0) throw py::error_already_set();
  return r != 0;
}

double to_float(py::handle v) {
  PyObject* f = PyNumber_Float(v.ptr());
  if (!f) throw py::error_already_set();
  // `f` is already a float here, so reading it cannot fail and needs no error check.
  double d = PyFloat_AsDouble(f);
  Py_DECREF(f);
  return d;
}

double to_real(py::handle v) {
  double d = PyFloat_AsDouble(v.ptr());
  // -1.0 is both a valid value and the error mark; only the pending error tells them apart.
  if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return d;
}

py::object checked(PyObject* made) {
  if (!made) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(made);
}

namespace {

std::int64_t as_int64(const py::object& integer) {
  long long r = PyLong_AsLongLong(integer.ptr());
  if (r == -1 && PyErr_Occurred()) throw py::error_already_set();
  return r;
}

// Unlike as_int64, this reports overflow through a flag without raising, so nullopt leaves no
// error pending: 2**63 - 1 is returned, 2**63 gives nullopt.
std::optional<std::int64_t> within_64(const py::object& integer) {
  int overflow = 0;
  long long r = PyLong_AsLongLongAndOverflow(integer.ptr(), &overflow);
  if (overflow) return std::nullopt;
  if (r == -1 && PyErr_Occurred()) throw py::error_already_set();
  return r;
}

}  // namespace

std::int64_t to_int(py::handle v) { return as_int64(checked(PyNumber_Long(v.ptr()))); }
std::int64_t to_index(py::handle v) { return as_int64(checked(PyNumber_Index(v.ptr()))); }
std::optional<std::int64_t> int_within_64(py::handle v) { return within_64(checked(PyNumber_Long(v.ptr()))); }
std::optional<std::int64_t> index_within_64(py::handle v) { return within_64(checked(PyNumber_Index(v.ptr()))); }

namespace {

// The UTF-8 of a str; the host's UnicodeEncodeError for a lone surrogate.
std::string utf8_of(const py::object& text) {
  Py_ssize_t size = 0;
  // The buffer belongs to the str object, so it is copied into the result while `text` still holds
  // that object.
  const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (!utf8) throw py::error_already_set();
  return {utf8, static_cast<std::size_t>(size)};
}

}  // namespace

std::string to_str(py::handle v) { return utf8_of(checked(PyObject_Str(v.ptr()))); }

std::string to_path(py::handle v) {
  py::object path = checked(PyOS_FSPath(v.ptr()));
  if (PyBytes_Check(path.ptr())) return path.cast<std::string>();
  return utf8_of(path);
}

std::string type_name(py::handle v) { return Py_TYPE(v.ptr())->tp_name; }

py::object to_py(const ox::Json& value) {
  return std::visit(
      [](const auto& x) -> py::object {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          return py::none();
        } else if constexpr (std::is_same_v<T, bool>) {
          return py::bool_(x);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return py::int_(x);
        } else if constexpr (std::is_same_v<T, ox::BigInt>) {
          return checked(PyLong_FromString(x.digits.c_str(), nullptr, 10));
        } else if constexpr (std::is_same_v<T, double>) {
          return py::float_(x);
        } else if constexpr (std::is_same_v<T, ox::KeptFloat>) {
          return py::float_(x.value);
        } else if constexpr (std::is_same_v<T, std::string>) {
          // surrogatepass accepts a lone surrogate stored as three bytes: ED A0 80 becomes U+D800.
          // from_py encodes with the same handler, so such text survives the round trip.
          return checked(PyUnicode_DecodeUTF8(x.data(), static_cast<Py_ssize_t>(x.size()), "surrogatepass"));
        } else if constexpr (std::is_same_v<T, ox::JsonArray>) {
          py::list out;
          for (const auto& item : x) out.append(to_py(item));
          return out;
        } else {
          py::dict out;
          // A repeated key keeps its first position in the dict but takes the last value.
          for (const auto& [k, v] : x) out[py::str(k)] = to_py(v);
          return out;
        }
      },
      value.value());
}

ox::Json from_py(py::handle v) {
  if (v.is_none()) return ox::Json(nullptr);
  // This has to come before the int test: bool is a subclass of int, so True would otherwise turn
  // into the number 1.
  if (PyBool_Check(v.ptr())) return ox::Json(v.ptr() == Py_True);
  if (PyLong_Check(v.ptr())) {
    int overflow = 0;
    long long i = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    if (!overflow) {
      if (i == -1 && PyErr_Occurred()) throw py::error_already_set();
      return ox::Json(static_cast<std::int64_t>(i));
    }
    // Integers beyond 64 bits travel as decimal text: 2**64 is kept as "18446744073709551616",
    // which to_py parses in base 10.
    return ox::Json(ox::BigInt{py::str(v).cast<std::string>()});
  }
  if (PyFloat_Check(v.ptr())) return ox::Json(PyFloat_AS_DOUBLE(v.ptr()));
  if (PyUnicode_Check(v.ptr())) {
    PyObject* b = PyUnicode_AsEncodedString(v.ptr(), "utf-8", "surrogatepass");
    if (!b) throw py::error_already_set();
    py::bytes bytes = py::reinterpret_steal<py::bytes>(b);
    return ox::Json(std::string(bytes));
  }
  if (PyDict_Check(v.ptr())) {
    ox::JsonObject members;
    for (auto item : py::reinterpret_borrow<py::dict>(v)) {
      if (!PyUnicode_Check(item.first.ptr()))
        throw py::type_error("keys must be str, int, float, bool or None, not " +
                             type_name(item.first));
      members.emplace_back(item.first.cast<std::string>(), from_py(item.second));
    }
    return ox::Json(std::move(members));
  }
  // Tuples and lists both become arrays, so a tuple comes back from to_py as a list.
  if (PyList_Check(v.ptr()) || PyTuple_Check(v.ptr())) {
    ox::JsonArray items;
    for (auto item : v) items.push_back(from_py(item));
    return ox::Json(std::move(items));
  }
  throw py::type_error("Object of type " + type_name(v) + " is not JSON serializable");
}

}  // namespace ox::bind
