#include "denoise/sweep.hpp"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "common/error.hpp"
#include "common/files.hpp"
#include "common/paths.hpp"
#include "common/pytext.hpp"

#ifdef _WIN32
#include <windows.h>

#include "common/wintext.hpp"
#else
#include <unistd.h>
#endif

namespace denoise {

namespace {

constexpr std::string_view kPrefix = "Oxtavel_clean_";

// No character but an ASCII letter lowers to one of ".wav", so ASCII
// lowering reads the suffix as the host does.
bool cleaned_file_name(const std::string& name) {
  std::string low = ox::ascii_lower(name);
  return name.starts_with(kPrefix) && low.ends_with(".wav");
}

std::string utf8(const std::filesystem::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

#ifdef _WIN32
void delete_file(const std::string& path) {
  if (!DeleteFileW(ox::utf8_to_wide(path).c_str())) throw ox::Error::os(ox::errno_of_win32(GetLastError()), path);
}
#else
void delete_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) throw ox::Error::os(errno, path);
}

// Lexical normalisation of an absolute POSIX path.
std::string normalise(const std::string& path) {
  std::size_t lead = path.starts_with("//") && !path.starts_with("///") ? 2 : 1;
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out(lead, '/');
  for (std::size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
  return out;
}
#endif

}  // namespace

#ifdef _WIN32
std::string absolute_path(const std::string& path) {
  std::wstring wide = ox::utf8_to_wide(path.empty() ? "." : path);
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) throw ox::Error::os(EINVAL, path);
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return ox::wide_to_utf8(full);
}
#else
std::string absolute_path(const std::string& path) {
  if (path.starts_with("/")) return normalise(path);
  std::error_code ec;
  std::string cwd = utf8(std::filesystem::current_path(ec));
  if (ec) throw ox::os_error(ec, "");
  return normalise(ox::path_join(cwd, path));
}
#endif

std::size_t remove(const std::vector<std::string>& files, const std::string& folder,
                   const std::optional<std::vector<std::string>>& keep, const Lower& lower) {
  std::string home = absolute_path(folder);
  std::set<std::string> candidates;
  for (const std::string& f : files) candidates.insert(absolute_path(f));

  std::error_code ec;
  if (keep && std::filesystem::is_directory(ox::fs_path(home), ec)) {
    std::set<std::string> spared;
    for (const std::string& k : *keep) spared.insert(lower(ox::path_basename(k)));
    std::filesystem::directory_iterator it(ox::fs_path(home), ec), end;
    if (ec) throw ox::os_error(ec, home);
    for (; it != end; it.increment(ec)) {
      if (ec) throw ox::os_error(ec, home);
      std::string name = utf8(it->path().filename());
      if (cleaned_file_name(name) && !spared.contains(lower(name))) candidates.insert(ox::path_join(home, name));
    }
  }

  std::size_t gone = 0;
  std::string home_low = lower(home);
  for (const std::string& p : candidates) {
    if (!cleaned_file_name(ox::path_basename(p)) || lower(ox::path_dirname(p)) != home_low) continue;
    for (int attempt = 0; attempt < 3; ++attempt) {
      try {
        std::error_code exists_ec;
        if (std::filesystem::exists(ox::fs_path(p), exists_ec)) delete_file(p);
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
