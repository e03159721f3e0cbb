#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "common/interrupt.hpp"
#include "common/paths.hpp"
#include "common/process.hpp"
#include "common/process_state.hpp"
#include "common/pytext.hpp"

extern char** environ;

namespace ox {

namespace {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// What the child's standard output or error becomes: the write end of a
// capture pipe, /dev/null, or the parent's own (-1).
struct Route {
  Fd ours, childs;

  Route(Output how) {
    if (how == Output::Discard) {
      childs.reset(::open("/dev/null", O_WRONLY | O_CLOEXEC));
      if (childs.get() < 0) throw Error::os(errno, "/dev/null");
    } else if (how == Output::Capture) {
      int p[2];
      if (::pipe2(p, O_CLOEXEC) != 0) throw Error::os(errno);
      ours.reset(p[0]);
      childs.reset(p[1]);
    }
  }
};

// The files execvp would try for `program`, found before the fork: the child
// may call only async-signal-safe functions.
std::vector<std::string> candidates(const std::string& program) {
  if (program.find('/') != std::string::npos) return {program};
  bool set = false;
  std::string path = env_get("PATH", &set);
  if (!set) path = "/bin:/usr/bin";
  std::vector<std::string> out;
  for (const std::string& dir : split_on(path, ':')) out.push_back(dir.empty() ? program : dir + "/" + program);
  return out;
}

void put_on(int fd, int target) {
  if (fd < 0) return;
  if (fd == target)
    ::fcntl(fd, F_SETFD, 0);
  else
    ::dup2(fd, target);
}

// The child between fork and exec: only async-signal-safe calls.
[[noreturn]] void become(const std::vector<const char*>& files, char* const* args, int out, int err, int report,
                         pid_t parent, const sigset_t& mask) {
  // No handler of the parent's may run here, and the signals a host ignores
  // for itself (a closed pipe, a file size limit) get their default.
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0) continue;
    bool caught = (old.sa_flags & SA_SIGINFO) || (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN);
    if (caught || sig == SIGPIPE || sig == SIGXFSZ) ::signal(sig, SIG_DFL);
  }
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  int error = 0;
  // Dies with the parent; a parent already gone is noticed here.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) error = errno;
  if (!error && ::getppid() != parent) error = ESRCH;
  if (!error) {
    put_on(out, STDOUT_FILENO);
    put_on(err, STDERR_FILENO);
    error = ENOENT;
    bool denied = false;
    for (const char* file : files) {
      ::execve(file, args, environ);
      if (errno == EACCES) denied = true;
      if (errno != ENOENT && errno != ENOTDIR && errno != EACCES) {
        error = errno;
        break;
      }
      error = denied ? EACCES : errno;
    }
  }
  [[maybe_unused]] auto n = ::write(report, &error, sizeof error);
  ::_exit(127);
}

void start_draining(ChildOutput& output, int which, int fd) {
  output.start(which, [fd](auto append) {
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
  });
}

pid_t wait_retrying(pid_t pid, int* raw) {
  pid_t r;
  do r = ::waitpid(pid, raw, 0);
  while (r < 0 && errno == EINTR);
  return r;
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, Output out, Output err) : state_(std::make_unique<State>()) {
  if (argv.empty()) throw Error::value("empty argument list");
  for (const std::string& arg : argv) require_no_nul(arg);
  throw_if_interrupted();
  Route routes[2] = {Route(out), Route(err)};
  std::vector<std::string> files = candidates(argv[0]);
  std::vector<const char*> file_ptrs;
  for (const auto& f : files) file_ptrs.push_back(f.c_str());
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int report_pipe[2];
  if (::pipe2(report_pipe, O_CLOEXEC) != 0) throw Error::os(errno);
  Fd report_read(report_pipe[0]), report_write(report_pipe[1]);

  // All signals wait until the child has dropped the parent's handlers.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0)
    become(file_ptrs, args.data(), routes[0].childs.get(), routes[1].childs.get(), report_write.get(), parent, old);
  int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) throw Error::os(fork_error, argv[0]);
  state_->pid = pid;
  state_->slot = register_child(pid);

  report_write.reset();
  int child_error = 0;
  ssize_t got;
  do got = ::read(report_read.get(), &child_error, sizeof child_error);
  while (got < 0 && errno == EINTR);
  if (got == sizeof child_error) {
    int raw = 0;
    unregister_child(state_->slot);
    wait_retrying(pid, &raw);
    state_->status = 127;
    throw Error::os(child_error, argv[0]);
  }
  for (int which = 0; which < 2; ++which) {
    routes[which].childs.reset();
    if (routes[which].ours.get() >= 0) start_draining(state_->output, which, routes[which].ours.release());
  }
  if (interrupted()) kill_child(*state_);  // flagged while it was starting
}

bool await_end(Child::State& s, int ms) {
  if (s.status) return true;
  // A pidfd becomes readable the moment the child ends; without one (an old
  // kernel), sleep the slice.
  if (ms > 0) {
#ifdef SYS_pidfd_open
    Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, s.pid, 0)));
#else
    Fd pidfd;
#endif
    if (pidfd.get() >= 0) {
      pollfd p{pidfd.get(), POLLIN, 0};
      ::poll(&p, 1, ms);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
    }
  }
  // Looked at without reaping, so that the pid leaves the registry before it
  // can be given to another process.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != s.pid)
    return false;
  unregister_child(s.slot);
  s.slot = -1;
  int raw = 0;
  wait_retrying(s.pid, &raw);
  s.status = WIFSIGNALED(raw) ? -WTERMSIG(raw) : WEXITSTATUS(raw);
  s.output.join();
  return true;
}

void kill_child(Child::State& s) {
  if (!s.status) ::kill(s.pid, SIGKILL);
}

}  // namespace ox
#endif
