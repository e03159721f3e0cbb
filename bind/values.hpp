#pragma once
// Host value rules for bindings.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/json.hpp"

namespace ox::bind {

namespace py = pybind11;

// bool(v)
bool truth(py::handle v);
// float(v): numbers, objects with __float__ or __index__, and number text.
double to_float(py::handle v);
// The real number that "%f" % v and the math functions take: floats and
// objects with __float__ or __index__; TypeError "must be real number, not T"
// for anything else, text included.
double to_real(py::handle v);
// int(v): truncates floats, accepts whole-number text; OverflowError when the
// result does not fit 64 bits.
std::int64_t to_int(py::handle v);
// operator.index(v): ints and objects with __index__ only; OverflowError
// when the result does not fit 64 bits.
std::int64_t to_index(py::handle v);
// int(v) and operator.index(v), nullopt when the result does not fit 64 bits.
std::optional<std::int64_t> int_within_64(py::handle v);
std::optional<std::int64_t> index_within_64(py::handle v);
// str(v) as UTF-8; UnicodeEncodeError for a str with a lone surrogate.
std::string to_str(py::handle v);
// os.fspath(v) as UTF-8 (str or os.PathLike), or the bytes of a bytes path.
std::string to_path(py::handle v);
// The name of v's type, as the host's messages give it.
std::string type_name(py::handle v);

// The new reference `made` of a C API call as an object; the call's pending
// error when it is null.
py::object checked(PyObject* made);

// JSON values to host objects (dict keeps member order) and back.
py::object to_py(const ox::Json& value);
ox::Json from_py(py::handle v);

}  // namespace ox::bind
