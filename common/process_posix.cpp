#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "common/error.hpp"
#include "common/process.hpp"
#include "common/process_state.hpp"

extern char** environ;

namespace ox {

namespace {

void reaped(Child::State& s, int raw) {
  s.status = WIFSIGNALED(raw) ? -WTERMSIG(raw) : WEXITSTATUS(raw);
  s.output.join();
}

struct SpawnPlan {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  int pipes[2][2] = {{-1, -1}, {-1, -1}};
  SpawnPlan() {
    posix_spawn_file_actions_init(&actions);
    // The child starts with the default handling of the signals a host may
    // ignore for itself (a closed pipe, a file size limit), as the host's
    // subprocess does.
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnPlan() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (auto& p : pipes)
      for (int fd : p)
        if (fd >= 0) ::close(fd);
  }

  void route(int which, Output how) {
    int target = which == 0 ? STDOUT_FILENO : STDERR_FILENO;
    if (how == Output::Discard) {
      posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
    } else if (how == Output::Capture) {
      if (::pipe2(pipes[which], O_CLOEXEC) != 0) throw Error::os(errno);
      posix_spawn_file_actions_adddup2(&actions, pipes[which][1], target);
    }
  }
};

}  // namespace

Child::Child(const std::vector<std::string>& argv, Output out, Output err)
    : state_(std::make_unique<State>()) {
  if (argv.empty()) throw Error::value("empty argument list");
  SpawnPlan plan;
  plan.route(0, out);
  plan.route(1, err);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  bool search = argv[0].find('/') == std::string::npos;
  int rc = search ? posix_spawnp(&pid, args[0], &plan.actions, &plan.attributes, args.data(), environ)
                  : posix_spawn(&pid, args[0], &plan.actions, &plan.attributes, args.data(), environ);
  if (rc != 0) throw Error::os(rc, argv[0]);
  state_->pid = pid;
  for (int which = 0; which < 2; ++which) {
    auto& p = plan.pipes[which];
    if (p[0] < 0) continue;
    ::close(p[1]);
    p[1] = -1;
    int fd = p[0];
    p[0] = -1;
    state_->output.start(which, [fd](auto append) {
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
}

std::optional<int> Child::poll() {
  if (state_->status) return state_->status;
  int raw = 0;
  pid_t r = ::waitpid(state_->pid, &raw, WNOHANG);
  if (r == state_->pid) reaped(*state_, raw);
  return state_->status;
}

std::optional<int> Child::wait(std::optional<double> timeout) {
  if (state_->status) return state_->status;
  if (!timeout) {
    int raw = 0;
    pid_t r;
    do r = ::waitpid(state_->pid, &raw, 0);
    while (r < 0 && errno == EINTR);
    if (r == state_->pid) reaped(*state_, raw);
    return state_->status;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(*timeout));
  // A pidfd becomes readable the moment the child ends; without one (an old
  // kernel), poll with short pauses.
#ifdef SYS_pidfd_open
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, state_->pid, 0));
#else
  int pidfd = -1;
#endif
  auto pause = std::chrono::microseconds(200);
  while (!poll()) {
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    if (pidfd >= 0) {
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      pollfd p{pidfd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(ms, 1 << 30)));
    } else {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, left));
      pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return state_->status;
}

void Child::kill() {
  if (!state_->status) ::kill(state_->pid, SIGKILL);
}

}  // namespace ox
#endif
