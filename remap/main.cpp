// remap REQUEST.json: writes the speed curve of the request into a project
// copy and prints the result as one JSON line.
#include <atomic>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "common/program.hpp"
#include "remap/apply.hpp"
#include "remap/request.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

// An interruption ends the run the way the host's does, and the copy is
// either untouched or complete, with no temporary file left behind.
#ifdef _WIN32
// The console handler runs on a thread of its own, which cannot delete a file
// the run holds open: the run finishes (its write cleans up after itself on
// failure) and the interruption is reported afterwards.
std::atomic<bool> interrupted{false};

BOOL WINAPI on_interrupt(DWORD) {
  interrupted = true;
  return TRUE;
}

void handle_interrupts() { SetConsoleCtrlHandler(on_interrupt, TRUE); }
void remove_part_on_interrupt(const std::string&) {}
bool was_interrupted() { return interrupted; }
#else
std::string part_path;
std::atomic<bool> part_known{false};  // part_path is set and stays as it is
static_assert(std::atomic<bool>::is_always_lock_free);

void on_interrupt(int) {
  // Only async-signal-safe calls here.
  if (part_known) unlink(part_path.c_str());
  ox::end_interrupted();
}

void handle_interrupts() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void remove_part_on_interrupt(const std::string& part) {
  part_path = part;
  part_known = true;
}
bool was_interrupted() { return false; }
#endif

int run(const std::vector<std::string>& args) {
  handle_interrupts();
  try {
    remap::ApplyRequest request = remap::read_request(args);
    remove_part_on_interrupt(request.dst + ".part");
    std::string line = remap::result_line(remap::apply(request)) + "\n";
    if (was_interrupted()) return ox::end_interrupted();
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  } catch (const ox::Error& e) {
    std::fprintf(stderr, "%s\n", e.report().c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "MemoryError\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "RuntimeError: %s\n", e.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) { return run(ox::program_arguments(argc, argv)); }
