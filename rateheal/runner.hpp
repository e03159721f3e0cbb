#pragma once
// Running a tool to its end for its output.
#include <string>
#include <vector>

namespace rateheal {

// Runs args[0] with the other elements as its arguments and no time-out,
// draining both outputs while it runs. Returns its standard output as text;
// RuntimeError with the last line of its error output (else of its standard
// output, else "exit N") when its exit status is not 0.
std::string run(const std::vector<std::string>& args);

}  // namespace rateheal
