#include "bind/interrupt.hpp"

#include "common/interrupt.hpp"

namespace ox::bind {

namespace {

// Signal handlers run on the host's main thread only, so only the thread in
// an InterruptScope asks for them; the pool threads it waits on do not.
thread_local bool polling = false;
thread_local bool raised = false;

bool host_interrupt_poll() {
  if (!polling || raised) return raised;
  PyGILState_STATE gil = PyGILState_Ensure();
  raised = PyErr_CheckSignals() != 0;  // the exception stays pending for finish()
  PyGILState_Release(gil);
  return raised;
}

}  // namespace

InterruptScope::InterruptScope() : outer_(!polling) {
  set_interrupt_poll(host_interrupt_poll);
  polling = true;
}

InterruptScope::~InterruptScope() {
  if (outer_) polling = false;
}

void InterruptScope::finish() {
  if (!outer_) return;
  if (!raised && !interrupted()) return;
  clear_interrupt();
  polling = false;
  if (raised) {
    raised = false;
    throw pybind11::error_already_set();
  }
}

}  // namespace ox::bind
