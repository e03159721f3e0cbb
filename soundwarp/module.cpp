/*
 * Binds the audio functions to Python. Each wrapper turns its Python arguments into C++ values or
 * arrays, runs the work, and builds the Python result from what comes back; the curve given to
 * render is the exception, converted by a callback in the middle of the work. Functions that run
 * ffmpeg or ffprobe also get the module's folder, looked up at call time.
 */
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bind/interrupt.hpp"
#include "bind/module.hpp"
#include "bind/values.hpp"
#include "common/error.hpp"
#include "common/hostops.hpp"
#include "soundwarp/media.hpp"
#include "soundwarp/render.hpp"
#include "soundwarp/stretch.hpp"
#include "soundwarp/tools.hpp"
#include "soundwarp/wav.hpp"

namespace py = pybind11;
using namespace py::literals;

namespace {

using Floats = py::array_t<float, py::array::c_style | py::array::forcecast>;

// The folder of the module's file, made absolute, asked afresh on each call;
// `name` is the name the module was imported under.
std::string folder_of(const std::string& name) {
  py::object file = py::module_::import("sys").attr("modules")[py::str(name)].attr("__file__");
  py::object path = py::module_::import("os.path");
  return ox::bind::to_path(path.attr("dirname")(path.attr("abspath")(file)));
}

std::vector<std::int64_t> stream_list(py::handle st) {
  std::vector<std::int64_t> counts;
  for (py::handle c : st) counts.push_back(ox::bind::to_int(c));
  return counts;
}

// A new array over the audio's own buffer, which it keeps alive.
Floats to_array(soundwarp::Audio&& audio) {
  const auto rows = static_cast<py::ssize_t>(audio.rows);
  const auto cols = static_cast<py::ssize_t>(audio.cols);
  // With no samples there is nothing to share, so NumPy allocates an array of the right shape and
  // no capsule is made.
  if (audio.buffer.empty()) return Floats({rows, cols});
  // Moving the audio to the heap gives the samples an owner that outlives this call; the capsule,
  // held as the array's base, deletes it when the last reference goes. rows and cols were read
  // above, before the move.
  auto* owner = new soundwarp::Audio(std::move(audio));
  py::capsule base(owner, [](void* p) { delete static_cast<soundwarp::Audio*>(p); });
  return Floats({rows, cols}, {cols * py::ssize_t(sizeof(float)), py::ssize_t(sizeof(float))},
                owner->data(), base);
}

// x as float32 rows by columns; shaped as n_in, ch = x.shape unpacks.
Floats two_dimensional(py::handle x) {
  Floats a = Floats::ensure(x);
  if (!a) throw py::error_already_set();
  if (a.ndim() != 2) throw ox::unpack_mismatch(2, static_cast<std::size_t>(a.ndim()));
  return a;
}

// Element 0 and element 1 of every point, as float().
soundwarp::Curve curve_of(py::handle pts) {
  soundwarp::Curve curve;
  for (py::handle p : pts) {
    py::object point = py::reinterpret_borrow<py::object>(p);
    curve.t.push_back(ox::bind::to_float(point[py::int_(0)]));
    curve.s.push_back(ox::bind::to_float(point[py::int_(1)]));
  }
  return curve;
}

std::vector<std::int64_t> streams(py::handle path, const std::string& here) {
  const std::string p = ox::bind::to_path(path);
  return ox::bind::interruptible([&] { return soundwarp::streams(p, here); });
}

Floats decode(py::handle path, py::handle start, py::handle end, py::handle st,
              const std::string& here) {
  // All arguments are converted before the lambda starts, which then works on C++ values alone.
  // The order of conversion also decides which of several bad arguments is reported first.
  const std::string p = ox::bind::to_path(path);
  const double from = ox::bind::to_real(start), to = ox::bind::to_real(end);
  const std::vector<std::int64_t> counts = stream_list(st);
  return to_array(ox::bind::interruptible([&] { return soundwarp::decode(p, from, to, counts, here); }));
}

Floats stretch(py::handle x, py::handle pts) {
  Floats a = two_dimensional(x);
  const soundwarp::Curve curve = curve_of(pts);
  soundwarp::Audio y;
  {
    // The GIL is held again when this scope ends, as to_array needs it to create Python objects.
    // The array a stays outside the scope and keeps the input samples alive meanwhile.
    py::gil_scoped_release unlocked;
    y = soundwarp::stretch(a.data(), static_cast<std::size_t>(a.shape(0)),
                           static_cast<std::size_t>(a.shape(1)), curve);
  }
  return to_array(std::move(y));
}

// Expects two dimensions, which write_wav below has checked, since shape(1) is read here without a
// test. The lock guard is declared after the array and so destroyed first, which means the GIL is
// back before the array drops its reference.
template <class T>
void write_wav_as(const std::string& path, py::handle y) {
  auto a = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(y);
  if (!a) throw py::error_already_set();
  py::gil_scoped_release unlocked;
  soundwarp::write_wav(path, a.data(), static_cast<std::size_t>(a.shape(0)),
                       static_cast<std::size_t>(a.shape(1)));
}

// float32 arrays are converted in float32, everything else in float64.
void write_wav(py::handle path, py::handle y) {
  const std::string p = ox::bind::to_path(path);
  // asarray also accepts nested lists. The dtype is read before the conversion to T, so integers
  // and float16 take the float64 path.
  py::object a = py::module_::import("numpy").attr("asarray")(y);
  const int ndim = a.attr("ndim").cast<int>();
  if (ndim < 2) throw ox::Error::index("tuple index out of range");
  if (ndim > 2) throw ox::Error::value("expected a two-dimensional array");
  if (a.attr("dtype").attr("name").cast<std::string>() == "float32")
    write_wav_as<float>(p, a);
  else
    write_wav_as<double>(p, a);
}

py::dict render(py::handle media, py::handle in_s, py::handle out_s, py::handle pts,
                py::handle dst, py::handle use, const std::string& here) {
  soundwarp::RenderRequest request;
  request.media = ox::bind::to_path(media);
  request.in_s = ox::bind::to_real(in_s);
  request.out_s = ox::bind::to_real(out_s);
  request.dst = ox::bind::to_path(dst);
  request.use = ox::bind::to_int(use);
  // The callback runs inside soundwarp::render, within interruptible, so it takes the GIL before
  // it touches pts. The captured handle holds no reference of its own; that suffices because
  // request ends with this call, while the caller still has the argument.
  request.curve = [pts]() {
    py::gil_scoped_acquire locked;
    return curve_of(pts);
  };
  const soundwarp::RenderResult result = ox::bind::interruptible([&] { return soundwarp::render(request, here); });
  py::dict record;
  record["ok"] = result.ok;
  // A caller must test ok first: channels and seconds exist only on success, why only on failure.
  if (!result.ok) {
    record["why"] = "no-sound";
  } else {
    record["channels"] = result.channels;
    record["seconds"] = result.seconds;
  }
  return record;
}

}  // namespace

OX_MODULE(soundwarp, m) {
  m.attr("np") = py::module_::import("numpy");
  m.attr("SR") = soundwarp::SR;
  m.attr("N") = soundwarp::N;
  m.attr("HS") = soundwarp::HS;
  m.attr("TOL") = soundwarp::TOL;
  // The tool lookup needs the module's folder, found through its name.
  const std::string name = m.attr("__name__").cast<std::string>();
  // The name is captured by value because the bound functions outlive this initialiser.
  auto here = [name] { return folder_of(name); };
  m.def("_ffmpeg", [here] { return soundwarp::ffmpeg_program(here()); });
  m.def("streams", [here](py::handle path) { return streams(path, here()); }, "path"_a);
  m.def("decode",
        [here](py::handle path, py::handle start, py::handle end, py::handle st) {
          return decode(path, start, end, st, here());
        },
        "path"_a, "start"_a, "end"_a, "st"_a);
  m.def("stretch", &stretch, "x"_a, "pts"_a);
  m.def("write_wav", &write_wav, "path"_a, "y"_a);
  m.def("render",
        [here](py::handle media, py::handle in_s, py::handle out_s, py::handle pts, py::handle dst,
               py::handle use) { return render(media, in_s, out_s, pts, dst, use, here()); },
        "media"_a, "in_s"_a, "out_s"_a, "pts"_a, "dst"_a, "use"_a = 0);
}
