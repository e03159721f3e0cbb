/*
 * Joins, splits and normalises path text, and turns a relative path into an absolute one by way of
 * the current folder. The Windows rules start from win_split, which cuts a path into drive, root
 * and rest, and both normalisers leave the folding of "." and ".." to fold_parts. Functions
 * without a platform suffix pick their rules at compile time, while the suffixed joins and
 * normalisers work on either platform. Small helpers for arguments and environment variables
 * follow.
 */
#include "common/paths.hpp"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/error.hpp"

#ifdef _WIN32
#include <windows.h>

#include "common/wintext.hpp"
#else
#include <unistd.h>
#endif

namespace ox {

std::string path_join_posix(std::string_view a, std::string_view b) {
  if (!b.empty() && b.front() == '/') return std::string(b);
  std::string out(a);
  // An empty `a` adds no slash, since that would turn a relative `b` into an absolute path. An
  // empty `b` leaves "a/".
  if (!out.empty() && out.back() != '/') out += '/';
  out += b;
  return out;
}

namespace {

bool win_sep(char c) { return c == '\\' || c == '/'; }

struct WinRoot {
  std::string_view drive, root, rest;
};

// ntpath.splitroot for drive letters and UNC shares.
WinRoot win_split(std::string_view p) {
  // Two leading separators start a share: "\\srv\share\x" splits into drive "\\srv\share", root
  // "\" and rest "x".
  if (p.size() >= 2 && win_sep(p[0]) && win_sep(p[1])) {
    std::size_t server_end = 2;
    while (server_end < p.size() && !win_sep(p[server_end])) ++server_end;
    // A server with no share after it is all drive.
    if (server_end >= p.size()) return {p, {}, {}};
    std::size_t share_end = server_end + 1;
    while (share_end < p.size() && !win_sep(p[share_end])) ++share_end;
    std::string_view drive = p.substr(0, share_end);
    std::string_view tail = p.substr(share_end);
    std::size_t root = tail.empty() || !win_sep(tail[0]) ? 0 : 1;
    return {drive, tail.substr(0, root), tail.substr(root)};
  }
  std::string_view drive;
  if (p.size() >= 2 && p[1] == ':') {
    drive = p.substr(0, 2);
    p = p.substr(2);
  }
  std::size_t root = !p.empty() && win_sep(p[0]) ? 1 : 0;
  return {drive, p.substr(0, root), p.substr(root)};
}

// Compares drives without regard to case, folding ASCII letters only; other bytes must match
// exactly.
bool same_drive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string path_join_windows(std::string_view a, std::string_view b) {
  WinRoot r = win_split(a);
  std::string drive(r.drive), root(r.root), path(r.rest);
  WinRoot p = win_split(b);
  if (!p.root.empty()) {
    // A rooted `b` without a drive stays on the drive of `a`: "C:\a" and "\b" give "C:\b".
    if (!p.drive.empty() || drive.empty()) drive = p.drive;
    root = p.root;
    path = p.rest;
  } else if (!p.drive.empty() && p.drive != drive && !same_drive(p.drive, drive)) {
    // A different drive discards all of `a`, even when `b` has no root: "C:\a" and "D:b" give
    // "D:b".
    drive = p.drive;
    root = p.root;
    path = p.rest;
  } else {
    // The same drive in another case takes the spelling of `b` but keeps the folder of `a`: "C:\a"
    // and "c:b" give "c:\a\b".
    if (!p.drive.empty()) drive = p.drive;
    if (!path.empty() && !win_sep(path.back())) path += '\\';
    path += p.rest;
  }
  // A share needs a separator before its first part, so "\\srv\share" and "x" give
  // "\\srv\share\x". A drive letter must not get one, because "C:x" is relative to that drive's
  // current folder.
  if (!path.empty() && root.empty() && !drive.empty() && drive.back() != ':' && !win_sep(drive.back()))
    return drive + "\\" + path;
  return drive + root + path;
}

std::string path_join(std::string_view a, std::string_view b) {
#ifdef _WIN32
  return path_join_windows(a, b);
#else
  return path_join_posix(a, b);
#endif
}

namespace {

// Index just past the last separator, and the length of the drive part.
std::size_t split_point(std::string_view p, std::size_t& drive_len) {
#ifdef _WIN32
  drive_len = win_split(p).drive.size();
  // Stopping at the drive keeps it out of the base name: "C:name" splits into "C:" and "name".
  std::size_t i = p.size();
  while (i > drive_len && !win_sep(p[i - 1])) --i;
  return i;
#else
  drive_len = 0;
  auto i = p.rfind('/');
  return i == std::string_view::npos ? 0 : i + 1;
#endif
}

}  // namespace

std::string path_dirname(std::string_view p) {
  std::size_t drive_len = 0;
  std::size_t i = split_point(p, drive_len);
  std::string_view head = p.substr(0, i);
  std::size_t end = head.size();
  while (end > drive_len && (head[end - 1] == kSep || head[end - 1] == '/')) --end;
  // For "/a//b" the head "/a//" is trimmed to "/a". For "/a" the trimming would eat the root
  // itself, so the untrimmed head "/" is returned.
  if (end == drive_len) return std::string(head);  // only the root is left
  return std::string(head.substr(0, end));
}

std::string path_basename(std::string_view p) {
  std::size_t drive_len = 0;
  return std::string(p.substr(split_point(p, drive_len)));
}

namespace {

// Drops "." and empty parts and folds "name/.." pairs; a ".." that climbs
// above a root goes, one that climbs above a relative start stays.
std::string fold_parts(std::string_view rest, char sep, bool rooted) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  // Running up to and including the size lets an empty text make one pass with an empty part.
  // After the last part `i` is size + 1, which ends the loop.
  while (i <= rest.size()) {
    std::size_t j = rest.find(sep, i);
    if (j == std::string_view::npos) j = rest.size();
    std::string_view part = rest.substr(i, j - i);
    if (part == "..") {
      // A kept ".." can't be cancelled by the next one, so a relative "../../a" stays whole, while
      // "a/../b" folds to "b".
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!rooted)
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k) out += sep;
    out += parts[k];
  }
  return out;
}

}  // namespace

std::string path_normpath_posix(std::string_view p) {
  if (p.empty()) return ".";
  // Exactly two leading slashes are kept, as POSIX gives them a meaning of their own; three or
  // more shrink to one.
  std::size_t lead = p.starts_with("//") && !p.starts_with("///") ? 2 : p.starts_with("/") ? 1 : 0;
  std::string out = std::string(lead, '/') + fold_parts(p, '/', lead > 0);
  return out.empty() ? "." : out;
}

std::string path_normpath_windows(std::string_view p) {
  // The copy must outlive `r`, whose views point into it. Slashes are converted first because
  // fold_parts splits on a single separator.
  std::string text(p);
  for (char& c : text)
    if (c == '/') c = '\\';
  WinRoot r = win_split(text);
  std::string prefix = std::string(r.drive) + std::string(r.root);
  std::string rest = fold_parts(r.rest, '\\', !r.root.empty());
  if (prefix.empty() && rest.empty()) return ".";
  return prefix + rest;
}

std::string path_normpath(std::string_view p) {
#ifdef _WIN32
  return path_normpath_windows(p);
#else
  return path_normpath_posix(p);
#endif
}

#ifdef _WIN32
std::string abspath(std::string_view p) {
  std::wstring wide = utf8_to_wide(path_normpath(p));
  // The first call returns the size with the terminator, the second the length without it. A
  // second result that doesn't fit means the path grew in between, and is treated as a failure.
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  if (n) n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) throw last_error(std::string(p));
  full.resize(n);
  return wide_to_utf8(full);
}
#else
std::string abspath(std::string_view p) {
  if (p.starts_with("/")) return path_normpath_posix(p);
  std::string cwd(256, '\0');
  while (!::getcwd(cwd.data(), cwd.size())) {
    // ERANGE only means the buffer is too small, so it doubles and tries again; other errors are
    // thrown.
    if (errno != ERANGE) throw Error::os(errno);
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(cwd.find('\0'));
  return path_normpath_posix(path_join_posix(cwd, p));
}
#endif

void require_no_nul(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) throw Error::value("embedded null byte");
}

std::string media_arg(std::string_view path) {
  if (!path.starts_with('-')) return std::string(path);
  return std::string{'.', kSep} + std::string(path);
}

std::string program_name(std::string_view stem) { return std::string(stem) + std::string(kExeSuffix); }

std::string env_get(const char* name, bool* set) {
#ifdef _WIN32
  const wchar_t* v = _wgetenv(utf8_to_wide(name).c_str());
  if (set) *set = v != nullptr;
  return v ? wide_to_utf8(v) : std::string();
#else
  const char* v = std::getenv(name);
  if (set) *set = v != nullptr;
  // Copied at once, since a later change to the environment may invalidate the pointer.
  return v ? std::string(v) : std::string();
#endif
}

void env_set(const char* name, const std::string* value) {
#ifdef _WIN32
  _wputenv_s(utf8_to_wide(name).c_str(), value ? utf8_to_wide(*value).c_str() : L"");
#else
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
#endif
}

}  // namespace ox
