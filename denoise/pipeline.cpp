#include "denoise/pipeline.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/interrupt.hpp"
#include "common/numtext.hpp"
#include "common/paths.hpp"
#include "common/process.hpp"
#include "common/pytext.hpp"
#include "common/replace.hpp"
#include "denoise/finish.hpp"
#include "denoise/pool.hpp"
#include "denoise/workdir.hpp"

namespace denoise {

namespace {

// The size of a regular file (not a link to one), or nothing when there is none.
std::optional<std::uintmax_t> file_size(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = ox::fs_path(path);
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec))) return std::nullopt;
  std::uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec) return std::nullopt;
  return size;
}

// The tag becomes part of a file name inside the output folder, never a path
// of its own.
void require_plain_tag(const std::string& tag) {
  if (tag.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos) throw ox::Error::value("bad tag");
}

void make_output_folder(const std::string& out_dir) {
  ox::require_no_nul(out_dir);
  if (out_dir.empty()) throw ox::Error::os(ENOENT, out_dir);
  ox::makedirs(out_dir);
}

// A WAV file counts its sizes in 32 bits. A cleaned file holds 3 bytes per
// sample at 48 kHz after the header ffmpeg writes for it (an extensible
// format chunk and an encoder note).
void require_wav_sized(double dur) {
  constexpr double kHeader = 102, kMaxFile = 4294967296.0;
  if (dur * 48000 * 3 + kHeader > kMaxFile)
    throw ox::Error::value("the range is too long: a cleaned file of " + ox::fixed(dur, 3) +
                           " s would pass the 4 GiB a WAV file can hold");
}

ox::RunResult run_captured(const std::vector<std::string>& argv, double timeout) {
  return ox::run(argv, {ox::Output::Capture, ox::Output::Capture, timeout});
}

// Suppresses the noise of `src` into `od`/in.wav and returns that path.
std::string suppress(const StreamJob& job, const Level& level, const std::string& work,
                     const std::string& src, const Limits& limits) {
  std::string name = "o";
  name += level.st ? std::to_string(*level.st) : "None";
  std::string od = ox::path_join(work, name);
  make_new_folder(od);
  ox::RunResult r = run_captured({job.df, "-D", "-a", ox::float_repr(level.db), "-o", od, src}, limits.suppress);
  std::string out = ox::path_join(od, "in.wav");
  if (r.status != 0 || !ox::exists(out))
    throw ox::Error::runtime("deep-filter failed: " + std::string(ox::last_chars(ox::utf8_ignore(r.err), 300)));
  return out;
}

// Renders `out` through the finishing chain into `dst`, and through the pad
// stage alone when that fails. Each attempt renders into a temporary file
// beside `dst`, which replaces `dst` only once the attempt has succeeded: a
// failed or killed run leaves an earlier cleaned file as it was. The
// temporary's name says no format, so "-f wav" does.
void render(const StreamJob& job, const Level& level, const std::string& out, const std::string& dst,
            const Limits& limits) {
  std::string pad = pad_stage(job.dur);
  std::string first = level.db > 0.05 ? finish_filter(job.ff, out, job.dur, limits.measure) : pad;
  for (const std::string& chain : {first, pad}) {
    ox::TempFile temp(dst);
    temp.hand_over();
    ox::RunResult r = run_captured({job.ff, "-hide_banner", "-loglevel", "error", "-y", "-i", ox::media_arg(out),
                                    "-af", chain, "-t", ox::fixed(job.dur, 3), "-ar", "48000", "-ac", "1", "-c:a",
                                    "pcm_s24le", "-f", "wav", ox::media_arg(temp.path())},
                                   limits.render);
    std::optional<std::uintmax_t> size = file_size(temp.path());
    if (r.status == 0 && size && *size > 1000) {
      temp.commit();
      return;
    }
  }
  throw ox::Error::runtime("could not write " + dst);
}

}  // namespace

std::string cleaned_name(const std::string& tag, std::optional<std::int64_t> st, std::int64_t pos) {
  std::string name = "Oxtavel_clean_" + tag + "_";
  if (st) name += std::to_string(*st) + "_";
  return name + std::to_string(pos) + ".wav";
}

StreamResult one_stream(const StreamJob& job, const Limits& limits) {
  require_wav_sized(job.dur);
  ox::refuse_special_file(job.path);  // ffmpeg would wait on a FIFO
  WorkFolder work;
  std::string src = ox::path_join(work.path(), "in.wav");
  run_captured({job.ff, "-hide_banner", "-loglevel", "error", "-y", "-ss", ox::fixed(job.start > 0.0 ? job.start : 0.0, 3),
             "-t", ox::fixed(job.dur, 3), "-i", ox::media_arg(job.path), "-map", "0:a:" + std::to_string(job.k), "-vn",
             "-ac", "1", "-ar", "48000", "-c:a", "pcm_f32le", ox::media_arg(src)},
            limits.extract);
  std::optional<std::uintmax_t> size = file_size(src);
  if (!size || *size < 1000) return std::nullopt;

  Cleaned result;
  for (const Level& level : job.levels) {
    ox::throw_if_interrupted();
    std::string out = level.db > 0.05 ? suppress(job, level, work.path(), src, limits) : src;
    ox::throw_if_interrupted();
    std::string dst = ox::path_join(job.out_dir, cleaned_name(job.tag, level.st, job.pos));
    render(job, level, out, dst, limits);
    auto same = std::find_if(result.begin(), result.end(), [&](const auto& e) { return e.first == level.st; });
    if (same != result.end())
      same->second = dst;
    else
      result.emplace_back(level.st, dst);
  }
  return result;
}

std::vector<StreamResult> run_streams(const Places& places, const std::string& path,
                                      const StreamRequest& streams, double start, double dur,
                                      const std::vector<Level>& levels, const std::string& out_dir,
                                      const std::string& tag, const Limits& limits) {
  std::optional<std::string> df = deep_filter(places);
  std::string ff = ffmpeg(places);
  if (!df) throw ox::Error::runtime("the noise removal model is not installed");
  require_wav_sized(dur);
  require_plain_tag(tag);
  make_output_folder(out_dir);
  remove_abandoned_work(out_dir);
  ox::require_no_nul(path);
  std::vector<std::int64_t> sl = select_streams(places, path, streams());

  std::function<StreamResult(std::size_t)> task = [&](std::size_t pos) {
    StreamJob job{path, sl[pos], static_cast<std::int64_t>(pos), start, dur, levels, out_dir, tag, ff, *df};
    return one_stream(job, limits);
  };
  return run_in_order(sl.size(), worker_count(sl.size(), std::thread::hardware_concurrency()), task);
}

double range_length(double start, double end) {
  double d = end - start;
  return d > 0.05 ? d : 0.05;
}

std::vector<std::string> clean(const Places& places, const std::string& path, double start, double end,
                               double strength, const std::string& out_dir, const std::string& tag,
                               const StreamRequest& streams, const Limits& limits) {
  std::vector<Level> levels{{std::nullopt, atten_db(strength)}};
  std::vector<std::string> files;
  for (const StreamResult& r :
       run_streams(places, path, streams, start, range_length(start, end), levels, out_dir, tag, limits))
    if (r && !r->empty()) files.push_back(r->front().second);
  return files;
}

std::vector<std::pair<std::int64_t, std::vector<std::string>>> clean_levels(
    const Places& places, const std::string& path, double start, double end,
    const std::vector<std::int64_t>& strengths, const std::string& out_dir, const std::string& tag,
    const StreamRequest& streams, const Limits& limits) {
  // A repeated strength is cleaned once: its file name would be the same.
  std::vector<Level> levels;
  for (std::int64_t s : strengths)
    if (std::none_of(levels.begin(), levels.end(), [&](const Level& l) { return l.st == s; }))
      levels.push_back({s, atten_db(static_cast<double>(s))});
  std::vector<StreamResult> results =
      run_streams(places, path, streams, start, range_length(start, end), levels, out_dir, tag, limits);
  std::vector<std::pair<std::int64_t, std::vector<std::string>>> out;
  for (const Level& level : levels) {
    std::vector<std::string> files;
    for (const StreamResult& r : results) {
      if (!r) continue;
      for (const auto& [st, file] : *r)
        if (st == level.st) files.push_back(file);
    }
    out.emplace_back(*level.st, std::move(files));
  }
  return out;
}

}  // namespace denoise
