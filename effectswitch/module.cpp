/*
 * Exposes badge matching, row selection, OCR and toggling to Python, with numpy arrays as grey
 * images and (y, x, state) tuples as rows. Import has to finish first: it puts hostcontrol in
 * host() and the decoded switchmarks templates in glyphs(), the two statics the calls share.
 * Python arguments are turned into C++ values under the interpreter lock; find_rows, _ocr,
 * selected and toggle then release it for the long work, and results become Python objects once it
 * is held again.
 */
#include <pybind11/numpy.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bind/module.hpp"
#include "bind/values.hpp"
#include "common/base64.hpp"
#include "effectswitch/capture.hpp"
#include "effectswitch/glyphs.hpp"
#include "effectswitch/ocr.hpp"
#include "effectswitch/rows.hpp"
#include "effectswitch/scale.hpp"
#include "effectswitch/selection.hpp"
#include "effectswitch/toggle.hpp"
#include "platform/shcore.hpp"

namespace py = pybind11;
using ox::bind::to_int;
using namespace effectswitch;

namespace {

using Gray = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>;

// The templates, decoded once at import.
Glyphs& glyphs() {
  // Empty until the module's import assigns the decoded set.
  static Glyphs g;
  return g;
}

// hostcontrol, kept for the life of the process.
py::module_& host() {
  // Allocated and not deleted, so no static destructor drops a Python reference after the
  // interpreter has shut down.
  static auto* m = new py::module_();
  return *m;
}

// int() of a pixel coordinate, held within a range far beyond any screen so
// that it neither wraps on the way to int nor overflows with an offset added.
int coord(const py::handle& v) {
  // The limit is 1073741824: a coordinate of 3000000000 is held there, and adding 440 to it still
  // fits in an int.
  constexpr std::int64_t limit = std::int64_t{1} << 30;
  return static_cast<int>(std::clamp(to_int(v), -limit, limit));
}

// A view of a two-dimensional grey array; `keep` must outlive it.
cv::Mat mat_of(const py::handle& v, Gray& keep) {
  // An array that is already contiguous and 8-bit is used as it is; other layouts and types are
  // converted to a new array, and the Mat then points into that one.
  keep = Gray::ensure(v);
  if (!keep) throw py::error_already_set();
  if (keep.ndim() != 2) throw py::value_error("the grey image must be two-dimensional");
  // No row step is passed, so OpenCV takes the rows as packed without padding, which the c_style
  // flag of Gray ensures.
  return cv::Mat(static_cast<int>(keep.shape(0)), static_cast<int>(keep.shape(1)), CV_8U,
                 const_cast<std::uint8_t*>(keep.data()));
}

Gray array_of(const cv::Mat& m) {
  Gray out({m.rows, m.cols});
  cv::Mat view(m.rows, m.cols, CV_8U, out.mutable_data());
  // This fills out only because view already has m's size and type; with a type other than CV_8U,
  // copyTo would allocate a new buffer and leave out untouched.
  m.copyTo(view);
  return out;
}

py::list rows_to_py(const std::vector<Row>& rows) {
  py::list out;
  for (const Row& r : rows) out.append(py::make_tuple(r.y, r.x, r.state));
  return out;
}

// Reads the (y, x, state) order that rows_to_py writes, so a list from find_rows can be passed
// back in.
std::vector<Row> rows_of(const py::handle& v) {
  std::vector<Row> rows;
  for (auto item : v) {
    auto t = py::reinterpret_borrow<py::sequence>(item);
    rows.push_back({coord(t[0]), coord(t[1]), t[2].cast<std::string>()});
  }
  return rows;
}

// The last `count` of the caller's rows, as a new list of the same objects.
py::list tail(const py::object& rows, std::size_t count) {
  py::list all(rows);
  py::list out;
  // count must not exceed the list's size, or the unsigned subtraction wraps. The callers pass the
  // length of a suffix of the same rows: with 6 rows and a count of 4, copying starts at index 2.
  for (std::size_t i = all.size() - count; i < all.size(); ++i) out.append(all[i]);
  return out;
}

// None and 0 differ: without a base, added falls back to user_rows, while base 0 keeps the whole
// list.
std::optional<long long> base_of(const py::object& base) {
  if (base.is_none()) return std::nullopt;
  return to_int(base);
}

Band band_of(const py::handle& v) {
  auto t = py::reinterpret_borrow<py::sequence>(v);
  return {coord(t[0]), coord(t[1])};
}

// hostcontrol's window list and focusing, looked up on the module at each
// call; they take the interpreter lock that the calls of selected and toggle
// let go while they wait.
Editor python_editor() {
  Editor e;
  e.windows = [] {
    // Declared first, so it is released last: the Python list and its items are dropped under the
    // lock, and only plain handles leave the scope.
    py::gil_scoped_acquire acquire;
    std::vector<Hwnd> ws;
    for (auto h : host().attr("_windows")()) ws.push_back(static_cast<Hwnd>(h.cast<unsigned long long>()));
    return ws;
  };
  e.foreground = [](Hwnd h) {
    py::gil_scoped_acquire acquire;
    host().attr("_foreground")(py::int_(h));
  };
  return e;
}

py::tuple grab_py(const py::object& h) {
  // The mask conversion reduces modulo 2^64 instead of raising OverflowError, so a handle held as
  // a negative int keeps its bit pattern.
  Capture c = grab(static_cast<Hwnd>(PyLong_AsUnsignedLongLongMask(py::int_(h).ptr())));
  return py::make_tuple(array_of(c.gray), c.left, c.top);
}

// dpi: the dots per inch the capture's display draws at; the templates are
// scaled to it.
py::list find_rows_py(const py::object& gray, const py::object& th, const py::object& dpi) {
  Gray keep;
  double limit = ox::bind::to_float(th);
  Glyphs scaled = at_dpi(glyphs(), coord(dpi));
  cv::Mat m = mat_of(gray, keep);
  std::vector<Row> rows;
  {
    // The search touches only C++ data here. keep lives outside this block, so the pixels stay
    // alive meanwhile and its reference is dropped with the lock held; rows_to_py also needs the
    // lock back.
    py::gil_scoped_release release;
    rows = find_rows(scaled, m, limit);
  }
  return rows_to_py(rows);
}

py::list bands_py(const py::object& gray, const py::object& gx, const py::object& y0, const py::object& y1,
                  const py::object& ref) {
  Gray keep;
  // Left empty for None, in which case bands compares against the median of the rows it scans.
  std::optional<double> r;
  if (!ref.is_none()) r = ox::bind::to_float(ref);
  py::list out;
  for (const Band& b : bands(mat_of(gray, keep), coord(gx), coord(y0), coord(y1), r))
    out.append(py::make_tuple(b.first, b.last));
  return out;
}

py::object param_band_py(const py::object& gray, const py::object& rows, const py::object& top) {
  Gray keep;
  std::vector<Row> list = rows_of(rows);
  std::int64_t i = to_int(top);
  // There is no dpi argument here: the badge height is that of the templates at 96 dpi.
  auto b = param_band(glyphs(), mat_of(gray, keep), list, i);
  if (!b) return py::none();
  return py::make_tuple(b->first, b->last);
}

std::string ocr_py(const py::object& gray, const py::object& gx, const py::object& band) {
  Gray keep;
  cv::Mat m = mat_of(gray, keep);
  int x = coord(gx);
  Band b = band_of(band);
  // Declared last and so destroyed first: the lock is back before keep drops its reference to the
  // array.
  py::gil_scoped_release release;
  return ocr(m, x, b);
}

// The fields add up to 40 bytes without padding: nine of 4 bytes, and two of 2 bytes that sit side
// by side.
void define_record_layout(py::module_& m) {
  py::dict scope;
  py::exec(R"(
import ctypes
class _BI(ctypes.Structure):
    _fields_ = [("s", ctypes.c_uint32), ("w", ctypes.c_int32), ("h", ctypes.c_int32),
                ("p", ctypes.c_uint16), ("b", ctypes.c_uint16), ("c", ctypes.c_uint32),
                ("si", ctypes.c_uint32), ("x", ctypes.c_int32), ("y", ctypes.c_int32),
                ("u", ctypes.c_uint32), ("i", ctypes.c_uint32)]
)",
           scope);
  py::object bi = scope["_BI"];
  // The scope passed to exec has no __name__ of its own, so without this the class would not name
  // this module as its home.
  bi.attr("__module__") = m.attr("__name__");
  m.attr("_BI") = bi;
}

}  // namespace

OX_MODULE(effectswitch, m) {
  py::module_::import("numpy");
  host() = py::module_::import("hostcontrol");
  py::object tpl = py::module_::import("switchmarks").attr("TPL");
  try {
    // Has to come before the first capture, since Windows gives a process that is not per-monitor
    // aware scaled window coordinates. Windows accepts the setting once per process and refuses
    // later calls.
    ox::platform::SetProcessDpiAwareness(ox::platform::process_per_monitor_dpi_aware);
  } catch (const std::exception&) {
    // The process keeps the awareness it has.
  }

  // The dict's order becomes the template order. It matters for ties: find_rows sorts its hits
  // stably, so of two equal scores the earlier template's comes first.
  std::vector<std::pair<std::string, std::string>> pngs;
  for (auto [name, text] : tpl.cast<py::dict>())
    pngs.emplace_back(name.cast<std::string>(), ox::base64_decode(text.cast<std::string>()));
  // A badge that does not decode, or a set without "on", makes the import itself fail here.
  glyphs() = decode_glyphs(pngs);
  py::dict t;
  for (const auto& [name, image] : glyphs().templates) t[py::str(name)] = array_of(image);
  // These arrays are copies, so changing _T from Python does not alter the templates used for
  // matching.
  m.attr("_T") = t;
  m.attr("TH") = glyphs().th;
  m.attr("TW") = glyphs().tw;
  define_record_layout(m);
  m.attr("OCR_PS") = py::str(std::string(OCR_PS));
  m.attr("hostcontrol") = host();

  m.def("grab", &grab_py, py::arg("h"));
  m.def("find_rows", &find_rows_py, py::arg("gray"), py::arg("th") = default_threshold, py::arg("dpi") = base_dpi);
  m.def(
      "user_rows", [](const py::object& rows) { return tail(rows, user_rows(rows_of(rows)).size()); },
      py::arg("rows"));
  m.def(
      "_click",
      [](const py::object& x, const py::object& y) {
        click(coord(x), coord(y));
      },
      py::arg("x"), py::arg("y"));
  m.def(
      "_added",
      [](const py::object& rows, const py::object& base) {
        return tail(rows, added(rows_of(rows), base_of(base)).size());
      },
      py::arg("rows"), py::arg("base"));
  m.def(
      "selected",
      [](const py::object& base) {
        auto b = base_of(base);
        ox::Json record;
        {
          // record holds no Python objects and can be filled without the lock. The block ends
          // before to_py, which needs the lock again.
          py::gil_scoped_release release;
          record = selected(glyphs(), python_editor(), b);
        }
        return ox::bind::to_py(record);
      },
      py::arg("base") = py::none());
  m.def("_bands", &bands_py, py::arg("gray"), py::arg("gx"), py::arg("y0"), py::arg("y1"), py::arg("ref") = py::none());
  m.def("_param_band", &param_band_py, py::arg("gray"), py::arg("rows"), py::arg("top"));
  m.def("_ocr", &ocr_py, py::arg("gray"), py::arg("gx"), py::arg("band"));
  m.def(
      "toggle",
      [](const py::object& j, const py::object& hide, const py::object& verify, const py::object& base) {
        // None stays distinct from False: h is then empty rather than false.
        std::optional<bool> h;
        if (!hide.is_none()) h = ox::bind::truth(hide);
        auto row = to_int(j);
        bool again = ox::bind::truth(verify);
        auto b = base_of(base);
        ox::Json record;
        {
          py::gil_scoped_release release;
          record = toggle(glyphs(), python_editor(), row, h, again, b);
        }
        return ox::bind::to_py(record);
      },
      py::arg("j"), py::arg("hide"), py::arg("verify") = true, py::arg("base") = py::none());
}
