#include "rateheal/tools.hpp"

#include <sys/stat.h>

#include <set>
#include <vector>

#include "common/paths.hpp"
#include "rateheal/fileops.hpp"

#ifdef _WIN32
#include "common/wintext.hpp"
#else
#include <unistd.h>
#endif

namespace rateheal {

namespace {

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

#ifdef _WIN32
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool runnable(const std::string& p) {
  struct _stat64 st;
  return _wstat64(ox::utf8_to_wide(p).c_str(), &st) == 0 && !(st.st_mode & _S_IFDIR);
}

bool has_folder(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

// The names to try in each folder: as given when it already ends with one of
// PATHEXT's extensions, else with each of them appended.
std::vector<std::string> candidates(std::string_view name) {
  std::string pathext = ox::env_get("PATHEXT");
  if (pathext.empty()) pathext = ".COM;.EXE;.BAT;.CMD;.VBS;.JS;.WS;.MSC";
  std::vector<std::string> exts;
  for (auto& e : split(pathext, ';'))
    if (!e.empty()) exts.push_back(e);
  std::string lname = lower(std::string(name));
  for (auto& e : exts)
    if (lname.size() >= e.size() && lname.compare(lname.size() - e.size(), e.size(), lower(e)) == 0)
      return {std::string(name)};
  std::vector<std::string> out;
  for (auto& e : exts) out.push_back(std::string(name) + e);
  return out;
}

std::vector<std::string> search_folders() {
  bool set = false;
  std::string path = ox::env_get("PATH", &set);
  std::vector<std::string> folders;
  if (!set) path = ".;C:\\bin";
  if (path.empty()) return folders;
  folders = split(path, ';');
  bool no_cwd = false;
  ox::env_get("NoDefaultCurrentDirectoryInExePath", &no_cwd);
  if (!no_cwd) folders.insert(folders.begin(), ".");
  return folders;
}
#else
bool runnable(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

bool has_folder(std::string_view name) { return name.find('/') != std::string_view::npos; }

std::vector<std::string> candidates(std::string_view name) { return {std::string(name)}; }

std::vector<std::string> search_folders() {
  bool set = false;
  std::string path = ox::env_get("PATH", &set);
  if (!set) {
    std::size_t n = confstr(_CS_PATH, nullptr, 0);
    std::string cs(n, '\0');
    path = n && confstr(_CS_PATH, cs.data(), n) ? cs.substr(0, n - 1) : "/bin:/usr/bin";
  }
  if (path.empty()) return {};
  return split(path, ':');
}
#endif

}  // namespace

std::optional<std::string> which(std::string_view name) {
  if (has_folder(name)) {
    std::string p(name);
    return runnable(p) ? std::optional(p) : std::nullopt;
  }
  std::vector<std::string> files = candidates(name);
  std::set<std::string> seen;
  for (const std::string& folder : search_folders()) {
#ifdef _WIN32
    if (!seen.insert(lower(folder)).second) continue;
#else
    if (!seen.insert(folder).second) continue;
#endif
    for (const std::string& file : files) {
      std::string p = ox::path_join(folder, file);
      if (runnable(p)) return p;
    }
  }
  return std::nullopt;
}

std::string tool(std::string_view name, const std::string& module_file) {
  std::string base = ox::path_dirname(ox::path_dirname(absolute_path(module_file)));
  std::string exe = std::string(name) + ".exe";
  for (const std::string& candidate : {ox::path_join(base, "ffmpeg", exe), ox::path_join(base, "ffmpeg", "bin", exe)})
    if (exists(candidate)) return candidate;
  if (auto found = which(name)) return *found;
  return std::string(name);
}

}  // namespace rateheal
