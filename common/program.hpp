#pragma once
// What the command-line programs share.
#include <string>
#include <vector>

namespace ox {

// The arguments as UTF-8 (on Windows from the wide command line, since the
// narrow one is in the ANSI code page).
std::vector<std::string> program_arguments(int argc, char** argv);

// The path of the running program's own file; args[0] when the system cannot
// tell.
std::string program_file(const std::vector<std::string>& args);

// A write to a closed pipe fails with EPIPE, as in the host, instead of
// ending the program (SIGPIPE is ignored on POSIX).
void report_closed_pipes();

// Ends the program the way an interrupted host does: its live children are
// killed and its registered temporaries removed (common/interrupt.hpp),
// "KeyboardInterrupt" goes to standard error, then the end by SIGINT (the
// status STATUS_CONTROL_C_EXIT, returned, on Windows). On POSIX it makes only
// async-signal-safe calls, so that a signal handler may end the program with it.
int end_interrupted();

}  // namespace ox
