#pragma once
// What the repair needs from whoever runs it: the host module or the program.
#include <functional>
#include <string>

namespace rateheal {

struct Host {
  // The file of the running module or program; the tool lookup starts two
  // folders above it.
  std::string module_file;
  // Writes one line and a line end to standard error and flushes it.
  std::function<void(const std::string& line)> write_error_line;
  // Sleeps; may end early by throwing when the run is interrupted.
  std::function<void(double seconds)> pause;
  // Called once the target is replaced: what remains is the report, which
  // an interruption of a program should no longer cut off.
  std::function<void()> settled = [] {};
};

}  // namespace rateheal
