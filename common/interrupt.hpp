#pragma once
// Interruption of the whole process. It is flagged once, and from then on:
// every live child (common/process.hpp) is killed, every wait on a child
// returns at once with Error::interrupted() (the host's KeyboardInterrupt),
// and no new child starts. Programs handle it with handle_interrupts(); a
// module inside the host calls interrupt() when the host reports an interrupt
// (for example from an interrupt poll) and clear_interrupt() once it has
// raised it.
#include <string>

namespace ox {

// Flags the interruption and kills the live children. Async-signal-safe.
void interrupt();
bool interrupted();
// Throws Error::interrupted() when the interruption is flagged.
void throw_if_interrupted();
// Clears the flag, so that later calls run normally again.
void clear_interrupt();

// A function that waits on children consult every 100 ms; when it returns
// true the process is interrupted. Null (the default) consults nothing. It is
// called from the waiting thread.
using InterruptPoll = bool (*)();
void set_interrupt_poll(InterruptPoll poll);
// Runs the poll, if any, and interrupts when it says so.
void poll_interrupt();

// For programs. The first SIGINT or SIGTERM (on Windows console control
// event) interrupts the process: its children are killed and the run unwinds
// (waits on children, copies and commits end with Error::interrupted()),
// removing its temporaries, and the program then ends with end_interrupted()
// (common/program.hpp). A second one ends the program at once that way.
void handle_interrupts();
// For a program whose result is on disk: from now on a signal no longer
// counts, so that the run reports what it did.
void settled();

// The process-wide registry behind this, used by the child runner and the
// temporary files (common/replace.hpp). A registration returns a slot, -1
// when all are taken (the entry then is not reached by an interruption).
// The registered text must stay valid until it is unregistered.
#ifdef _WIN32
using NativeChild = void*;  // process HANDLE
using NativePath = const wchar_t*;
using NativeText = std::wstring;
#else
using NativeChild = int;  // pid
using NativePath = const char*;
using NativeText = std::string;
#endif
int register_child(NativeChild child);
void unregister_child(int slot);
int register_temporary(NativePath path);
void unregister_temporary(int slot);
// Removes every registered temporary. Async-signal-safe.
void remove_registered_temporaries();

}  // namespace ox
