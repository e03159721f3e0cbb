#include <pybind11/numpy.h>

#include <string>

#include "bind/module.hpp"
#include "bind/values.hpp"
#include "common/error.hpp"
#include "filters1d/smooth.hpp"

namespace py = pybind11;
using namespace py::literals;

namespace {

using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

// (x as float64 array, whether it has exactly one dimension); no copy when x
// already is one.
py::tuple axis0(py::handle x) {
  py::object a = py::module_::import("numpy").attr("asarray")(x, "dtype"_a = "float64");
  return py::make_tuple(a, a.attr("ndim").cast<int>() == 1);
}

bool at_most(py::handle v, long limit) {
  PyObject* r = PyObject_RichCompare(v.ptr(), py::int_(limit).ptr(), Py_LE);
  if (!r) throw py::error_already_set();
  return ox::bind::truth(py::reinterpret_steal<py::object>(r));
}

struct Signal {
  Array data;
  std::size_t n, m;
  bool one;
};

// The array as n samples of m columns, refusing what the edge extension
// cannot extend.
Signal signal_of(const py::object& a, bool one, bool empty_ok) {
  Array arr = Array::ensure(a);
  if (!arr) throw py::error_already_set();
  if (arr.ndim() != 1 && arr.ndim() != 2)
    throw ox::Error::value("only one- and two-dimensional input can be smoothed, not " +
                           std::to_string(arr.ndim()) + "-dimensional");
  std::size_t n = static_cast<std::size_t>(arr.shape(0));
  std::size_t m = one ? 1 : static_cast<std::size_t>(arr.shape(1));
  if (n == 0 && !(empty_ok && m == 0))
    throw ox::Error::value("can't extend empty axis 0 using modes other than 'constant' or 'empty'");
  return {arr, n, m, one};
}

Array result_like(const Signal& s) {
  return s.one ? Array({static_cast<py::ssize_t>(s.n)})
               : Array({static_cast<py::ssize_t>(s.n), static_cast<py::ssize_t>(s.m)});
}

py::object copy_of(const py::object& a) { return a.attr("copy")(); }

py::object gaussian_filter1d(py::object x, py::object sigma, py::object, py::object, py::object truncate) {
  py::tuple t = axis0(x);
  py::object a = t[0];
  bool one = t[1].cast<bool>();
  if (at_most(sigma, 0)) return copy_of(a);
  PyObject* product = PyNumber_Multiply(truncate.ptr(), sigma.ptr());
  if (!product) throw py::error_already_set();
  py::object reach = py::reinterpret_steal<py::object>(product);
  PyObject* sum = PyNumber_Add(reach.ptr(), py::float_(0.5).ptr());
  if (!sum) throw py::error_already_set();
  long r = static_cast<long>(ox::bind::to_int(py::reinterpret_steal<py::object>(sum)));
  if (r < 0) throw ox::Error::value("index can't contain negative values");
  std::vector<double> half = filters1d::gaussian_weights(ox::bind::to_float(sigma), r);
  Signal s = signal_of(a, one, r == 0);
  Array out = result_like(s);
  if (s.n > 0) {
    py::gil_scoped_release unlocked;
    filters1d::gaussian(s.data.data(), s.n, s.m, half, out.mutable_data());
  }
  return out;
}

py::object uniform_filter1d(py::object x, py::object size_arg, py::object, py::object) {
  py::tuple t = axis0(x);
  py::object a = t[0];
  bool one = t[1].cast<bool>();
  PyObject* as_int = PyNumber_Long(size_arg.ptr());
  if (!as_int) throw py::error_already_set();
  py::object size_obj = py::reinterpret_steal<py::object>(as_int);
  if (at_most(size_obj, 1)) return copy_of(a);
  long size = static_cast<long>(ox::bind::to_int(size_obj));
  Signal s = signal_of(a, one, false);
  Array out = result_like(s);
  {
    py::gil_scoped_release unlocked;
    filters1d::uniform(s.data.data(), s.n, s.m, size, out.mutable_data());
  }
  return out;
}

}  // namespace

OX_MODULE(filters1d, m) {
  m.attr("np") = py::module_::import("numpy");
  m.def("_axis0", &axis0, "x"_a);
  m.def("gaussian_filter1d", &gaussian_filter1d, "x"_a, "sigma"_a, "axis"_a = 0, "mode"_a = "nearest",
        "truncate"_a = 4.0);
  m.def("uniform_filter1d", &uniform_filter1d, "x"_a, "size"_a, "axis"_a = 0, "mode"_a = "nearest");
}
