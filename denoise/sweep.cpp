/*
 * Collects absolute candidate paths from the caller's list and, when a keep list is given, from a
 * scan of the folder, then filters and deletes them in one loop. Both sources meet the same name
 * and folder test there, so a listed path outside the folder is skipped.
 */
#include "denoise/sweep.hpp"

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/paths.hpp"
#include "common/pytext.hpp"

namespace denoise {

namespace {

constexpr std::string_view kPrefix = "Oxtavel_clean_";

// No character but an ASCII letter lowers to one of ".wav", so ASCII
// lowering reads the suffix as the host does.
bool cleaned_file_name(const std::string& name) {
  std::string low = ox::ascii_lower(name);
  return name.starts_with(kPrefix) && low.ends_with(".wav");
}

}  // namespace

std::size_t remove(const std::vector<std::string>& files, const std::string& folder,
                   const std::optional<std::vector<std::string>>& keep, const Lower& lower) {
  std::string home = ox::abspath(folder);
  // A set, so a file that is both listed and found by the scan under the same spelling is tried
  // and counted once.
  std::set<std::string> candidates;
  for (const std::string& f : files) candidates.insert(ox::abspath(f));

  std::error_code ec;
  // A missing folder skips the scan without an error, since the overload with ec does not throw.
  if (keep && std::filesystem::is_directory(ox::fs_path(home), ec)) {
    std::set<std::string> spared;
    for (const std::string& k : *keep) spared.insert(lower(ox::path_basename(k)));
    std::filesystem::directory_iterator it(ox::fs_path(home), ec), end;
    if (ec) throw ox::os_error(ec, home);
    for (; it != end; it.increment(ec)) {
      if (ec) throw ox::os_error(ec, home);
      std::string name = ox::utf8_path(it->path().filename());
      if (cleaned_file_name(name) && !spared.contains(lower(name))) candidates.insert(ox::path_join(home, name));
    }
  }

  std::size_t gone = 0;
  std::string home_low = lower(home);
  for (const std::string& p : candidates) {
    if (!cleaned_file_name(ox::path_basename(p)) || lower(ox::path_dirname(p)) != home_low) continue;
    for (int attempt = 0; attempt < 3; ++attempt) {
      try {
        // A file that is already absent counts as gone as well.
        if (ox::exists(p)) ox::remove_file(p);
        ++gone;
        break;
      } catch (const ox::Error&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
    }
  }
  return gone;
}

}  // namespace denoise
