/*
 * Checks the whole argument list before handing it to ox::run, so one refused argument means no
 * process is started.
 */
#include "denoise/child.hpp"

#include "common/error.hpp"

namespace denoise {

void require_no_nul(const std::string& text) {
  if (text.find('\0') != std::string::npos) throw ox::Error::value("embedded null byte");
}

ox::RunResult run_child(const std::vector<std::string>& argv, const ox::RunOptions& options) {
  for (const std::string& arg : argv) require_no_nul(arg);
  return ox::run(argv, options);
}

}  // namespace denoise
