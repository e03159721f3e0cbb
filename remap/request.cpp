/*
 * Turns a JSON request file into an ApplyRequest, and an ApplyResult into one JSON line.
 * read_request reads and checks the file, then request_of looks up the keys and hands the values
 * to converters that decide by JSON type. Rejections carry the error kinds and wording of the
 * Python host. Those for the two paths are thrown at once, while those for pts and frameTicks are
 * stored in the request.
 */
#include "remap/request.hpp"

#include <cmath>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/hostops.hpp"
#include "common/numtext.hpp"
#include "common/pytext.hpp"

namespace remap {

namespace {

// The host's name of the type json.loads gives for a value.
std::string type_name(const ox::Json& v) {
  if (v.is_null()) return "NoneType";
  if (v.is_bool()) return "bool";
  if (v.is_int()) return "int";
  if (v.is_float()) return "float";
  if (v.is_string()) return "str";
  if (v.is_array()) return "list";
  return "dict";
}

// Goes through the decimal digits, so 2 to the power 64 still becomes a double; a value past the
// double range raises OverflowError.
double big_int_value(const ox::BigInt& i) {
  auto v = ox::read_float(i.digits);
  if (!v || std::isinf(*v)) throw ox::Error(ox::ErrorKind::OverflowError, "int too large to convert to float");
  return *v;
}

// A tick to compare with the project's: what equals no 64-bit int is NaN.
Number tick(const ox::Json& v) {
  if (v.is_bool()) return std::int64_t{v.as_bool()};
  if (v.is_float()) return v.as_float();
  if (v.is_int() && std::holds_alternative<std::int64_t>(v.value())) return v.as_int();
  return std::nan("");
}

// Unlike tick, this refuses what has no 64-bit value or float: a larger int raises the overflow
// error, and text, null, a list or an object the unsupported operand error.
Number frame_ticks(const ox::Json& v) {
  if (v.is_bool()) return std::int64_t{v.as_bool()};
  if (v.is_float()) return v.as_float();
  if (v.is_int() && std::holds_alternative<std::int64_t>(v.value())) return v.as_int();
  if (v.is_int()) throw tick_overflow();
  throw ox::unsupported_operand("/", "float", type_name(v));
}

double real(const ox::Json& v) {
  if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  if (v.is_float()) return v.as_float();
  if (v.is_int()) {
    if (auto* i = std::get_if<std::int64_t>(&v.value())) return static_cast<double>(*i);
    return big_int_value(std::get<ox::BigInt>(v.value()));
  }
  throw ox::unsupported_operand("-", type_name(v), "float");
}

// Only the first two entries are read, x before y, so a bad x is reported ahead of a bad y and
// further entries are ignored.
Point point(const ox::Json& p) {
  if (!p.is_array()) {
    if (p.is_string()) throw ox::unsupported_operand("-", "str", "float");
    if (p.is_object()) throw ox::Error::key("0");
    throw ox::Error::type("'" + type_name(p) + "' object is not subscriptable");
  }
  const ox::JsonArray& a = p.as_array();
  if (a.size() < 2) throw ox::Error::index("list index out of range");
  return {real(a[0]), real(a[1])};
}

Curve curve(const ox::Json& pts) {
  Curve c;
  if (!pts.is_array()) {
    // Text and objects do have a length, so they get a size, and their fault is that of taking a
    // first point from them.
    if (!pts.is_string() && !pts.is_object()) {
      c.sized = false;
      c.fault = ox::Error::type("object of type '" + type_name(pts) + "' has no len()");
      return c;
    }
    c.size = pts.is_string() ? pts.as_string().size() : pts.as_object().size();
    c.fault = pts.is_string() ? ox::Error::index("string index out of range") : ox::Error::key("0");
    return c;
  }
  c.size = pts.as_array().size();
  try {
    // A bad point ends the loop but keeps those before it: [[0,0],"x",[1,1]] leaves size 3, one
    // point and the fault of "x".
    for (const ox::Json& p : pts.as_array()) c.points.push_back(point(p));
  } catch (const ox::Error& e) {
    c.fault = e;
  }
  return c;
}

std::string path(const ox::Json& v) {
  if (!v.is_string()) throw ox::Error::type("expected str, bytes or os.PathLike object, not " + type_name(v));
  return v.as_string();
}

// seq as a search limit; a value that is not text equals no ObjectUID, and
// no ObjectUID holds a double quote.
std::optional<std::string> sequence(const ox::Json* seq) {
  if (!seq || seq->is_null()) return std::nullopt;
  if (seq->is_string()) return seq->as_string();
  // The host's truth test for a value that is not text. An int beyond 64 bits counts as true,
  // because the type check fails before as_int is called.
  bool truth = seq->is_bool()    ? seq->as_bool()
               : seq->is_float() ? seq->as_float() != 0
               : seq->is_array() ? !seq->as_array().empty()
               : seq->is_object() ? !seq->as_object().empty()
               : !(std::holds_alternative<std::int64_t>(seq->value()) && seq->as_int() == 0);
  return truth ? "\"" : "";
}

}  // namespace

ApplyRequest request_of(const ox::Json& request) {
  if (!request.is_object()) {
    std::string t = type_name(request);
    if (request.is_array()) throw ox::Error::type("list indices must be integers or slices, not str");
    if (request.is_string()) throw ox::Error::type("string indices must be integers");
    throw ox::Error::type("'" + t + "' object is not subscriptable");
  }
  auto need = [&](const char* key) -> const ox::Json& {
    const ox::Json* v = request.find(key);
    if (!v) throw ox::Error::key(key);
    return *v;
  };
  // All six lookups come before any conversion, so a missing frameTicks is reported ahead of a src
  // of the wrong type.
  const ox::Json &src = need("src"), &dst = need("dst"), &start = need("start"), &end = need("end"),
                 &pts = need("pts"), &ft = need("frameTicks");
  ApplyRequest rq;
  rq.src = path(src);
  rq.dst = path(dst);
  rq.start = tick(start);
  rq.end = tick(end);
  rq.pts = curve(pts);
  try {
    rq.frame_ticks = frame_ticks(ft);
  } catch (const ox::Error& e) {
    rq.frame_ticks_fault = e;
  }
  rq.seq = sequence(request.find("seq"));
  return rq;
}

std::string result_line(const ApplyResult& r) {
  ox::JsonObject out;
  out.emplace_back("ticks", r.ticks);
  out.emplace_back("seconds", r.seconds);
  // Keeps the number's kind, so a whole float delta is written as 5.0 and not as 5.
  if (r.delta.is_int()) out.emplace_back("delta", r.delta.as_int());
  else out.emplace_back("delta", r.delta.as_float());
  out.emplace_back("srcLen", r.src_len);
  out.emplace_back("rows", static_cast<std::int64_t>(r.rows));
  return ox::json_dump(out);
}

ApplyRequest read_request(const std::vector<std::string>& args) {
  if (args.size() < 2) throw ox::Error::index("list index out of range");
  std::string text = ox::read_file(args[1]);
  // Checked before parsing, so text that is not UTF-8 is reported as such and not as a JSON fault.
  ox::require_utf8(text);
  return request_of(ox::json_parse(text));
}

}  // namespace remap
