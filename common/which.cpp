/*
 * Finds the file a program name stands for. A name with a folder in it is tested as it is; for a
 * bare name, which goes through search_folders in order, tries each text from candidates there and
 * returns the first path that runnable accepts. Each platform branch defines the same five
 * helpers, so which itself holds no platform code.
 */
#include "common/which.hpp"

#include <sys/stat.h>

#include <set>
#include <vector>

#include "common/paths.hpp"
#include "common/pytext.hpp"

#ifdef _WIN32
#include "common/wintext.hpp"
#else
#include <unistd.h>
#endif

namespace ox {

namespace {

#ifdef _WIN32
bool runnable(const std::string& p) {
  struct _stat64 st;
  return _wstat64(utf8_to_wide(p).c_str(), &st) == 0 && !(st.st_mode & _S_IFDIR);
}

// The colon counts too, so a drive-relative name such as "C:tool" is not looked up along PATH.
bool has_folder(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

// Windows paths ignore case, so "C:\Bin" and "c:\bin" count as one folder.
std::string folder_key(const std::string& folder) { return ascii_lower(folder); }

// The names to try in each folder: as given when it already ends with one of
// PATHEXT's extensions, else with each of them appended.
std::vector<std::string> candidates(std::string_view name) {
  std::string pathext = env_get("PATHEXT");
  if (pathext.empty()) pathext = ".COM;.EXE;.BAT;.CMD;.VBS;.JS;.WS;.MSC";
  std::vector<std::string> exts;
  // An empty entry, as from ";;", is dropped; every name ends with the empty text, so it would
  // pass for a match below.
  for (auto& e : split_on(pathext, ';'))
    if (!e.empty()) exts.push_back(e);
  std::string lname = ascii_lower(name);
  // "tool.exe" matches ".EXE" and is tried alone, while "tool" becomes "tool.COM", "tool.EXE" and
  // so on in PATHEXT's order.
  for (auto& e : exts)
    if (lname.ends_with(ascii_lower(e))) return {std::string(name)};
  std::vector<std::string> out;
  for (auto& e : exts) out.push_back(std::string(name) + e);
  return out;
}

std::vector<std::string> search_folders() {
  bool set = false;
  std::string path = env_get("PATH", &set);
  std::vector<std::string> folders;
  if (!set) path = ".;C:\\bin";
  if (path.empty()) return folders;
  folders = split_on(path, ';');
  bool no_cwd = false;
  // Just whether the variable is set counts; its value is ignored.
  env_get("NoDefaultCurrentDirectoryInExePath", &no_cwd);
  // The current folder goes ahead of PATH. If PATH names "." again, which skips the repeat.
  if (!no_cwd) folders.insert(folders.begin(), ".");
  return folders;
}
#else
bool runnable(const std::string& p) {
  struct stat st;
  // stat follows links, so a link to a program passes and one to a folder does not.
  return ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

bool has_folder(std::string_view name) { return name.find('/') != std::string_view::npos; }

std::string folder_key(const std::string& folder) { return folder; }

std::vector<std::string> candidates(std::string_view name) { return {std::string(name)}; }

std::vector<std::string> search_folders() {
  bool set = false;
  std::string path = env_get("PATH", &set);
  if (!set) {
    // The first call asks for the size, which includes the closing NUL; substr drops that byte
    // again, and a size of 0 leads to the fixed default.
    std::size_t n = confstr(_CS_PATH, nullptr, 0);
    std::string cs(n, '\0');
    path = n && confstr(_CS_PATH, cs.data(), n) ? cs.substr(0, n - 1) : "/bin:/usr/bin";
  }
  // Set but empty gives no folders, unlike an unset PATH, which gets the system default above.
  if (path.empty()) return {};
  return split_on(path, ':');
}
#endif

}  // namespace

std::optional<std::string> which(std::string_view name) {
  if (has_folder(name)) {
    std::string p(name);
    // No search and no added extension here: a path that cannot run gives nullopt at once.
    return runnable(p) ? std::optional(p) : std::nullopt;
  }
  std::vector<std::string> files = candidates(name);
  std::set<std::string> seen;
  for (const std::string& folder : search_folders()) {
    // insert reports false for a folder already tried, so a repeated PATH entry costs no second
    // round of file checks.
    if (!seen.insert(folder_key(folder)).second) continue;
    for (const std::string& file : files) {
      std::string p = path_join(folder, file);
      if (runnable(p)) return p;
    }
  }
  return std::nullopt;
}

}  // namespace ox
