// A process for the tests of files and children to start, kill or interrupt.
//   write TARGET      replaces TARGET whole, over and over, with generations
//                     of 4 MiB that each hold one repeated letter
//   hold PIDFILE      writes its process id to PIDFILE (unless "-"), then
//                     sleeps
//   parent PIDFILE    starts `hold PIDFILE`, then sleeps
//   interruptible TARGET PIDFILE
//                     handles interrupts, starts `hold PIDFILE`, holds an
//                     unfinished temporary beside TARGET, then sleeps without
//                     looking at the interrupt
//   unwinding TARGET PIDFILE
//                     the same, but waits on the child, so that an interrupt
//                     unwinds the run, which also holds the folder
//                     TARGET.work until it ends
//   settled TARGET PIDFILE
//                     handles interrupts, replaces TARGET whole with "done",
//                     says so with settled(), writes its process id to
//                     PIDFILE, sleeps a second and prints "reported"
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/files.hpp"
#include "common/folders.hpp"
#include "common/interrupt.hpp"
#include "common/process.hpp"
#include "common/program.hpp"
#include "common/replace.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kGeneration = 4u << 20;

void sleep_long() { std::this_thread::sleep_for(std::chrono::seconds(60)); }

long own_pid() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(::getpid());
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = ox::program_arguments(argc, argv);
  if (args.size() < 3) return 2;
  const std::string& mode = args[1];
  if (mode == "write") {
    for (char letter = 'a';; letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1))
      ox::replace_whole(args[2], std::string(kGeneration, letter));
  }
  if (mode == "hold") {
    if (args[2] != "-") ox::replace_whole(args[2], std::to_string(own_pid()));
    sleep_long();
    return 0;
  }
  std::vector<std::string> hold = {ox::program_file(args), "hold", args.back()};
  if (mode == "parent") {
    ox::Child child(hold, ox::Output::Discard, ox::Output::Discard);
    sleep_long();
    return 0;
  }
  if (mode == "interruptible" && args.size() == 4) {
    ox::handle_interrupts();
    ox::TempFile temp(args[2]);
    temp.file().write("unfinished");
    ox::Child child(hold, ox::Output::Discard, ox::Output::Discard);
    sleep_long();
    return 0;
  }
  if (mode == "unwinding" && args.size() == 4) {
    ox::handle_interrupts();
    std::string work = args[2] + ".work";
    ox::makedirs(work);
    try {
      ox::TempFile temp(args[2]);
      temp.file().write("unfinished");
      ox::Child child(hold, ox::Output::Discard, ox::Output::Discard);
      child.wait();
    } catch (const ox::Error&) {
      ox::remove_tree(work);
      return ox::end_interrupted();
    }
    return 0;
  }
  if (mode == "settled" && args.size() == 4) {
    ox::handle_interrupts();
    ox::replace_whole(args[2], "done");
    ox::settled();
    ox::replace_whole(args[3], std::to_string(own_pid()));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::puts("reported");
    return 0;
  }
  return 2;
}
