#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bind/gil.hpp"
#include "bind/module.hpp"
#include "bind/text.hpp"
#include "bind/values.hpp"
#include "hostcontrol/constants.hpp"
#include "hostcontrol/delivery.hpp"
#include "hostcontrol/focus.hpp"
#include "hostcontrol/keys.hpp"
#include "hostcontrol/menus.hpp"
#include "hostcontrol/speed.hpp"
#include "hostcontrol/windows.hpp"

namespace py = pybind11;
using hostcontrol::Hwnd;
using ox::bind::to_index;
using ox::bind::truth;
using ox::bind::unlocked;

namespace {

// A window or menu handle given by the caller: an int, or None for none.
std::uintptr_t handle_of(const py::object& v) {
  if (v.is_none()) return 0;
  if (!PyLong_Check(v.ptr())) throw py::type_error("a handle must be an int or None");
  auto value = PyLong_AsUnsignedLongLongMask(v.ptr());
  if (PyErr_Occurred()) throw py::error_already_set();
  return static_cast<std::uintptr_t>(value);
}

// A menu command id as a Windows call without declared argument types takes
// it: a signed 32-bit integer, from an int that fits in 32 bits signed or
// unsigned.
std::int32_t command_id_of(const py::object& v) {
  std::int64_t n = to_index(v);
  if (n < INT32_MIN || n > UINT32_MAX) {
    PyErr_SetString(PyExc_OverflowError, "int too long to convert");
    throw py::error_already_set();
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

// Text compared with captions; any other value equals no caption, and so
// does a str that has no UTF-8 form (a lone surrogate).
std::optional<std::string> text_of(const py::object& v) {
  if (!PyUnicode_Check(v.ptr())) return std::nullopt;
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(v.ptr(), &size);
  if (!utf8) {
    PyErr_Clear();
    return std::nullopt;
  }
  return std::string(utf8, static_cast<std::size_t>(size));
}

hostcontrol::NoFocus nofocus_of(const py::object& v) {
  using hostcontrol::NoFocus;
  if (!truth(v)) return NoFocus::Off;
  if (v.ptr() == Py_True) return NoFocus::On;
  int key = PyObject_RichCompareBool(v.ptr(), py::str("key").ptr(), Py_EQ);
  if (key < 0) throw py::error_already_set();
  return key ? NoFocus::Key : NoFocus::Other;
}

py::dict record(const hostcontrol::Outcome& outcome) {
  py::dict r;
  r["ok"] = outcome.ok;
  r["why"] = outcome.why;
  return r;
}

py::list windows() {
  py::list out;
  for (auto h : unlocked(hostcontrol::editor_windows)) out.append(py::int_(h));
  return out;
}

std::int32_t find(const py::object& menu, const py::object& depth) {
  return hostcontrol::find(handle_of(menu), to_index(depth));
}

std::int32_t item_by_text(const py::object& menu, const py::object& text, const py::object& depth) {
  auto t = text_of(text);
  return t ? hostcontrol::item_by_text(handle_of(menu), *t, to_index(depth)) : 0;
}

std::int32_t item_by_accel(const py::object& menu, const py::object& accel, const py::object& depth) {
  auto a = text_of(accel);
  return a ? hostcontrol::item_by_accel(handle_of(menu), *a, ox::bind::host_lower, to_index(depth)) : 0;
}

std::int32_t focus_timeline(const py::object& top, const py::object& name) {
  auto n = text_of(name);
  return n ? hostcontrol::focus_timeline(handle_of(top), *n) : 0;
}

py::dict send(const py::object& cid, const py::object& post, const py::object& enter, const py::object& quick,
              const py::object& seq, const py::object& nofocus) {
  hostcontrol::SendRequest request;
  request.cid = truth(cid) ? command_id_of(cid) : 0;
  request.post = truth(post);
  request.enter = truth(enter);
  request.quick = truth(quick);
  // A sequence name that is not text names no menu item.
  if (truth(seq)) request.seq = text_of(seq).value_or("");
  request.nofocus = nofocus_of(nofocus);
  return record(unlocked([&request] { return hostcontrol::send(request); }));
}

bool open_panel(const py::object& label) {
  auto l = text_of(label);
  return l && unlocked([&l] { return hostcontrol::open_panel(*l); });
}

py::dict speed_dialog(const py::object& percent, const py::object& /*quick*/, const py::object& seq) {
  double pct = ox::bind::to_float(percent);
  std::string name = truth(seq) ? text_of(seq).value_or("") : std::string();
  return record(unlocked([pct, &name] { return hostcontrol::speed_dialog(pct, name, ox::bind::host_lower); }));
}

py::set dialogs(const py::object& pid) {
  py::set out;
  // A process id is 32 bits unsigned: no window belongs to any other number.
  std::int64_t n = to_index(pid);
  if (n < 0 || n > UINT32_MAX) return out;
  auto owner = static_cast<std::uint32_t>(n);
  for (auto h : unlocked([owner] { return hostcontrol::dialogs(owner); })) out.add(py::int_(h));
  return out;
}

// Each character is typed as its key: "." or the digit int() reads in it.
// Typing stops with int()'s error at the first character it refuses, after
// the ones before it were typed; the focus record when the editor lost the
// foreground on the way.
py::object type(const py::object& text) {
  if (!PyUnicode_Check(text.ptr())) throw py::type_error("text must be a str");
  std::string keys;
  std::optional<py::error_already_set> refused;
  for (Py_ssize_t i = 0, n = PyUnicode_GetLength(text.ptr()); i < n && !refused; ++i) {
    Py_UCS4 c = PyUnicode_ReadChar(text.ptr(), i);
    if (c == '.') {
      keys += '.';
      continue;
    }
    auto ch = py::reinterpret_steal<py::object>(PyUnicode_FromOrdinal(static_cast<int>(c)));
    auto digit = py::reinterpret_steal<py::object>(PyNumber_Long(ch.ptr()));
    if (!digit)
      refused.emplace();
    else
      keys += static_cast<char>('0' + PyLong_AsLong(digit.ptr()));
  }
  if (!unlocked([&keys] { return hostcontrol::type_text(keys, hostcontrol::any_editor()); }))
    return record(hostcontrol::NOT_FOCUSED);
  if (refused) throw *refused;
  return py::none();
}

}  // namespace

OX_MODULE(hostcontrol, m) {
  m.attr("OPTICAL_FLOW") = hostcontrol::OPTICAL_FLOW;
  m.attr("WM_COMMAND") = hostcontrol::WM_COMMAND;
  m.attr("MF_BYPOSITION") = hostcontrol::MF_BYPOSITION;
  py::set safe;
  for (auto id : hostcontrol::SAFE_IDS) safe.add(py::int_(id));
  m.attr("SAFE_IDS") = safe;
  py::str panel_label(std::string(hostcontrol::PANEL_LABEL));
  m.attr("PANEL_LABEL") = panel_label;

  m.def("_windows", &windows);
  m.def("_find", &find, py::arg("menu"), py::arg("depth") = 0);
  m.def("_item_by_text", &item_by_text, py::arg("menu"), py::arg("text"), py::arg("depth") = 0);
  m.def("_item_by_accel", &item_by_accel, py::arg("menu"), py::arg("accel"), py::arg("depth") = 0);
  m.def("_fallback", [](const py::object& top) { return hostcontrol::fallback(handle_of(top)); }, py::arg("top"));
  m.def("_focus_timeline", &focus_timeline, py::arg("top"), py::arg("name"));
  m.def(
      "_foreground",
      [](const py::object& h) {
        Hwnd window = handle_of(h);
        unlocked([window] { hostcontrol::foreground(window); });
      },
      py::arg("h"));
  m.def("send", &send, py::arg("cid") = 0, py::arg("post") = false, py::arg("enter") = false,
        py::arg("quick") = false, py::arg("seq") = "", py::arg("nofocus") = false);
  m.def("apply", [] { return record(unlocked([] { return hostcontrol::send({}); })); });
  m.def("open_panel", &open_panel, py::arg("label") = panel_label);
  m.def("speed_dialog", &speed_dialog, py::arg("percent"), py::arg("quick") = false, py::arg("seq") = "");
  m.def("_dialogs", &dialogs, py::arg("pid"));
  m.def("_type", &type, py::arg("text"));
  // Any failure of hiding is ignored, a value that is no handle included.
  m.def(
      "_hide",
      [](const py::object& h) {
        if (h.is_none() || PyLong_Check(h.ptr())) hostcontrol::hide(handle_of(h));
      },
      py::arg("h"));
}
