"""Ctrl+C for the tests of calls that an interrupt ends, sent once the call
has got as far as the test means to interrupt it."""
import os
import signal
import threading
import time


def interrupt_when(ready, timeout=60):
    """Starts and returns a thread that sends SIGINT to this process as soon
    as ready() holds (asked every 10 ms); after `timeout` seconds it sends it
    all the same, so that a call which never got there fails instead of
    hanging."""
    def wait_then_interrupt():
        deadline = time.monotonic() + timeout
        while not ready() and time.monotonic() < deadline:
            time.sleep(0.01)
        os.kill(os.getpid(), signal.SIGINT)

    thread = threading.Thread(target=wait_then_interrupt, daemon=True)
    thread.start()
    return thread
