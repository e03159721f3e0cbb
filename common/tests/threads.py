"""The number of threads of this process, as Linux lists them."""
import os


def threads():
    return len(os.listdir("/proc/self/task"))
