#pragma once
// Starting the module's child processes.
#include <string>
#include <vector>

#include "common/process.hpp"

namespace denoise {

// A NUL would cut the text short where the system reads it: the host's
// ValueError.
void require_no_nul(const std::string& text);

// ox::run with every argument checked by require_no_nul first.
ox::RunResult run_child(const std::vector<std::string>& argv, const ox::RunOptions& options);

}  // namespace denoise
