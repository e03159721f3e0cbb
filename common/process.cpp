/*
 * Runs child processes through steps common to both platforms: waiting, killing, timeouts and
 * interruption, plus the text forms of an argument list. An empty state_->status means the child
 * has not been reaped, and await_end fills it in, so poll, wait and the destructor all test it
 * first. run ties the pieces together by starting a child, waiting for it and collecting its
 * output.
 */
#include "common/process.hpp"

#include <algorithm>
#include <chrono>

#include "common/error.hpp"
#include "common/interrupt.hpp"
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
        // Backslashes are special only before a quote, so they are doubled there and the quote
        // gets one of its own: a\"b becomes a\\\"b.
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
      // Doubles the trailing backslashes, or the last one would escape the closing quote: "C:\my
      // dir\" ends in two.
      out.append(backslashes, '\\');
      out += '"';
    }
  }
  return out;
}

namespace {

// Longest single wait, so a blocked wait() looks for an interrupt about ten times a second.
constexpr int kSliceMs = 100;

// Kills the child and waits until it has ended.
void end_child(Child::State& s) {
  kill_child(s);
  while (!await_end(s, kSliceMs)) {
  }
}

// An interrupted run ends its child before it reports the interruption.
void end_if_interrupted(Child::State& s) {
  if (!interrupted()) return;
  end_child(s);
  throw Error::interrupted();
}

}  // namespace

Child::~Child() {
  if (!state_->status) end_child(*state_);
}

std::optional<int> Child::poll() {
  if (!state_->status) {
    poll_interrupt();
    end_if_interrupted(*state_);
    if (await_end(*state_, 0) && interrupted()) throw Error::interrupted();
  }
  return state_->status;
}

std::optional<int> Child::wait(std::optional<double> timeout) {
  using clock = std::chrono::steady_clock;
  auto deadline = timeout ? clock::now() + std::chrono::duration_cast<clock::duration>(
                                               std::chrono::duration<double>(std::max(0.0, *timeout)))
                          : clock::time_point::max();
  while (!state_->status) {
    poll_interrupt();
    end_if_interrupted(*state_);
    // Rounded up, so a remainder under a millisecond still sleeps instead of spinning. With 250 ms
    // left the slices are about 100, 100 and 50.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (await_end(*state_, static_cast<int>(std::clamp<long long>(left, 0, kSliceMs)))) {
      if (interrupted()) throw Error::interrupted();  // ended by the interrupt's kill
      break;
    }
    // Tested after await_end, so a zero timeout still looks at the child once.
    if (left <= 0) break;
  }
  return state_->status;
}

void Child::kill() { kill_child(*state_); }

long Child::pid() const { return state_->pid; }

std::string Child::out() const { return state_->output.text(0); }

std::string Child::err() const { return state_->output.text(1); }

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  Child child(argv, options.out, options.err);
  std::optional<int> status = child.wait(options.timeout);
  if (!status) {
    child.kill();
    // Reaps the killed child before the timeout is reported. An empty status occurs only with a
    // timeout set, so reading *options.timeout below is valid.
    child.wait();
    throw Error::timeout(argv_repr(argv), *options.timeout);
  }
  return {*status, child.out(), child.err()};
}

}  // namespace ox
