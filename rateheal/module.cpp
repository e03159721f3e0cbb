/*
 * Offers the repair to Python as the functions of a module. Each path or number is turned into a
 * C++ value while the interpreter may still be used; the long work then runs through a wrapper or
 * with the GIL released, and its result is converted back. fix, probe, restore and main also get a
 * Host built from the module, which brings its file path, the error output and the pause.
 */
#include <pybind11/pybind11.h>

#include <chrono>
#include <optional>
#include <thread>

#include "bind/gil.hpp"
#include "bind/interrupt.hpp"
#include "bind/module.hpp"
#include "bind/streams.hpp"
#include "bind/values.hpp"
#include "common/hostops.hpp"
#include "common/process.hpp"
#include "rateheal/command.hpp"
#include "rateheal/framerate.hpp"
#include "rateheal/progress.hpp"
#include "rateheal/put.hpp"
#include "rateheal/retime.hpp"
#include "rateheal/runner.hpp"
#include "rateheal/tools.hpp"

namespace py = pybind11;
using ox::bind::interruptible;
using ox::bind::to_path;

namespace {

void write_line(const char* stream, const std::string& line) { ox::bind::write_to(stream, line + "\n"); }

// time.sleep with the GIL released by the caller: a signal that came in
// meanwhile (Ctrl+C) is raised when it ends.
void host_pause(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  // Taken only after the sleep, so other Python threads can run meanwhile. PyErr_CheckSignals
  // needs the GIL and leaves its exception set, which error_already_set then picks up.
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// The host as seen from the module: its __file__ read at the time of the call.
rateheal::Host host_of(const py::weakref& self) {
  // Reads a Python attribute, so it must be called with the GIL held. settled is not given and
  // keeps its default, which does nothing.
  return {to_path(self().attr("__file__")), [](const std::string& line) { write_line("stderr", line); }, host_pause};
}

// The frame rate is used in arithmetic, which takes numbers only.
void require_number(py::handle v) {
  // Text such as "25" is no number here, even though it could be parsed; it fails as a subtraction
  // from a float would.
  if (!PyNumber_Check(v.ptr()))
    throw ox::unsupported_operand("-", "float", ox::bind::type_name(v));
}

}  // namespace

OX_MODULE(rateheal, m) {
  m.attr("CREATE_NO_WINDOW") = py::int_(ox::kCreateNoWindow);
  // The functions below are stored in the module and capture this; a strong reference would form a
  // cycle that keeps the module alive.
  py::weakref self(m);

  m.def(
      "tool", [self](const std::string& name) { return rateheal::tool(name, host_of(self).module_file); },
      py::arg("name"));

  // Only the -1 of a failed comparison matters in this function; the clamping itself is left to
  // progress_line.
  m.def(
      "prog",
      [](py::object x) {
        // max(0.0, x) compares first, so text fails the host's way.
        if (PyObject_RichCompareBool(x.ptr(), py::float_(0.0).ptr(), Py_GT) < 0) throw py::error_already_set();
        write_line("stderr", rateheal::progress_line(ox::bind::to_float(x)));
      },
      py::arg("x"));

  m.def(
      "run",
      [](py::iterable args) {
        // A lone string is the program, as the host's child runner takes it.
        std::vector<std::string> argv;
        // A string is iterable too: without this test "ffmpeg" would become six arguments of one
        // letter each.
        if (PyUnicode_Check(args.ptr()))
          argv.push_back(to_path(args));
        else
          for (py::handle a : args) argv.push_back(to_path(a));
        return py::str(interruptible([&] { return rateheal::run(argv); }));
      },
      py::arg("args"));

  m.def(
      "rate", [](const std::string& s) { return rateheal::rate(s); }, py::arg("s"));

  m.def(
      "vfps",
      [](py::object ffprobe, py::object p) {
        // Both are converted before the call, because the work inside must not touch Python
        // objects.
        std::string tool = to_path(ffprobe), path = to_path(p);
        return interruptible([&] { return rateheal::vfps(tool, path); });
      },
      py::arg("ffprobe"), py::arg("p"));

  m.def(
      "put",
      [](py::object src, py::object dst) {
        std::string from = to_path(src), to = to_path(dst);
        // Comes after the conversions, which need the GIL. The guard takes it back on every way
        // out, exceptions included, and host_pause acquires it for itself in between.
        py::gil_scoped_release release;
        rateheal::put(from, to, host_pause);
      },
      py::arg("src"), py::arg("dst"));

  m.def(
      "fix",
      [self](py::object proxy, py::object f, py::object audio, py::object bdir) {
        // Checked first, so a wrong frame rate fails before the other arguments are looked at.
        require_number(f);
        std::string path = to_path(proxy);
        double fps = ox::bind::to_float(f);
        bool with_audio = ox::bind::truth(audio);
        std::optional<std::string> folder;
        // None and an empty string both leave the folder unset, and fix then uses its default: for
        // "/v/p/a.mp4" that is "/v/p_backup".
        if (ox::bind::truth(bdir)) folder = to_path(bdir);
        rateheal::Host host = host_of(self);
        return ox::bind::to_py(interruptible([&] { return rateheal::fix(path, fps, with_audio, folder, host); }));
      },
      py::arg("proxy"), py::arg("f"), py::arg("audio"), py::arg("bdir") = py::none());

  m.def(
      "probe",
      [self](py::object path) {
        std::string p = to_path(path);
        // Built before the work starts, since it reads the module; probe needs only the file path
        // from it, to find ffprobe.
        rateheal::Host host = host_of(self);
        return ox::bind::to_py(interruptible([&] { return rateheal::probe(p, host); }));
      },
      py::arg("path"));

  m.def(
      "restore",
      [self](py::object proxy, py::object bak) {
        std::string p = to_path(proxy), b = to_path(bak);
        rateheal::Host host = host_of(self);
        // Unlike fix and probe, this does not go through interruptible; host_pause still looks for
        // signals after each failed attempt to replace the proxy.
        return ox::bind::to_py(ox::bind::unlocked([&] { return rateheal::restore(p, b, host); }));
      },
      py::arg("proxy"), py::arg("bak"));

  m.def("main", [self]() {
    std::vector<std::string> argv;
    // Read at the time of the call, so changes a script made to sys.argv count.
    for (py::handle a : py::module_::import("sys").attr("argv")) argv.push_back(ox::bind::to_str(a));
    rateheal::Host host = host_of(self);
    int status;
    try {
      status = interruptible(
          [&] { return rateheal::command(argv, host, [](const std::string& line) { write_line("stdout", line); }); });
    } catch (py::error_already_set& e) {
      // Ordinary host errors (a stream that cannot be written) end the
      // program like the others; interruptions go on.
      if (!e.matches(PyExc_Exception)) throw;
      // Only the message is written, without the exception's type or a traceback, as command does
      // for its own errors.
      write_line("stderr", py::str(e.value()).cast<std::string>());
      status = 1;
    }
    // A failure leaves as SystemExit with the status, raised outside the try block above; success
    // returns normally, so a caller that imported the module goes on.
    if (status != 0) {
      PyErr_SetObject(PyExc_SystemExit, py::int_(status).ptr());
      throw py::error_already_set();
    }
  });

  // Stays last: when the module is run as a program, main starts during initialisation and needs
  // the functions above to be defined.
  if (py::str(m.attr("__name__")).cast<std::string>() == "__main__") m.attr("main")();
}
