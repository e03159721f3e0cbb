#include "rateheal/retime.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/hostops.hpp"
#include "common/numtext.hpp"
#include "common/paths.hpp"
#include "common/process.hpp"
#include "common/pytext.hpp"
#include "common/replace.hpp"
#include "rateheal/framerate.hpp"
#include "rateheal/progress.hpp"
#include "rateheal/put.hpp"
#include "rateheal/runner.hpp"
#include "rateheal/text.hpp"
#include "rateheal/tools.hpp"

namespace rateheal {

namespace {

constexpr double kPollPause = 0.2;       // seconds between looks at the running ffmpeg
constexpr double kEncodingShare = 0.9;   // progress held below this until the replacement
constexpr std::string_view kWorkTag = ".fix.mp4";  // ffmpeg's output beside the proxy

// What killed runs left beside `target`: ffmpeg's output and the copies
// (common/replace.hpp's default tag) on their way to replace a file.
void remove_leftovers(const std::string& target) {
  ox::remove_stale_temporaries(target, kWorkTag);
  ox::remove_stale_temporaries(target, ".part");
}

std::string sample_rate(const std::string& ffprobe, const std::string& proxy) {
  return std::string(ox::strip_ws(run({ffprobe, "-v", "error", "-select_streams", "a:0", "-show_entries",
                                       "stream=sample_rate", "-of", "csv=p=0", "-i",
                                       ox::media_arg(proxy)})));
}

std::vector<std::string> audio_part(bool audio, const std::string& sr, double k) {
  if (!audio || sr.empty()) return {"-c:a", "copy"};
  // A rate k times lower makes the audio last k times longer; it is then
  // brought back to its own rate.
  std::string filter = "asetrate=" + ox::float_repr(ox::float_divide(ox::float_from_text(sr), k)) + ",aresample=" + sr;
  return {"-af", filter, "-c:a", "aac", "-b:a", "160k"};
}

std::int64_t size_or_zero(const std::string& p) {
  try {
    return ox::file_size(p);
  } catch (const ox::Error&) {
    return 0;
  }
}

// Runs the re-time command, writing progress from the growing output while it
// runs. Returns the exit status and ffmpeg's error output.
std::pair<int, std::string> retime(const std::vector<std::string>& command, const std::string& tmp,
                                   std::int64_t total, const Host& host) {
  ox::Child child(command, ox::Output::Discard, ox::Output::Capture);
  std::optional<int> status;
  try {
    while (!(status = child.poll())) {
      double done = static_cast<double>(size_or_zero(tmp)) / static_cast<double>(total);
      prog(host, kEncodingShare * std::min(1.0, done));
      host.pause(kPollPause);
    }
  } catch (...) {
    // Stop ffmpeg before the error goes on, so that it holds no temporary
    // output that is about to be deleted.
    child.kill();
    child.wait();
    throw;
  }
  return {*status, child.err()};
}

// What tells one content of a file from the next: its size and time.
struct Stamp {
  std::int64_t size = -1;
  std::filesystem::file_time_type time{};
  bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const std::string& path) {
  std::error_code ec;
  auto time = std::filesystem::last_write_time(ox::fs_path(path), ec);
  if (ec) return {};
  return {size_or_zero(path), time};
}

}  // namespace

ox::Json fix(const std::string& proxy, double f, bool audio, const std::optional<std::string>& bdir,
             const Host& host) {
  std::string bd = bdir && !bdir->empty() ? *bdir : ox::path_dirname(proxy) + "_backup";
  std::string bak = ox::path_join(bd, ox::path_basename(proxy));
  // What killed runs on this proxy left goes first, whatever this run does.
  remove_leftovers(proxy);
  remove_leftovers(bak);
  std::string ffmpeg = tool("ffmpeg", host.module_file);
  std::string ffprobe = tool("ffprobe", host.module_file);
  Stamp before = stamp_of(proxy);
  double pf = vfps(ffprobe, proxy);
  if (std::fabs(pf - f) < kRateTolerance) return ox::JsonObject{{"fixed", 0}};
  double k = ox::float_divide(pf, f);
  std::string sr = sample_rate(ffprobe, proxy);
  std::int64_t total = ox::file_size(proxy);
  if (total == 0) total = 1;
  std::vector<std::string> audio_args = audio_part(audio, sr, k);

  // Earlier versions wrote ffmpeg's output to this fixed name; a file that a
  // killed one left there goes (a link or folder there is not theirs).
  ox::remove_if_regular(proxy + std::string(kWorkTag));
  // Created exclusively, then written by ffmpeg over its empty content; it
  // goes on every way out of the repair.
  ox::TempFile tmp(proxy, kWorkTag);
  tmp.file().close();
  // The proxy is opened twice: the scaled first input gives the video, the
  // unscaled second one its audio, if any.
  std::vector<std::string> command = {ffmpeg, "-y", "-nostdin", "-threads", "1", "-v", "error",
                                      "-itsscale", ox::float_repr(k), "-i", ox::media_arg(proxy),
                                      "-i", ox::media_arg(proxy),
                                      "-map", "0:v", "-map", "1:a?", "-c:v", "copy"};
  command.insert(command.end(), audio_args.begin(), audio_args.end());
  command.insert(command.end(), {"-f", "mp4", ox::media_arg(tmp.path())});

  auto [status, err] = retime(command, tmp.path(), total, host);
  if (status != 0) throw ox::Error::runtime(last_line(ox::utf8_replace(err)).value_or("ffmpeg failed"));
  if (!(ox::file_size(tmp.path()) > 0 && std::fabs(vfps(ffprobe, tmp.path()) - f) < kRateTolerance))
    throw ox::Error::runtime("bad output");

  ox::makedirs(bd);
  // Another run that replaced the proxy meanwhile must not have its result
  // taken for the original in the backup. Looked at once the copy is read, a
  // replacement before or while it was read shows.
  copy_file(proxy, bak, [&] {
    if (stamp_of(proxy) != before) throw ox::Error::runtime("proxy changed during the repair");
  });

  put(tmp.path(), proxy, host.pause);
  host.settled();
  prog(host, 1.0);
  return ox::JsonObject{{"fixed", 1}, {"backup", bak}};
}

ox::Json probe(const std::string& path, const Host& host) {
  return ox::JsonObject{{"fps", vfps(tool("ffprobe", host.module_file), path)}};
}

ox::Json restore(const std::string& proxy, const std::string& bak, const Host& host) {
  remove_leftovers(proxy);
  if (!ox::exists(bak)) throw ox::Error::runtime("backup missing");
  ox::InputFile{bak};  // anything but a regular file is refused before the proxy is touched
  put(bak, proxy, host.pause);
  host.settled();
  try {
    ox::remove_file(bak);
  } catch (const ox::Error&) {
  }
  return ox::JsonObject{{"restored", 1}};
}

}  // namespace rateheal
