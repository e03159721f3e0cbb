#pragma once
// The command line: fix <proxy> <fps> [--audio] [--bak <folder>],
// probe <file>, or restore <proxy> <backup> (any other verb).
#include <functional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "rateheal/host.hpp"

namespace rateheal {

// The result of the verb in argv[1] (argv[0] is the program).
ox::Json dispatch(const std::vector<std::string>& argv, const Host& host);

// Runs the command line: the result line through `write_output_line` and
// status 0, or the error's text alone on standard error and status 1.
// Other exceptions, interruptions among them, go on to the caller.
int command(const std::vector<std::string>& argv, const Host& host,
            const std::function<void(const std::string& line)>& write_output_line);

}  // namespace rateheal
