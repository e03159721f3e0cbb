"""Runs caught in the middle of a write: a signal sent once the run's
temporary beside its target shows."""
import os
import signal
import subprocess


def at_temporary(argv, folder, tag, how, attempts=20):
    """Starts argv and sends it `how` once a new temporary with `tag`
    ("<target><tag>-...") shows in folder, trying again until the temporary
    is still there after the signal. Returns the run (waited for, unless it
    was only stopped) and the temporary's path."""
    def temporaries():
        return {n for n in os.listdir(folder) if f"{tag}-" in n}

    before = temporaries()
    for _ in range(attempts):
        run = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while run.poll() is None:
            new = temporaries() - before
            if not new:
                continue
            run.send_signal(how)
            if how != signal.SIGSTOP:
                run.wait()
            if new <= temporaries():
                return run, folder / new.pop()
            break
        run.send_signal(signal.SIGCONT)
        run.wait()
        before = temporaries()
    raise AssertionError(f"no run was caught with its temporary in {folder}")
