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
#include "common/program.hpp"
#include "rateheal/command.hpp"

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

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, on_interrupt);
#ifndef _WIN32
  // As in the host: a closed output pipe is a write error that the repair
  // handles (stopping ffmpeg, removing its output), not the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::vector<std::string> args = ox::program_arguments(argc, argv);
  rateheal::Host host{ox::program_file(args), [](const std::string& line) { write_line(stderr, line); }, interruptible_pause};
  try {
    return rateheal::command(args, host, [](const std::string& line) { write_line(stdout, line); });
  } catch (const Interrupted&) {
    return ox::end_interrupted();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
