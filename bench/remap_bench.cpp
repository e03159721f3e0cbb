// Times apply and read_curve on a project of about 30 MB of text whose
// sequence holds 3,000 video clips and 3,000 audio items, for 1,000, 2,000 and
// 4,000 rippled items, so that the growth shows; apply before (the copy
// checked, then compressed, on one thread) and after (compressed on every core
// while it is checked), also on a 6 MB project. The compression alone is set
// against single-threaded zlib level 9.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cpus.hpp"
#include "common/error.hpp"
#include "common/gzip.hpp"
#include "common/gzip_parallel.hpp"
#include "common/replace.hpp"
#include "remap/apply.hpp"
#include "remap/guard.hpp"
#include "remap/project.hpp"
#include "remap/read_curve.hpp"
#include "remap/ripple.hpp"

namespace {

// Must stay at or below 100000: project() numbers each kind of object from its own multiple of
// 100000, and more clips would make the ranges overlap.
constexpr int kClips = 3000;
constexpr std::int64_t kClip = 2 * remap::TICKS;
constexpr std::int64_t kFrame = remap::TICKS / 25;

std::string item(const char* kind, int id, std::int64_t start, int sub) {
  std::string x = "\t<" + std::string(kind) + "ClipTrackItem ObjectID=\"" + std::to_string(id) +
                  "\" ClassID=\"368b0406-29e4-4b9c-9b9d-8d1b0f6e2a3c\" Version=\"8\">\n\t\t<ClipTrackItem Version=\"8\">\n"
                  "\t\t\t<TrackItem Version=\"4\">\n";
  // Start is left out at zero, so the first item of each track has only an End; the second starts
  // at kClip, where the first ends.
  if (start) x += "\t\t\t\t<Start>" + std::to_string(start) + "</Start>\n";
  x += "\t\t\t\t<End>" + std::to_string(start + kClip) + "</End>\n\t\t\t</TrackItem>\n\t\t\t<SubClip ObjectRef=\"" +
       std::to_string(sub) + "\"/>\n\t\t</ClipTrackItem>\n\t</" + kind + "ClipTrackItem>\n";
  return x;
}

// Builds the text in three parts: the sequence with its two tracks, the clips behind them, then
// filler until `bytes` is reached. The last filler object and the closing tag are added whole, so
// the result ends slightly above `bytes`.
std::string project(std::size_t bytes) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PremiereData Version=\"3\">\n"
                  "\t<Sequence ObjectUID=\"seq\" Version=\"11\">\n\t\t<Name>Main</Name>\n"
                  "\t\t<Second ObjectRef=\"1\"/>\n\t\t<Second ObjectRef=\"2\"/>\n\t</Sequence>\n"
                  "\t<VideoTrackGroup ObjectID=\"1\"><Track Index=\"0\" ObjectURef=\"vt\"/></VideoTrackGroup>\n"
                  "\t<AudioTrackGroup ObjectID=\"2\"><Track Index=\"0\" ObjectURef=\"at\"/></AudioTrackGroup>\n";
  for (const char* track : {"vt", "at"}) {
    s += std::string("\t<") + (track[0] == 'v' ? "Video" : "Audio") + "ClipTrack ObjectUID=\"" + track + "\">\n";
    // These references must match the ObjectIDs passed to item() below: entry 7 is 100007 on the
    // video track and 200007 on the audio track.
    for (int i = 0; i < kClips; ++i)
      s += "\t\t<TrackItem Index=\"" + std::to_string(i) + "\" ObjectRef=\"" +
           std::to_string((track[0] == 'v' ? 100000 : 200000) + i) + "\"/>\n";
    s += std::string("\t</") + (track[0] == 'v' ? "Video" : "Audio") + "ClipTrack>\n";
  }
  for (int i = 0; i < kClips; ++i) {
    // The video and audio items of one index cover the same span and share SubClip 300000 + i,
    // which leads on to VideoClip 400000 + i.
    s += item("Video", 100000 + i, i * kClip, 300000 + i);
    s += item("Audio", 200000 + i, i * kClip, 300000 + i);
    s += "\t<SubClip ObjectID=\"" + std::to_string(300000 + i) + "\"><Clip ObjectRef=\"" + std::to_string(400000 + i) +
         "\"/></SubClip>\n\t<VideoClip ObjectID=\"" + std::to_string(400000 + i) +
         "\">\n\t\t<Clip Version=\"18\"><Source ObjectRef=\"9\"/>\n\t\t\t<InPoint>0</InPoint>\n\t\t\t<OutPoint>" +
         std::to_string(4 * remap::TICKS) + "</OutPoint>\n\t\t</Clip>\n\t</VideoClip>\n";
  }
  // The rest of a big project: media, effects and their parameters.
  unsigned seed = 1;
  for (int id = 500000; s.size() < bytes; ++id) {
    // The fixed first seed gives the same text on each run, while the changing numbers keep the
    // filler from being one repeated block. The first step gives 1103527590, hence "Opacity 228"
    // and a current value of 27590.
    seed = seed * 1103515245 + 12345;
    s += "\t<VideoComponentParam ObjectID=\"" + std::to_string(id) +
         "\" ClassID=\"fe47129e-6c94-4fc0-95d5-c056a517aaf3\" Version=\"10\">\n\t\t<Name>Opacity " +
         std::to_string(seed % 977) + "</Name>\n\t\t<CurrentValue>" + std::to_string(seed % 100000) +
         "</CurrentValue>\n\t\t<Keyframes>" + std::to_string(seed) + ",0.5,6,0,0,0,0,0;</Keyframes>\n"
         "\t</VideoComponentParam>\n";
  }
  return s + "</PremiereData>\n";
}

template <class F>
double seconds(F f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best of three runs.
template <class F>
double best_seconds(F f) {
  // `f` really runs three times, so whatever it assigns by reference comes from the last run, not
  // from the fastest.
  return std::min({seconds(f), seconds(f), seconds(f)});
}

// apply on one thread and on every core, with the ratio.
remap::ApplyResult apply_before_after(remap::ApplyRequest rq, const std::string& label) {
  // Both settings write the same `dst`, and the result returned is that of the last run with
  // `threads` at 0. `rq` is a copy, so the caller's request is unchanged.
  remap::ApplyResult r;
  rq.threads = 1;
  double before = best_seconds([&] { r = remap::apply(rq); });
  rq.threads = 0;
  double after = best_seconds([&] { r = remap::apply(rq); });
  std::printf("apply, %s: before %.3f s, after %.3f s (%.2f of before)\n", label.c_str(), before, after,
              after / before);
  return r;
}

remap::ApplyRequest ramp_request(const std::string& src, const std::string& dst, int rippled) {
  // A ramp from normal speed to half speed: the clip grows, everything after it moves.
  remap::ApplyRequest rq;
  rq.pts.points = {{0, 0}, {1, 0.25}, {3, 1}};
  rq.pts.size = 3;
  // For 1000 rippled items this is 3000 - 500 - 1 = 2499, leaving clips 2500 to 2999, 500 on each
  // track. `rippled` has to be even and at most 5998 for the count to be exact and the index not
  // negative.
  int clip = kClips - rippled / 2 - 1;  // a video and an audio item move per later clip
  rq.src = src;
  rq.dst = dst;
  rq.start = remap::Number(clip * kClip);
  rq.end = remap::Number((clip + 1) * kClip);
  rq.frame_ticks = remap::Number(kFrame);
  rq.seq = "seq";
  return rq;
}

}  // namespace

int run() {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "remap_bench";
  fs::create_directories(dir);
  const std::string src = (dir / "big.prproj").string(), dst = (dir / "copy.prproj").string();
  const std::string text = project(30'000'000);
  ox::atomic_write(src, ox::gzip_compress(text, 6), ".part");
  std::printf("project: %.1f MB of text, %d clips and %d audio items in the sequence\n", text.size() / 1e6, kClips,
              kClips);

  // Each part is timed once. C++ does not fix the order in which arguments are evaluated, so
  // either may run first; neither needs the other's result.
  std::printf("parts:  read %.3f s   wellformed %.3f s\n", seconds([&] { remap::read_text(src); }),
              seconds([&] { remap::wellformed(text); }));
  // Both outputs are kept to compare their sizes: 101 parallel bytes against 100 from one thread
  // would print +1.00%.
  std::string one, all;
  double t1 = best_seconds([&] { one = ox::gzip_compress(text, 9); });
  double tn = best_seconds([&] { all = ox::gzip_compress_parallel(text); });
  std::printf("gzip level 9: zlib on one thread %.3f s, every usable core (%u) %.3f s (%.1fx), size %+.2f%%\n", t1,
              ox::usable_cpus(), tn, t1 / tn, 100.0 * (double(all.size()) / one.size() - 1));

  remap::ApplyRequest last;
  remap::ApplyResult r;
  for (int rippled : {1000, 2000, 4000}) {
    last = ramp_request(src, dst, rippled);
    r = apply_before_after(last, std::to_string(rippled) + " rippled items");
  }
  // Reads back the copy written by the 4000-item run, over r.ticks from the start of the ramped
  // clip. This has to precede the small project's runs, which overwrite the same `dst`.
  double t = seconds([&] { 
    remap::CurveQuery q;
    q.src = dst;
    q.start = last.start.as_int();
    q.end = *q.start + r.ticks;
    q.seq = "seq";
    remap::read_curve(q);
   });
  std::printf("read_curve: %.3f s\n", t);

  // The ripple step alone, against moving the items one by one (100 of them).
  std::vector<std::string> ids;
  // Takes the last 50 clips on both tracks, 100 ids, to be moved by one kFrame from the start of
  // clip 2950. `text` is const, so both methods get the same input.
  for (int i = kClips - 50; i < kClips; ++i) {
    ids.push_back(std::to_string(100000 + i));
    ids.push_back(std::to_string(200000 + i));
  }
  remap::Number from((kClips - 50) * kClip), d(kFrame);
  double fast = seconds([&] { remap::ripple(text, ids, "", from, d); });
  double slow = seconds([&] { remap::ripple_one_by_one(text, ids, "", from, d); });
  std::printf("ripple of 100 items: one pass %.4f s, one by one %.3f s (%.0fx)\n", fast, slow, slow / fast);

  const std::string small_src = (dir / "small.prproj").string();
  ox::atomic_write(small_src, ox::gzip_compress(project(6'000'000), 6), ".part");
  apply_before_after(ramp_request(small_src, dst, 2000), "6 MB project, 2000 rippled items");
  fs::remove_all(dir);
  return 0;
}

int main() {
  try {
    return run();
  } catch (const ox::Error& e) {
    std::fprintf(stderr, "%s\n", e.report().c_str());
    return 1;
  }
}
