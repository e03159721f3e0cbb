// The rateheal program: fix, probe or restore a proxy (see command.hpp).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "common/error.hpp"
#include "common/interrupt.hpp"
#include "common/program.hpp"
#include "rateheal/command.hpp"

namespace {

void write_line(std::FILE* stream, const std::string& line) {
  std::string text = line + "\n";
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0)
    throw ox::Error::os(errno ? errno : EIO);
}

// An interrupt that came meanwhile ends the run when the pause ends.
void sleep_for(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  ox::throw_if_interrupted();
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl+C and termination end ffmpeg, remove the temporaries and end the
  // program as the host's interruption does, until the proxy is replaced.
  ox::handle_interrupts();
  // As in the host: a closed output pipe is a write error that the repair
  // handles (stopping ffmpeg, removing its output), not the end of the program.
  ox::report_closed_pipes();
  std::vector<std::string> args = ox::program_arguments(argc, argv);
  rateheal::Host host{ox::program_file(args), [](const std::string& line) { write_line(stderr, line); }, sleep_for,
                      ox::settled};
  try {
    return rateheal::command(args, host, [](const std::string& line) { write_line(stdout, line); });
  } catch (const ox::Error& e) {
    if (e.kind() == ox::ErrorKind::KeyboardInterrupt) return ox::end_interrupted();
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
