// The rateheal program: fix, probe or restore a proxy (see command.hpp).
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "common/error.hpp"
#include "rateheal/command.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "common/wintext.hpp"
#else
#include <unistd.h>
#endif

namespace {

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) { interrupted = true; }

// Thrown from a pause or a write when Ctrl+C came in: no handler of ordinary
// errors catches it, so every clean-up on the way out runs.
struct Interrupted {};

// Ctrl+C during a child run or a copy is seen at the next line written at the
// latest, so that no result or error line follows it.
void write_line(std::FILE* stream, const std::string& line) {
  if (interrupted) throw Interrupted{};
  std::string text = line + "\n";
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
    throw ox::Error::os(errno ? errno : EIO);
}

void interruptible_pause(double seconds) {
  using clock = std::chrono::steady_clock;
  auto end = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
  while (!interrupted && clock::now() < end)
    std::this_thread::sleep_for(std::min<clock::duration>(std::chrono::milliseconds(10), end - clock::now()));
  if (interrupted) throw Interrupted{};
}

std::string program_file(const std::vector<std::string>& args) {
#ifdef _WIN32
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) break;
    if (n < buf.size()) return ox::wide_to_utf8(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
#else
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n > 0 && static_cast<std::size_t>(n) < buf.size()) return buf.substr(0, static_cast<std::size_t>(n));
#endif
  return args.empty() ? std::string() : args[0];
}

std::vector<std::string> arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(ox::wide_to_utf8(wide[i]));
  LocalFree(wide);
  return args;
#else
  return std::vector<std::string>(argv, argv + argc);
#endif
}

// Ends the program the way an interrupted host does.
int end_interrupted() {
  std::fputs("KeyboardInterrupt\n", stderr);
  std::fflush(stderr);
#ifdef _WIN32
  return static_cast<int>(0xC000013AL);  // STATUS_CONTROL_C_EXIT
#else
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
  return 128 + SIGINT;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, on_interrupt);
#ifndef _WIN32
  // As in the host: a closed output pipe is a write error that the repair
  // handles (stopping ffmpeg, removing its output), not the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::vector<std::string> args = arguments(argc, argv);
  rateheal::Host host{program_file(args), [](const std::string& line) { write_line(stderr, line); }, interruptible_pause};
  try {
    return rateheal::command(args, host, [](const std::string& line) { write_line(stdout, line); });
  } catch (const Interrupted&) {
    return end_interrupted();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
