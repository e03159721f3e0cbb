/*
 * Exposes the registry repair to Python. The wrappers turn Python arguments into plain C++ values
 * while they hold the interpreter lock, release it around the calls that may take long, and build
 * Python results once it is held again. No Python object may be touched while the lock is
 * released, so conversions stay outside those scopes. An exception that leaves such a scope takes
 * the lock back on its way out, before it is translated for the caller.
 */
#include <pybind11/pybind11.h>

#include <string>

#include "bind/module.hpp"
#include "bind/values.hpp"
#include "common/hostops.hpp"
#include "platform/platform.hpp"
#include "registrymend/locations.hpp"
#include "registrymend/probes.hpp"
#include "registrymend/registry.hpp"
#include "registrymend/repair.hpp"

namespace py = pybind11;
using ox::bind::truth;

namespace {

// A path argument that takes its default when None or "".
std::string optional_path(const py::object& v) { return truth(v) ? ox::bind::to_path(v) : std::string(); }

py::tuple paths(const py::object& user_info, const py::object& system_info, const py::object& user_root,
                const py::object& system_root) {
  registrymend::Locations d = registrymend::locations();
  // An argument that counts as true is handed back as the very object given, without conversion or
  // check, so a path object stays one.
  auto pick = [](const py::object& given, const std::string& fallback) -> py::object {
    return truth(given) ? given : py::str(fallback);
  };
  return py::make_tuple(pick(user_info, d.user_info), pick(system_info, d.system_info),
                        pick(user_root, d.user_root), pick(system_root, d.system_root));
}

// A root put in front of an entry's path: it must be a str, as concatenation asks.
registrymend::Root root_of(const py::object& root) {
  // The closure owns a reference to a Python object, so it must be called, copied and destroyed
  // with the interpreter lock held. The type is tested on the call and not here, so a root of the
  // wrong type raises only when a path begins with its mark.
  return [root] {
    if (!PyUnicode_Check(root.ptr())) throw ox::unsupported_operand("+", ox::bind::type_name(root), "str");
    return root.cast<std::string>();
  };
}

// A path of None or another false value becomes "" and is not converted. The lock stays held
// throughout, because the roots may be called.
std::string resolve(const py::object& path, const py::object& user_root, const py::object& system_root) {
  std::string p = truth(path) ? ox::bind::to_str(path) : std::string();
  return registrymend::resolve(p, root_of(user_root), root_of(system_root));
}

bool valid(const py::object& entry, const py::object& user_root, const py::object& system_root) {
  // Goes through the entry's own get method, so any object that has one will do, and a missing
  // "path" arrives as None. All of this has to be done before the lock is released on the next
  // line.
  std::string p = resolve(entry.attr("get")("path"), user_root, system_root);
  py::gil_scoped_release unlocked;
  return registrymend::has_manifest(p);
}

py::object read_document(const py::object& path) {
  std::string p = ox::bind::to_path(path);
  // Declared outside the block so that the parsed document outlives it: reading the file needs no
  // lock, but to_py creates Python objects and does. No document becomes None.
  std::optional<ox::Json> document;
  {
    py::gil_scoped_release unlocked;
    document = registrymend::read_registry(p);
  }
  return document ? ox::bind::to_py(*document) : py::none();
}

bool system_copy_exists(const py::object& system_root) {
  // None and "" both arrive as an empty root.
  std::string root = optional_path(system_root);
  py::gil_scoped_release unlocked;
  return registrymend::system_copy_exists(root);
}

bool premiere_running() {
  py::gil_scoped_release unlocked;
  return registrymend::premiere_running();
}

py::dict repair(const py::object& user_info, const py::object& system_info, const py::object& user_root,
                const py::object& system_root, const py::object& skip_if_running) {
  // An empty member leaves the choice of the default to the code called below, as Locations
  // prescribes.
  registrymend::Locations given{optional_path(user_info), optional_path(system_info), optional_path(user_root),
                                optional_path(system_root)};
  // Asking for the truth of an object can run Python code and raise, so it is settled before the
  // lock is released.
  bool skip = truth(skip_if_running);
  registrymend::Counts counts;
  {
    py::gil_scoped_release unlocked;
    counts = registrymend::repair(given, skip);
  }
  py::dict out;
  out["orphans"] = counts.orphans;
  out["duplicate"] = counts.duplicate;
  out["folders"] = counts.folders;
  return out;
}

}  // namespace

OX_MODULE(registrymend, m) {
  // Shared as the default of the optional arguments, which the wrappers treat like "". The entry,
  // path and root arguments of _resolve, _valid and _read have no default.
  const py::object none = py::none();
  m.attr("ID") = std::string(registrymend::kId);
  m.def("_paths", &paths, py::arg("user_info") = none, py::arg("system_info") = none,
        py::arg("user_root") = none, py::arg("system_root") = none);
  m.def("_resolve", &resolve, py::arg("path"), py::arg("user_root"), py::arg("system_root"));
  m.def("_valid", &valid, py::arg("entry"), py::arg("user_root"), py::arg("system_root"));
  m.def("_read", &read_document, py::arg("path"));
  m.def("system_copy_exists", &system_copy_exists, py::arg("system_root") = none);
  // Bound directly with no wrapper, so unlike premiere_running it runs with the lock held.
  m.def("is_admin", &ox::platform::is_admin);
  m.def("premiere_running", &premiere_running);
  // With skip_if_running left out, the repair is asked to skip while the editor runs, and a caller
  // has to pass a false value to lift that.
  m.def("repair", &repair, py::arg("user_info") = none, py::arg("system_info") = none,
        py::arg("user_root") = none, py::arg("system_root") = none, py::arg("skip_if_running") = true);
}
