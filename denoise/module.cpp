// The denoise extension: host values in, the core's cleaning calls, host
// values out. Long calls run without the GIL.
#include <pybind11/stl.h>

#include "bind/interrupt.hpp"
#include "bind/module.hpp"
#include "bind/streams.hpp"
#include "bind/text.hpp"
#include "bind/values.hpp"
#include "common/hostops.hpp"
#include "common/paths.hpp"
#include "denoise/command.hpp"
#include "denoise/finish.hpp"
#include "denoise/pipeline.hpp"
#include "denoise/streams.hpp"
#include "denoise/sweep.hpp"
#include "denoise/tools.hpp"

namespace py = pybind11;
using ox::bind::to_float;
using ox::bind::to_int;
using ox::bind::to_path;
using ox::bind::to_real;
using ox::bind::to_str;

namespace {

// HERE and ROOT as the module holds them at the time of the call.
denoise::Places places(const py::module_& m) {
  // The attributes are looked up on each call, so a value assigned to HERE or ROOT from Python
  // takes effect on the next call. The lookup needs the GIL, which is why callers do it before
  // entering interruptible.
  return {to_path(m.attr("HERE")), to_path(m.attr("ROOT"))};
}

// The stream request: an integer n for the first n streams, else every item
// of an iterable as int().
std::vector<std::int64_t> stream_request(py::handle streams) {
  // bool is a subclass of int in Python, so True and False take this branch as well.
  if (PyLong_Check(streams.ptr())) return denoise::first_streams(to_int(streams));
  std::vector<std::int64_t> want;
  for (py::handle item : py::iter(streams)) want.push_back(to_int(item));
  return want;
}

// A request converted when the selection asks for it, under the GIL. The
// caller's argument outlives the call, so a borrowed handle does.
denoise::StreamRequest lazy_request(py::handle streams) {
  // Copying a plain handle does not touch the reference count, so the request can be copied while
  // the GIL is released; an owning object captured here could not.
  return [streams] {
    // Must come before the conversion, which iterates Python objects while the core is running
    // without the GIL.
    py::gil_scoped_acquire gil;
    return stream_request(streams);
  };
}

std::vector<denoise::Level> strength_list(py::handle db_list) {
  std::vector<denoise::Level> levels;
  for (py::handle pair : py::iter(db_list)) {
    // Builds a tuple from whatever iterable the item is, so a two-item list works as well as a
    // tuple.
    py::tuple t = py::tuple(py::reinterpret_borrow<py::object>(pair));
    if (t.size() != 2) throw ox::unpack_mismatch(2, t.size());
    std::optional<std::int64_t> st;
    // None stays an empty optional and comes back as the None key in the result, through key().
    if (!t[0].is_none()) st = to_int(t[0]);
    levels.push_back({st, to_float(t[1])});
  }
  return levels;
}

py::object key(const std::optional<std::int64_t>& st) {
  return st ? py::object(py::int_(*st)) : py::object(py::none());
}

py::object stream_result(const denoise::StreamResult& r) {
  // An empty result becomes None rather than an empty dict, so the caller can tell the two apart.
  if (!r) return py::none();
  py::dict out;
  for (const auto& [st, file] : *r) out[key(st)] = py::str(file);
  return out;
}

std::vector<std::string> paths_of(py::handle items) {
  std::vector<std::string> out;
  // A false value, such as an empty list, means no paths and is not iterated.
  if (!ox::bind::truth(items)) return out;
  for (py::handle item : py::iter(items)) out.push_back(to_path(item));
  return out;
}

void run_main(const py::module_& m) {
  py::list argv = py::module_::import("sys").attr("argv");
  std::vector<std::string> args;
  // Starts at 1 because argv[0] is the program's name, used below for the parser.
  for (std::size_t i = 1; i < argv.size(); ++i) args.push_back(to_str(argv[i]));
  std::string prog = argv.empty() ? "" : ox::path_basename(to_str(argv[0]));
  int columns = py::module_::import("shutil").attr("get_terminal_size")().attr("columns").cast<int>();
  auto parsed = denoise::parse_command(prog, args, columns);
  if (auto* exit = std::get_if<denoise::ParseExit>(&parsed)) {
    // Both texts are written before SystemExit is raised, since the throw leaves the function.
    ox::bind::write_to("stdout", exit->out);
    ox::bind::write_to("stderr", exit->err);
    PyErr_SetObject(PyExc_SystemExit, py::int_(exit->status).ptr());
    // error_already_set picks up the pending Python error, so the error must be set first. Raising
    // SystemExit leaves it to the host to end the process, where calling exit here would skip its
    // cleanup.
    throw py::error_already_set();
  }
  denoise::Places where = places(m);
  const denoise::Command& command = std::get<denoise::Command>(parsed);
  // The lambda works on C++ values only; the Python objects were converted beforehand, and the
  // line is written after it returns.
  std::string line = ox::bind::interruptible([&] { return denoise::run_command(where, command); });
  ox::bind::write_to("stdout", line);
}

}  // namespace

OX_MODULE(denoise, m) {
  std::string file = py::hasattr(m, "__file__") ? to_path(m.attr("__file__")) : "";
  m.attr("HERE") = ox::path_dirname(ox::abspath(file));
  m.attr("ROOT") = denoise::root_from_env();
  // From here to LIMIT the attributes are copies for Python code to read. Unlike HERE and ROOT,
  // they are not read back by these functions, so assigning to them does not change the cleaning.
  m.attr("NO_WINDOW") = denoise::NO_WINDOW;
  m.attr("COMP") = denoise::COMP;
  m.attr("LUFS") = denoise::LUFS;
  m.attr("PEAK_DB") = denoise::PEAK_DB;
  m.attr("MARGIN") = denoise::MARGIN;
  m.attr("LIMIT") = denoise::limit_stage();

  // Capturing m by value keeps a reference to the module, so places can read its attributes
  // whenever the function is called.
  m.def("_ffmpeg", [m] { return denoise::ffmpeg(places(m)); });
  m.def(
      "count_streams",
      [m](py::object path) -> std::size_t {
        std::string p;
        try {
          p = to_path(path);
        } catch (const py::error_already_set&) {
          // A path that cannot be converted counts as having no streams instead of raising.
          return 0;
        }
        denoise::Places where = places(m);
        return ox::bind::interruptible([&] { return denoise::count_streams(where, p); });
      },
      py::arg("path"));
  m.def(
      "_streams",
      [m](py::object path, py::object streams) {
        // Converted before the path, so a bad stream request raises even when the path is
        // unusable.
        std::vector<std::int64_t> want = stream_request(streams);
        std::string p;
        try {
          p = to_path(path);
        } catch (const py::error_already_set&) {
          // Without a usable path there is nothing to check the request against, so it is returned
          // as asked.
          return want;
        }
        denoise::Places where = places(m);
        return ox::bind::interruptible([&] { return denoise::select_streams(where, p, want); });
      },
      py::arg("path"), py::arg("streams"));
  m.def("deep_filter", [m]() -> py::object {
    std::optional<std::string> df = denoise::deep_filter(places(m));
    return df ? py::object(py::str(*df)) : py::object(py::none());
  });
  m.def("ready", [m] { return denoise::deep_filter(places(m)).has_value(); });
  m.def("atten_db", [](py::object strength) { return denoise::atten_db(to_float(strength)); }, py::arg("strength"));
  m.def(
      "_measure",
      [](py::object ff, py::object src, std::string af) -> py::object {
        std::string f = to_path(ff), s = to_path(src);
        // The timeout is left out, so the default of 900 seconds from the declaration applies.
        std::optional<double> v = ox::bind::interruptible([&] { return denoise::measure(f, s, af); });
        return v ? py::object(py::float_(*v)) : py::object(py::none());
      },
      py::arg("ff"), py::arg("src"), py::arg("af"));
  m.def(
      "finish_filter",
      [](py::object ff, py::object src, py::object dur) {
        std::string f = to_path(ff), s = to_path(src);
        // "%.3f" % dur takes real numbers only.
        double d = to_real(dur);
        return ox::bind::interruptible([&] { return denoise::finish_filter(f, s, d); });
      },
      py::arg("ff"), py::arg("src"), py::arg("dur"));
  m.def(
      "_one_stream",
      [](py::object path, py::object k, py::object pos, py::object start, py::object dur, py::object db_list,
         py::object out_dir, py::object tag, py::object ff, py::object df) {
        // A braced list is evaluated from left to right, so with several bad arguments the error
        // raised is that of the first one. The job must hold converted values, because the work
        // below runs without the GIL.
        denoise::StreamJob job{to_path(path), to_int(k),         to_int(pos),    to_float(start),
                               to_real(dur),     strength_list(db_list), to_path(out_dir), to_str(tag),
                               to_path(ff),      to_path(df)};
        // stream_result creates Python objects, so it runs on the value interruptible returns and
        // not inside the lambda.
        return stream_result(ox::bind::interruptible([&] { return denoise::one_stream(job); }));
      },
      py::arg("path"), py::arg("k"), py::arg("pos"), py::arg("start"), py::arg("dur"), py::arg("db_list"),
      py::arg("out_dir"), py::arg("tag"), py::arg("ff"), py::arg("df"));
  m.def(
      "_run_streams",
      [m](py::object path, py::object streams, py::object start, py::object dur, py::object db_list,
          py::object out_dir, py::object tag) {
        std::string p = to_path(path), out = to_path(out_dir), t = to_str(tag);
        double s = to_float(start), d = to_real(dur);
        std::vector<denoise::Level> levels = strength_list(db_list);
        denoise::Places where = places(m);
        // Only the streams stay unconverted here. A bad item in them raises when the core asks for
        // the selection, after the errors of the other arguments.
        denoise::StreamRequest request = lazy_request(streams);
        std::vector<denoise::StreamResult> results =
            ox::bind::interruptible([&] { return denoise::run_streams(where, p, request, s, d, levels, out, t); });
        py::list list;
        // A stream without a result is appended as None, so the list keeps one entry per result
        // and positions still match.
        for (const auto& r : results) list.append(stream_result(r));
        return list;
      },
      py::arg("path"), py::arg("streams"), py::arg("start"), py::arg("dur"), py::arg("db_list"),
      py::arg("out_dir"), py::arg("tag"));
  m.def(
      "clean",
      [m](py::object path, py::object start, py::object end, py::object strength, py::object out_dir,
          py::object tag, py::object streams) {
        // The order of these conversions decides which error a caller sees when several arguments
        // are bad: end, start, strength, then the paths and the tag.
        double e = to_float(end), s = to_float(start), st = to_float(strength);
        std::string p = to_path(path), out = to_path(out_dir), t = to_str(tag);
        denoise::Places where = places(m);
        denoise::StreamRequest request = lazy_request(streams);
        return ox::bind::interruptible([&] { return denoise::clean(where, p, s, e, st, out, t, request); });
      },
      py::arg("path"), py::arg("start"), py::arg("end"), py::arg("strength"), py::arg("out_dir"), py::arg("tag"),
      py::arg("streams") = 1);
  m.def(
      "clean_levels",
      [m](py::object path, py::object start, py::object end, py::object strengths, py::object out_dir,
          py::object tag, py::object streams) {
        double e = to_float(end), s = to_float(start);
        std::vector<std::int64_t> lv;
        // Strengths are converted at once, unlike the streams, so a bad one raises before any work
        // starts.
        for (py::handle item : py::iter(strengths)) lv.push_back(to_int(item));
        std::string p = to_path(path), out = to_path(out_dir), t = to_str(tag);
        denoise::Places where = places(m);
        denoise::StreamRequest request = lazy_request(streams);
        auto levels =
            ox::bind::interruptible([&] { return denoise::clean_levels(where, p, s, e, lv, out, t, request); });
        py::dict out_dict;
        // The keys are Python ints here, whereas the command line's JSON has them as text.
        for (const auto& [st, files] : levels) out_dict[py::int_(st)] = py::cast(files);
        return out_dict;
      },
      py::arg("path"), py::arg("start"), py::arg("end"), py::arg("strengths"), py::arg("out_dir"), py::arg("tag"),
      py::arg("streams") = 1);
  m.def(
      "remove",
      [](py::object files, py::object folder, py::object keep) {
        std::vector<std::string> given = paths_of(files);
        std::string home = to_path(folder);
        // Keeps None apart from an empty list: None leaves the optional empty, while an empty list
        // passes a present but empty vector.
        std::optional<std::vector<std::string>> spared;
        if (!keep.is_none()) {
          spared.emplace();
          for (py::handle k : py::iter(keep)) spared->push_back(to_path(k));
        }
        // Every argument is a C++ value by now, so the GIL can go. It is taken back when this
        // scope ends, before the returned value is converted for Python.
        py::gil_scoped_release nogil;
        return denoise::remove(given, home, spared, ox::bind::host_lower);
      },
      py::arg("files"), py::arg("folder"), py::arg("keep") = py::none());
  m.def("main", [m] { run_main(m); });
}
