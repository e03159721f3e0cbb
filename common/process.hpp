#pragma once
// Child processes: an argument vector, never a shell. Each of standard output
// and standard error is captured, passed through or discarded; standard
// input is inherited. On Windows the child gets CREATE_NO_WINDOW and its
// command line is quoted by the C runtime's rules, so that no argument can
// split or inject another.
//
// No child outlives this process. On Linux it gets SIGKILL when the thread
// that started it ends (PR_SET_PDEATHSIG; the thread, not the process, so a
// child must not outlive the thread that started it), and a parent already
// gone is noticed before the exec. On Windows every child is in one job
// object of this process that kills its members when the process ends. An
// interrupt of the process (common/interrupt.hpp) kills every live child.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ox {

inline constexpr unsigned long kCreateNoWindow = 134217728;  // 0x08000000

enum class Output { Capture, Inherit, Discard };

struct RunOptions {
  Output out = Output::Capture;
  Output err = Output::Capture;
  // Seconds; when it elapses the child is killed and waited for, and
  // Error::timeout is thrown.
  std::optional<double> timeout;
};

struct RunResult {
  int status = 0;   // exit code; on POSIX a signal n gives -n, as the host does
  std::string out;  // captured bytes (empty unless captured)
  std::string err;
};

// A running child. Captured output is drained while it runs, so a full pipe
// never stops it. The destructor kills and reaps a child still running.
class Child {
 public:
  // Starts argv[0] (looked up on PATH when it holds no separator) with the
  // other elements as its arguments. A program that cannot be started throws
  // the host's OSError (FileNotFoundError with the program as file name); an
  // argument holding a NUL, the host's ValueError.
  Child(const std::vector<std::string>& argv, Output out, Output err);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The exit status once the child has ended, without waiting.
  std::optional<int> poll();
  // Waits for the end (at most `timeout` seconds; nullopt when it is still
  // running then) and finishes draining the pipes.
  // Once the process is interrupted (common/interrupt.hpp), poll and wait
  // kill the child, wait for its end and throw Error::interrupted().
  std::optional<int> wait(std::optional<double> timeout = std::nullopt);
  // Kills the child (SIGKILL; TerminateProcess on Windows).
  void kill();
  // The process id.
  long pid() const;

  // Captured bytes so far; complete after wait() returned a status.
  std::string out() const;
  std::string err() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// subprocess.run(argv, timeout=...) with the given output handling.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// The host's text of an argument list: "['ffprobe', '-v', 'error']".
std::string argv_repr(const std::vector<std::string>& argv);

// The command line that CreateProcessW receives for argv on Windows.
std::string windows_command_line(const std::vector<std::string>& argv);

}  // namespace ox
