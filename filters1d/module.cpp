/*
 * Exposes the two smoothing filters to Python. Each call turns its input into a float64 array,
 * lets the rules decide whether to smooth at all, checks the shape, and then runs the numeric loop
 * into a new array with the interpreter lock released. Input that needs no smoothing comes back as
 * a copy.
 */
#include <pybind11/numpy.h>

#include <vector>

#include "bind/module.hpp"
#include "bind/values.hpp"
#include "filters1d/rules.hpp"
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

// Holds its own reference to the array, which keeps the samples alive while the filter reads them
// without the interpreter lock.
struct Signal {
  Array data;
  filters1d::Extent extent;
  bool one;
};

Signal signal_of(const py::object& a, bool one, bool radius_zero) {
  // The loops walk plain row-major memory, so a strided or transposed array is copied into that
  // layout here.
  Array arr = Array::ensure(a);
  if (!arr) throw py::error_already_set();
  std::vector<std::ptrdiff_t> shape(arr.shape(), arr.shape() + arr.ndim());
  return {arr, filters1d::extent(shape, radius_zero), one};
}

Array result_like(const Signal& s) {
  auto n = static_cast<py::ssize_t>(s.extent.n), m = static_cast<py::ssize_t>(s.extent.m);
  // One-dimensional input is smoothed as a single column but must come back with shape (n), not
  // (n, 1).
  return s.one ? Array({n}) : Array({n, m});
}

py::object copy_of(const py::object& a) { return a.attr("copy")(); }

py::object gaussian_filter1d(py::object x, py::object sigma_arg, py::object, py::object, py::object truncate) {
  py::tuple t = axis0(x);
  py::object a = t[0];
  bool one = t[1].cast<bool>();
  double sigma = ox::bind::to_real(sigma_arg);
  // Returns before the shape check, so an array of any number of dimensions is accepted here;
  // truncate is not even converted.
  if (!filters1d::gaussian_smooths(sigma)) return copy_of(a);
  long r = filters1d::gaussian_radius(sigma, ox::bind::to_real(truncate));
  std::vector<double> half = filters1d::gaussian_weights(sigma, r);
  Signal s = signal_of(a, one, r == 0);
  Array out = result_like(s);
  // An empty first axis gets this far only with radius 0 and no columns; gaussian requires a
  // positive n, so the empty result is returned as it is.
  if (s.extent.n > 0) {
    py::gil_scoped_release unlocked;
    filters1d::gaussian(s.data.data(), s.extent.n, s.extent.m, half, out.mutable_data());
  }
  return out;
}

py::object uniform_filter1d(py::object x, py::object size_arg, py::object, py::object) {
  py::tuple t = axis0(x);
  py::object a = t[0];
  bool one = t[1].cast<bool>();
  std::int64_t size = ox::bind::to_int(size_arg);
  if (!filters1d::uniform_smooths(size)) return copy_of(a);
  // Passing false makes an empty first axis an error in every case, so no check of n is needed
  // before the loop.
  Signal s = signal_of(a, one, false);
  Array out = result_like(s);
  {
    py::gil_scoped_release unlocked;
    filters1d::uniform(s.data.data(), s.extent.n, s.extent.m, static_cast<long>(size), out.mutable_data());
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
