/*
 * Turns an ox::Error into a pending Python exception. raise() chooses by kind: those whose Python
 * class takes more than a message are built as objects with their arguments, and the plain ones go
 * through builtin_class with the message alone. register_errors() hooks raise() into pybind11 for
 * this module's functions. All of it calls the Python C API, so the GIL must be held.
 */
#include "bind/errors.hpp"

namespace ox::bind {

namespace py = pybind11;

namespace {

// The references returned are borrowed. RuntimeError and kinds not listed here share the default.
PyObject* builtin_class(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::ValueError: return PyExc_ValueError;
    case ErrorKind::TypeError: return PyExc_TypeError;
    case ErrorKind::KeyError: return PyExc_KeyError;
    case ErrorKind::IndexError: return PyExc_IndexError;
    case ErrorKind::AttributeError: return PyExc_AttributeError;
    case ErrorKind::ZeroDivisionError: return PyExc_ZeroDivisionError;
    case ErrorKind::OverflowError: return PyExc_OverflowError;
    case ErrorKind::MemoryError: return PyExc_MemoryError;
    case ErrorKind::EOFError: return PyExc_EOFError;
    default: return PyExc_RuntimeError;
  }
}

// Calling the class, rather than setting type and text, lets OSError pick its own subclass: errno
// ENOENT gives a FileNotFoundError. PyErr_SetObject takes its own reference, so `exc` may go out
// of scope.
void raise_object(const py::object& cls, const py::tuple& args) {
  py::object exc = cls(*args);
  PyErr_SetObject(cls.ptr(), exc.ptr());
}

}  // namespace

void raise(const ox::Error& e) {
  try {
    switch (e.kind()) {
      case ErrorKind::OSError: {
        auto name = [](const std::optional<std::string>& n) { return n ? py::object(py::str(*n)) : py::object(py::none()); };
        auto os_error = py::reinterpret_borrow<py::object>(PyExc_OSError);
        if (e.err_no() && e.filename2())  // the fourth argument is the Windows error code
          raise_object(os_error, py::make_tuple(e.err_no(), e.message(), name(e.filename()), py::none(),
                                                name(e.filename2())));
        else if (e.err_no())
          raise_object(os_error, py::make_tuple(e.err_no(), e.message(), name(e.filename())));
        else
          PyErr_SetString(PyExc_OSError, e.message().c_str());
        return;
      }
      case ErrorKind::TimeoutExpired: {
        double t = e.timeout_seconds();
        // Whole seconds become an int because TimeoutExpired prints the value as given: 5.0 reads
        // "5 seconds", while 2.5 stays a float.
        py::object seconds = t == static_cast<double>(static_cast<long long>(t))
                                 ? py::object(py::int_(static_cast<long long>(t)))
                                 : py::object(py::float_(t));
        raise_object(py::module_::import("subprocess").attr("TimeoutExpired"),
                     py::make_tuple(e.message(), seconds));
        return;
      }
      case ErrorKind::UnicodeDecodeError: {
        const std::string& in = e.decode_input();
        // The bad range runs from decode_start to the end of the input, so three bytes with start
        // 2 report position 2. A null result means Python has already set an error of its own,
        // which is left pending.
        PyObject* exc = PyUnicodeDecodeError_Create("utf-8", in.data(), static_cast<Py_ssize_t>(in.size()),
                                                    static_cast<Py_ssize_t>(e.decode_start()),
                                                    static_cast<Py_ssize_t>(in.size()), e.message().c_str());
        if (exc) {
          PyErr_SetObject(PyExc_UnicodeDecodeError, exc);
          Py_DECREF(exc);
        }
        return;
      }
      case ErrorKind::JSONDecodeError:
        // json.JSONDecodeError needs the document; its ValueError base carries the same text.
        raise_object(py::reinterpret_borrow<py::object>(PyExc_ValueError), py::make_tuple(e.message()));
        return;
      case ErrorKind::BadGzipFile:
        raise_object(py::module_::import("gzip").attr("BadGzipFile"), py::make_tuple(e.message()));
        return;
      case ErrorKind::KeyboardInterrupt:
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        return;
      case ErrorKind::KeyError:
        raise_object(py::reinterpret_borrow<py::object>(PyExc_KeyError), py::make_tuple(e.message()));
        return;
      default:
        PyErr_SetString(builtin_class(e.kind()), e.message().c_str());
    }
  } catch (py::error_already_set& failed) {
    // When an import or a constructor fails, that failure becomes the pending exception in place
    // of `e`, and no C++ exception leaves through this path.
    failed.restore();
  }
}

void register_errors() {
  py::register_local_exception_translator([](std::exception_ptr p) {
    try {
      // Anything other than an ox::Error escapes the lambda again, which is how pybind11 knows to
      // try the next translator.
      if (p) std::rethrow_exception(p);
    } catch (const ox::Error& e) {
      raise(e);
    }
  });
}

}  // namespace ox::bind
