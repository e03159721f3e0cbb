#include "common/process.hpp"

#include "common/error.hpp"
#include "common/process_state.hpp"
#include "common/pytext.hpp"

namespace ox {

std::string argv_repr(const std::vector<std::string>& argv) {
  std::string out = "[";
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i) out += ", ";
    out += str_repr(argv[i]);
  }
  return out + "]";
}

// The C runtime's quoting, as the host's subprocess.list2cmdline applies it.
std::string windows_command_line(const std::vector<std::string>& argv) {
  std::string out;
  for (const std::string& arg : argv) {
    if (!out.empty()) out += ' ';
    bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    if (quote) out += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
      } else if (c == '"') {
        out.append(backslashes * 2, '\\');
        backslashes = 0;
        out += "\\\"";
      } else {
        out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
      }
    }
    out.append(backslashes, '\\');
    if (quote) {
      out.append(backslashes, '\\');
      out += '"';
    }
  }
  return out;
}

Child::~Child() {
  if (!state_->status) {
    kill();
    wait();
  }
}

std::string Child::out() const { return state_->output.text(0); }

std::string Child::err() const { return state_->output.text(1); }

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  Child child(argv, options.out, options.err);
  std::optional<int> status = child.wait(options.timeout);
  if (!status) {
    child.kill();
    child.wait();
    throw Error::timeout(argv_repr(argv), *options.timeout);
  }
  return {*status, child.out(), child.err()};
}

}  // namespace ox
