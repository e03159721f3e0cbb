// The denoise program: the module's command line without the host.
#include <cstdio>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "common/interrupt.hpp"
#include "common/paths.hpp"
#include "common/program.hpp"
#include "denoise/command.hpp"

namespace {

void write(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl+C or a termination kills the children; their stream jobs end and
  // remove their work as the run unwinds.
  ox::handle_interrupts();
  std::vector<std::string> all = ox::program_arguments(argc, argv);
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
    denoise::Places places{ox::path_dirname(ox::program_file(all)), denoise::root_from_env()};
    line = denoise::run_command(places, std::get<denoise::Command>(parsed));
    ox::settled();
  } catch (const ox::Error& e) {
    if (e.kind() == ox::ErrorKind::KeyboardInterrupt) return ox::end_interrupted();
    report = e.report();
  } catch (const std::exception& e) {
    report = std::string("RuntimeError: ") + e.what();
  }
  // A run that finished before the interrupt came reports what it did.
  if (!report.empty()) {
    if (ox::interrupted()) return ox::end_interrupted();
    write(stderr, report + "\n");
    return 1;
  }
  write(stdout, line);
  return 0;
}
