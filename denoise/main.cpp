// The denoise program: the module's command line without the host.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "common/paths.hpp"
#include "denoise/command.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "common/wintext.hpp"
#endif

namespace {

// Set by Ctrl+C. The children get the interrupt too and end, so their stream
// jobs end and remove their work folders; no further job starts.
std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) { interrupted = true; }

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

// The folder of this program's own file.
std::string program_folder(const char* argv0) {
#ifdef _WIN32
  (void)argv0;
  std::wstring buf(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return ox::path_dirname(ox::wide_to_utf8(buf));
#else
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path().string();
#endif
}

// The arguments as UTF-8; on Windows from the wide command line, since the
// narrow one is in the ANSI code page.
std::vector<std::string> arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 0; wide && i < n; ++i) args.push_back(ox::wide_to_utf8(wide[i]));
  LocalFree(wide);
  return args;
#else
  return std::vector<std::string>(argv, argv + argc);
#endif
}

void write(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, on_interrupt);
  std::vector<std::string> all = arguments(argc, argv);
  std::string self = all.empty() ? "denoise" : all[0];
  std::vector<std::string> args(all.begin() + (all.empty() ? 0 : 1), all.end());
  std::string prog = ox::path_basename(self);
  auto parsed = denoise::parse_command(prog, args, denoise::terminal_columns());
  if (auto* exit = std::get_if<denoise::ParseExit>(&parsed)) {
    write(stdout, exit->out);
    write(stderr, exit->err);
    return exit->status;
  }
  std::string line, report;
  try {
    denoise::Places places{program_folder(self.c_str()), denoise::root_from_env()};
    denoise::Limits limits;
    limits.interrupt = &interrupted;
    line = denoise::run_command(places, std::get<denoise::Command>(parsed), limits);
  } catch (const ox::Error& e) {
    report = e.report();
  } catch (const std::exception& e) {
    report = std::string("RuntimeError: ") + e.what();
  }
  if (interrupted) return end_interrupted();
  if (!report.empty()) {
    write(stderr, report + "\n");
    return 1;
  }
  write(stdout, line);
  return 0;
}
