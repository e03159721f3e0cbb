/*
 * Builds the mark that names this process, reads such a mark back, and takes apart file names that
 * carry one. process_gone passes a mark through checks of its text, its host and its pid, and asks
 * the system about the process only when all of them hold. The system calls sit in small helpers
 * with a Windows and a POSIX form.
 */
#include "common/owner.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#ifdef _WIN32
#include <windows.h>

#include "common/wintext.hpp"
#else
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ox {

namespace {

#ifdef _WIN32
long own_pid() { return static_cast<long>(GetCurrentProcessId()); }

std::string ask_host_name() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(name, &n) ? wide_to_utf8(std::wstring_view(name, n)) : std::string();
}

bool pid_gone(long pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // A process that exists but may not be opened fails with another error, so it counts as running.
  if (!h) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  bool ended = GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
  CloseHandle(h);
  return ended;
}
#else
long own_pid() { return static_cast<long>(::getpid()); }

std::string ask_host_name() {
  // Zero-filled and one byte longer than the size passed on, so even a cut-off name stays
  // terminated.
  char name[256] = {};
  return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

// Signal 0 delivers nothing and only tests the pid. EPERM means the process exists under another
// user, hence the check for ESRCH.
bool pid_gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }
#endif

// Asked once: a sweep of a folder tests the mark of every entry.
const std::string& host_name() {
  static const std::string name = ask_host_name();
  return name;
}

}  // namespace

std::string process_mark() { return std::to_string(own_pid()) + "@" + host_name(); }

bool process_gone(std::string_view mark) {
  std::size_t at = mark.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  long pid = 0;
  auto [end, ec] = std::from_chars(mark.data(), mark.data() + at, pid);
  // The digits must reach right up to the "@", so "12x@pc" is refused. For kill, a pid of zero or
  // below would mean a process group.
  if (ec != std::errc() || end != mark.data() + at || pid <= 0) return false;
  const std::string& host = host_name();
  if (host.empty() || mark.substr(at + 1) != host || pid == own_pid()) return false;
  return pid_gone(pid);
}

std::optional<MarkedName> split_marked(std::string_view name, char separator) {
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::size_t sep = name.rfind(separator);
  if (sep == std::string_view::npos) return std::nullopt;
  std::string_view unique = name.substr(sep + 1), rest = name.substr(0, sep);
  std::size_t at = rest.rfind('@');
  if (unique.empty() || !std::all_of(unique.begin(), unique.end(), alnum) || at == std::string_view::npos ||
      at + 1 == rest.size())
    return std::nullopt;
  // With separator "-", "out.123@pc-ab9" gives unique "ab9"; walking back from the "@" over the
  // digits then gives head "out." and mark "123@pc". The parts are views into the caller's name.
  std::size_t pid = at;
  while (pid > 0 && digit(rest[pid - 1])) --pid;
  if (pid == at) return std::nullopt;
  return MarkedName{rest.substr(0, pid), rest.substr(pid), unique};
}

}  // namespace ox
