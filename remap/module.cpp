/*
 * Binds the remapping core to Python: each binding turns Python objects into plain C++ values,
 * calls the core and builds Python results from what comes back. apply and read_curve fill a whole
 * request while they hold the GIL and release it just around the core call, so nothing in that
 * scope may touch a Python object. Some bad arguments are not raised at once but stored in the
 * request as faults, and travel to the core beside the good values. Text positions are returned as
 * character offsets, since the core counts UTF-8 bytes and a Python str counts code points.
 */
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "bind/module.hpp"
#include "bind/values.hpp"
#include "remap/apply.hpp"
#include "remap/guard.hpp"
#include "remap/keyframes.hpp"
#include "remap/project.hpp"
#include "remap/read_curve.hpp"

namespace py = pybind11;
using ox::bind::index_within_64;
using ox::bind::to_float;
using ox::bind::to_path;
using ox::bind::to_real;
using ox::bind::to_str;
using ox::bind::truth;
using ox::bind::type_name;

namespace {

// number appends ", not TYPE" to either of these texts, so both have to read on into that ending.
const char* const kPercentD = "%d format: a real number is required";
const char* const kFrameTicks = "frame_ticks must be a real number";

// Python's float() parses text such as "12", so number and tick rule these types out before they
// fall back on to_float.
bool is_text(py::handle v) { return PyUnicode_Check(v.ptr()) || PyBytes_Check(v.ptr()) || PyByteArray_Check(v.ptr()); }

// A number taking part in tick arithmetic: int or float.
remap::Number number(py::handle v, const char* what) {
  if (PyFloat_Check(v.ptr())) return PyFloat_AS_DOUBLE(v.ptr());
  if (PyIndex_Check(v.ptr())) {
    // An int beyond 64 bits is an error here, while tick turns it into NaN: this value is
    // calculated with or written out, a tick is merely compared.
    auto i = index_within_64(v);
    if (!i) throw remap::tick_overflow();
    return *i;
  }
  // Types with a float conversion but no index, such as Decimal, become floats.
  if (!is_text(v) && PyNumber_Check(v.ptr())) return to_float(v);
  throw ox::Error::type(std::string(what) + ", not " + type_name(v));
}

// A tick to compare with the project's: values that equal no int of 64 bits
// (larger ints, text, None) are NaN, which equals nothing.
remap::Number tick(py::handle v) {
  if (PyFloat_Check(v.ptr())) return PyFloat_AS_DOUBLE(v.ptr());
  if (PyIndex_Check(v.ptr())) {
    if (auto i = index_within_64(v)) return *i;
  } else if (!is_text(v) && PyNumber_Check(v.ptr())) {
    return to_float(v);
  }
  return std::nan("");
}

// Turns a caught Python exception into a core error that can be stored in a request and outlive
// the handler. Subclasses match too, and a type not listed becomes a value error with the same
// message.
ox::Error as_core_error(py::error_already_set& e) {
  std::string message = py::str(e.value()).cast<std::string>();
  if (e.matches(PyExc_IndexError)) return ox::Error::index(message);
  // str() of a KeyError is the repr of its key, quotes included; args[0] gives the bare key.
  if (e.matches(PyExc_KeyError)) return ox::Error::key(py::str(e.value().attr("args")[py::int_(0)]).cast<std::string>());
  if (e.matches(PyExc_TypeError)) return ox::Error::type(message);
  if (e.matches(PyExc_OverflowError)) return {ox::ErrorKind::OverflowError, message};
  return ox::Error::value(message);
}

// The points of a curve up to the first one that is not a pair of numbers.
remap::Curve curve(py::handle pts) {
  // Keeps the points read before a failure together with the fault: [(0, 0), (1,)] gives size 2,
  // one point and an index error. Only Python exceptions become faults; any other exception leaves
  // the function.
  remap::Curve c;
  try {
    Py_ssize_t n = PyObject_Length(pts.ptr());
    // A negative length means a Python exception is pending. Clearing sized tells an object
    // without a length from a curve with a bad point.
    if (n < 0) {
      c.sized = false;
      throw py::error_already_set();
    }
    c.size = static_cast<std::size_t>(n);
    for (Py_ssize_t i = 0; i < n; ++i) {
      // PySequence_GetItem returns a new reference, so it is stolen, not borrowed; otherwise each
      // point would leak.
      py::object p = py::reinterpret_steal<py::object>(PySequence_GetItem(pts.ptr(), i));
      if (!p) throw py::error_already_set();
      py::object t = p[py::int_(0)], s = p[py::int_(1)];
      c.points.push_back({to_real(t), to_real(s)});
    }
  } catch (py::error_already_set& e) {
    c.fault = as_core_error(e);
  }
  return c;
}

// For callers with no request to carry a fault: it is thrown, so a curve that returns is complete.
std::vector<remap::Point> all_points(py::handle pts) {
  remap::Curve c = curve(pts);
  if (c.fault) throw *c.fault;
  return c.points;
}

// seq as a search limit: None searches everything; a value that is not text
// can equal no ObjectUID, and no ObjectUID holds a double quote.
std::optional<std::string> sequence(py::handle seq) {
  if (seq.is_none()) return std::nullopt;
  if (PyUnicode_Check(seq.ptr())) {
    Py_ssize_t n = 0;
    if (const char* text = PyUnicode_AsUTF8AndSize(seq.ptr(), &n)) return std::string(text, static_cast<std::size_t>(n));
    PyErr_Clear();  // a lone surrogate, which no ObjectUID of a UTF-8 file holds
  }
  // Any truthy value left over, a str with a lone surrogate among them, becomes a double quote. As
  // a limit it equals no uid, so find_item searches an empty pool and finds nothing.
  return truth(seq) ? "\"" : "";
}

// The sequence's new name when one is given, or why it cannot go into the text.
void new_name(py::handle name, remap::ApplyRequest& rq) {
  if (!truth(name)) return;
  if (!PyUnicode_Check(name.ptr())) {
    rq.name_fault = ox::Error::type("can only concatenate str (not \"" + type_name(name) + "\") to str");
    return;
  }
  Py_ssize_t n = 0;
  const char* text = PyUnicode_AsUTF8AndSize(name.ptr(), &n);
  if (!text) {
    // Constructing error_already_set also clears Python's error indicator, which must not stay set
    // when this function returns normally.
    py::error_already_set e;  // a lone surrogate: the copy could not be encoded
    rq.name_fault = ox::Error::value(py::str(e.value()).cast<std::string>());
    return;
  }
  rq.name = std::string(text, static_cast<std::size_t>(n));
}

// Character offsets of the host's str from byte offsets of its UTF-8 text.
std::size_t chars(std::string_view s, std::size_t bytes) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so this counts the bytes that start a
  // character. For "é" the byte C3 counts and A9 does not: byte offset 2 becomes character offset
  // 1.
  for (std::size_t i = 0; i < bytes; ++i) n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
  return n;
}

py::tuple span(std::string_view s, remap::Span sp) {
  std::size_t a = chars(s, sp.start);
  // The end is counted onward from the start, so the text before the span is scanned once, not
  // twice.
  return py::make_tuple(a, a + chars(s.substr(sp.start), sp.end - sp.start));
}

// The bytes of a bytes-like object.
class Bytes {
 public:
  // If the request fails, the constructor throws and the destructor does not run, so a view never
  // obtained is not released.
  explicit Bytes(py::handle v) {
    if (PyObject_GetBuffer(v.ptr(), &view_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
  }
  ~Bytes() { PyBuffer_Release(&view_); }
  // A copy would release the same buffer a second time.
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  std::string_view view() const { return {static_cast<const char*>(view_.buf), static_cast<std::size_t>(view_.len)}; }

 private:
  Py_buffer view_{};
};

py::object number_object(const remap::Number& n) {
  return n.is_int() ? py::object(py::int_(n.as_int())) : py::object(py::float_(n.as_float()));
}

py::dict apply(py::object src, py::object dst, py::object start, py::object end, py::object pts,
               py::object frame_ticks, py::object seq, py::object src_len, py::object name) {
  remap::ApplyRequest rq;
  rq.src = to_path(src);
  rq.dst = to_path(dst);
  rq.start = tick(start);
  rq.end = tick(end);
  rq.pts = curve(pts);
  try {
    // An ox::Error, as number throws for a wrong type or an oversized int, is stored for the core;
    // a Python exception from the conversion goes straight to the caller.
    rq.frame_ticks = number(frame_ticks, kFrameTicks);
  } catch (const ox::Error& e) {
    rq.frame_ticks_fault = e;
  }
  rq.seq = sequence(seq);
  // This is Python's own src_len > 0, so an unorderable value such as None raises. Zero, negative
  // values and NaN all end up as 0.
  int positive = PyObject_RichCompareBool(src_len.ptr(), py::int_(0).ptr(), Py_GT);
  if (positive < 0) throw py::error_already_set();
  rq.src_len = positive ? to_float(src_len) : 0;
  new_name(name, rq);
  remap::ApplyResult r;
  {
    // The inner block ends before the dict is built, because the GIL must be held again by then.
    py::gil_scoped_release unlocked;
    r = remap::apply(rq);
  }
  py::dict out;
  out["ticks"] = r.ticks;
  out["seconds"] = r.seconds;
  out["delta"] = number_object(r.delta);
  out["srcLen"] = r.src_len;
  out["rows"] = r.rows;
  return out;
}

py::dict read_curve(py::object src, py::object start, py::object end, py::object seq, py::object max_kf) {
  remap::CurveQuery q;
  q.src = to_path(src);
  try {
    // Both conversions share one fault: if start fails, end is not converted.
    q.start = ox::bind::int_within_64(start);
    q.end = ox::bind::int_within_64(end);
  } catch (py::error_already_set& e) {
    q.ticks_fault = as_core_error(e);
  }
  try {
    q.max_kf = to_real(max_kf);
  } catch (py::error_already_set& e) {
    // Only a wrong type is deferred; other Python exceptions are raised here.
    if (!e.matches(PyExc_TypeError)) throw;
    q.max_kf_fault = ox::Error::type("'<=' not supported between instances of 'int' and '" + type_name(max_kf) + "'");
  }
  q.seq = sequence(seq);
  remap::CurveReading r;
  {
    py::gil_scoped_release unlocked;
    r = remap::read_curve(q);
  }
  py::dict out;
  out["has"] = r.has;
  // Without a curve the dict holds "has" alone, so callers must test it before reading another
  // key.
  if (!r.has) return out;
  out["len"] = r.len;
  out["srcLen"] = r.src_len;
  py::list points;
  for (auto [x, y] : r.pts) {
    py::list point;
    point.append(x);
    point.append(y);
    points.append(point);
  }
  out["pts"] = points;
  out["rows"] = r.rows;
  out["err"] = r.err;
  return out;
}

}  // namespace

OX_MODULE(remap, m) {
  m.attr("np") = py::module_::import("numpy");
  m.attr("TICKS") = remap::TICKS;
  m.attr("ID") = "ObjectID=\"(\\d+)\"";

  m.def("_read_bytes", [](py::object path) { return py::bytes(remap::read_bytes(to_path(path))); }, py::arg("path"));
  m.def("_read", [](py::object path) { return remap::read_text(to_path(path)); }, py::arg("path"));
  m.def("_block", [](const std::string& s, py::object tag, py::object oid) {
    // A Python str arrives as its UTF-8 bytes; span converts the offsets so that s[a:b] in Python
    // cuts out the same element.
    return span(s, remap::block(s, to_str(tag), to_str(oid)));
  }, py::arg("s"), py::arg("tag"), py::arg("oid"));
  m.def("_sequences", [](const std::string& s) {
    py::dict out;
    for (auto& [uid, ids] : remap::sequences(s)) out[py::str(uid)] = py::cast(ids);
    return out;
  }, py::arg("s"));
  m.def("_item", [](const std::string& s, py::object iid) {
    remap::ItemSpan it = remap::item(s, to_str(iid));
    py::tuple sp = span(s, it.span);
    return py::make_tuple(it.tag, sp[0], sp[1]);
  }, py::arg("s"), py::arg("iid"));
  m.def("_se", [](const std::string& x) {
    auto [st, en] = remap::start_end(x);
    return py::make_tuple(st, en);
  }, py::arg("x"));
  m.def("_set_se", [](const std::string& x, py::object st, py::object en) {
    return remap::set_start_end(x, number(st, kPercentD), number(en, kPercentD));
  }, py::arg("x"), py::arg("st"), py::arg("en"));
  m.def("find_item", [](const std::string& s, py::object start, py::object end, py::object seq) -> py::object {
    // start and end go through tick, so None or text finds nothing instead of raising.
    auto id = remap::find_item(s, tick(start), tick(end), sequence(seq));
    return id ? py::object(py::str(*id)) : py::object(py::none());
  }, py::arg("s"), py::arg("start"), py::arg("end"), py::arg("seq") = py::none());
  m.def("_clip_of", [](const std::string& s, py::object iid) { return span(s, remap::clip_of(s, to_str(iid))); },
        py::arg("s"), py::arg("iid"));
  m.def("_fmt", [](py::object x) { return remap::fmt(to_real(x)); }, py::arg("x"));
  // These flags convert other element types and layouts to contiguous doubles, which lets the next
  // line read the data as one flat run.
  m.def("_rdp", [](py::array_t<double, py::array::c_style | py::array::forcecast> v, py::object tol) {
    std::vector<double> values(v.data(), v.data() + v.size());
    return py::cast(remap::rdp(values, to_real(tol)));
  }, py::arg("v"), py::arg("tol"));
  m.def("native_rows", [](py::object pts, py::object src_len, py::object frame_ticks) {
    remap::NativeRows r = remap::native_rows(all_points(pts), to_real(src_len), number(frame_ticks, kFrameTicks));
    return py::make_tuple(r.text, r.ticks);
  }, py::arg("pts"), py::arg("src_len"), py::arg("frame_ticks"));
  // The temporary Bytes lives until the end of the full expression, which keeps the view valid
  // during the call.
  m.def("wellformed", [](py::object data) { return remap::wellformed(Bytes(data).view()); }, py::arg("data"));
  m.def("write_gz", [](py::object dst, py::object data) { remap::write_gz(to_path(dst), Bytes(data).view()); },
        py::arg("dst"), py::arg("data"));
  m.def("apply", &apply, py::arg("src"), py::arg("dst"), py::arg("start"), py::arg("end"), py::arg("pts"),
        py::arg("frame_ticks"), py::arg("seq") = py::none(), py::arg("src_len") = 0, py::arg("name") = py::none());
  m.def("read_curve", &read_curve, py::arg("src"), py::arg("start"), py::arg("end"), py::arg("seq") = py::none(),
        py::arg("max_kf") = 8);
}
