/*
 * Gives command-line programs their arguments as UTF-8, the path of their own file, and their
 * behaviour on closed pipes and interrupts, each with a Windows and a POSIX branch. program_file
 * takes the argument list as its fallback.
 */
#include "common/program.hpp"

#include <csignal>
#include <cstdio>

#include "common/interrupt.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "common/wintext.hpp"
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace ox {

std::vector<std::string> program_arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  // A null result from CommandLineToArgvW gives an empty list, which program_file accepts.
  for (int i = 0; wide && i < n; ++i) args.push_back(wide_to_utf8(wide[i]));
  LocalFree(wide);
  return args;
#else
  return std::vector<std::string>(argv, argv + argc);
#endif
}

std::string program_file(const std::vector<std::string>& args) {
#ifdef _WIN32
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) break;
    // A full buffer means the path was cut, so only a smaller n is a whole path; otherwise the
    // buffer doubles, from 260 to 520 and on.
    if (n < buf.size()) return wide_to_utf8(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
#else
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink cuts a long path silently, so a full buffer counts as a failure.
  if (n > 0 && static_cast<std::size_t>(n) < buf.size()) return buf.substr(0, static_cast<std::size_t>(n));
#endif
  return args.empty() ? std::string() : args[0];
}

#ifdef _WIN32
void report_closed_pipes() {}
#else
void report_closed_pipes() { ::signal(SIGPIPE, SIG_IGN); }
#endif

int end_interrupted() {
  interrupt();
  remove_registered_temporaries();
#ifdef _WIN32
  std::fputs("KeyboardInterrupt\n", stderr);
  std::fflush(stderr);
  return static_cast<int>(0xC000013AL);  // STATUS_CONTROL_C_EXIT
#else
  // Standard error is unbuffered: writing past stdio loses nothing.
  const char report[] = "KeyboardInterrupt\n";
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, report, sizeof report - 1);
  ::signal(SIGINT, SIG_DFL);
  // A handler of SIGINT runs with it blocked.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
  ::raise(SIGINT);
  // Reached only if the raised signal did not end the process; SIGINT is 2, which gives 130.
  return 128 + SIGINT;
#endif
}

}  // namespace ox
