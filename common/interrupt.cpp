/*
 * Turns a signal, a console event or a poll's answer into one process-wide flag and kills the
 * registered children with it. Running code learns of it through interrupted() or
 * throw_if_interrupted() and unwinds by itself. A second signal ends the process at once, and
 * after settled() signals are ignored.
 */
#include "common/interrupt.hpp"

#include <atomic>
#include <csignal>

#include "common/error.hpp"
#include "common/program.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace ox {

namespace {

// Fixed tables of lock-free slots, so that a signal handler can walk them.
template <class T>
class Slots {
 public:
  static_assert(std::atomic<T>::is_always_lock_free);
  // Claims the first empty slot by compare-exchange, so two threads cannot get the same one. T{}
  // marks an empty slot, so value must differ from it.
  int add(T value) {
    for (int i = 0; i < kCount; ++i) {
      // Reset for each slot, because a failed exchange overwrites it with the slot's content.
      T expected{};
      if (slots_[i].compare_exchange_strong(expected, value)) return i;
    }
    return -1;
  }
  void remove(int slot) {
    // Accepts the -1 of a full table, so callers can hand back whatever add gave them.
    if (slot >= 0) slots_[slot].store(T{});
  }
  template <class F>
  void each(F f) {
    for (auto& s : slots_)
      if (T v = s.load(); v != T{}) f(v);
  }

 private:
  static constexpr int kCount = 512;
  std::atomic<T> slots_[kCount]{};
};

Slots<NativeChild>& children() {
  static Slots<NativeChild> s;
  return s;
}
Slots<NativePath>& temporaries() {
  static Slots<NativePath> s;
  return s;
}

std::atomic<bool> flagged{false};
std::atomic<InterruptPoll> poll_function{nullptr};

void kill_child(NativeChild child) {
#ifdef _WIN32
  TerminateProcess(child, 1);
#else
  ::kill(child, SIGKILL);
#endif
}

std::atomic<bool> signal_seen{false}, result_settled{false};

#ifdef _WIN32
BOOL WINAPI on_console_event(DWORD) {
  if (result_settled) return TRUE;
  interrupt();
  // exchange returns the earlier value: the first event stops here, a second one goes on to clean
  // up and terminate.
  if (!signal_seen.exchange(true)) return TRUE;
  remove_registered_temporaries();
  const char report[] = "KeyboardInterrupt\n";
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), report, sizeof report - 1, &n, nullptr);
  // Not ExitProcess: the thread of the run may hold a lock it would wait on.
  TerminateProcess(GetCurrentProcess(), 0xC000013AL);  // STATUS_CONTROL_C_EXIT
  return TRUE;
}
#else
// A termination is an interrupt too: the same clean-up and the same ending.
void on_signal(int) {
  if (result_settled) return;
  if (signal_seen.exchange(true)) end_interrupted();
  interrupt();
}
#endif

}  // namespace

void interrupt() {
  // Set before the kills, so that a thread woken by its child's death already finds the flag.
  flagged = true;
  children().each(kill_child);
}

bool interrupted() { return flagged; }

void throw_if_interrupted() {
  if (flagged) throw Error::interrupted();
}

void clear_interrupt() { flagged = false; }

void set_interrupt_poll(InterruptPoll poll) { poll_function = poll; }

void poll_interrupt() {
  if (InterruptPoll poll = poll_function; poll && !flagged && poll()) interrupt();
}

void handle_interrupts() {
#ifdef _WIN32
  SetConsoleCtrlHandler(on_console_event, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // Each handler run blocks both signals, so neither can nest inside the other.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
#endif
}

void settled() { result_settled = true; }

int register_child(NativeChild child) { return children().add(child); }
void unregister_child(int slot) { children().remove(slot); }
int register_temporary(NativePath path) { return temporaries().add(path); }
void unregister_temporary(int slot) { temporaries().remove(slot); }

void remove_registered_temporaries() {
  temporaries().each([](NativePath path) {
#ifdef _WIN32
    DeleteFileW(path);
#else
    ::unlink(path);
#endif
  });
}

}  // namespace ox
