#!/usr/bin/env python3
"""A long session of the real program: its open descriptors and threads,
round after round.

  bench/LongSession_soak.py <build tree> [rounds]

The program of the build tree's staged folder runs on a virtual display with
a window manager (as in GreenroomKit/App/tests/desktop/run_desktop.py), its
gallery built from the samples at the first start. Each round selects files
on the three pages, plays a show to its end, runs the three tests, and opens
and cancels the properties, options, query, About, add, copy and rebuild
dialogs and the help window. After a round it waits until Qt's pooled
worker threads (which scale and convert pictures, each with an event
descriptor of its own) have ended, as they do after 30 s without work; then
it counts the descriptors by what they are, the threads by name and the
resident memory.

The first round opens what the process keeps once it has been used (the
icon theme's and the MIME database's caches, the help collection): from the
second round on the counts are to stay flat. Prints one line a round, the
most held at any moment of the rounds (the pooled threads are at most as
many as the processors the process may run on) and the difference between
the second round and the last; exit status 1 when a count grew or the pool
went over its limit.
"""
import collections
import os
import re
import shutil
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "GreenroomKit", "App", "tests",
                                "desktop"))
from run_desktop import (SCREEN, TITLE, StateLog, close_by_window_manager, help_window, on_a_desktop, run,
                         select_first_item, show_page, wait_for)  # noqa: E402

POOLED = "Thread (pooled)"
# Qt ends a pooled thread after 30 s without work.
POOL_SECONDS = 90


def held(pid):
    """Descriptors by what they are (temporary files as one kind), threads
    by name, and the resident memory in kB."""
    fds = collections.Counter()
    for fd in os.listdir("/proc/%d/fd" % pid):
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
        except OSError:
            continue
        fds[re.sub(r"\[\d+\]$", "", re.sub(r"/[^/]*\.tmp$", "/*.tmp", target))] += 1
    threads = collections.Counter()
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            threads[open("/proc/%d/task/%s/comm" % (pid, task)).read().strip()] += 1
        except OSError:
            pass
    rss = int(re.search(r"VmRSS:\s+(\d+)", open("/proc/%d/status" % pid).read()).group(1))
    return fds, threads, rss


class Session:
    def __init__(self, desktop):
        self.desktop = desktop
        self.states = StateLog(desktop)

    def idle(self):
        self.states.wait("no window or menu over the frame", modal="none", menu="none")

    def menu_dialog(self, menu_key, item_key, what):
        """Opens a dialog from a menu, waits for it and cancels it."""
        self.desktop.key(menu_key)
        wait_for("the menu of %s" % what, lambda: self.last("menu") != "none")
        self.desktop.xdotool("key", item_key)
        self.cancel(what)

    def key_dialog(self, key, what):
        self.desktop.key(key)
        self.cancel(what)

    def cancel(self, what):
        """Escape in the window that opened (the About box has no title for
        the state lines: the windows tell)."""
        others = lambda: [w for w in self.desktop.windows() if w != self.desktop.window]
        window = wait_for(what, others)[-1]
        self.desktop.xdotool("windowactivate", "--sync", window)
        self.desktop.xdotool("key", "--clearmodifiers", "Escape")
        wait_for("%s to close" % what, lambda: not others() and self.last("modal") == "none")

    def last(self, field):
        lines = self.states.lines()
        return lines[-1].get(field) if lines else None

    def play(self, menu_item=None):
        wait_for("Play enabled", lambda: self.last("play") == "enabled")
        if menu_item:
            self.desktop.key("alt+s")
            wait_for("the Show menu", lambda: self.last("menu") != "none")
            self.desktop.xdotool("key", menu_item)
        else:
            self.desktop.key("F5")
        wait_for("the show to play", lambda: self.last("show") == "playing")
        wait_for("the show's end", lambda: self.last("show") == "stopped", 120)

    def round(self):
        title = lambda: self.desktop.xdotool("getwindowname", self.desktop.window).stdout
        for menu_key, first, last in (("h", "Anna.hdp", "Bruno.hdp"), ("n", "Greeting.hap", "Surprise.hap"),
                                      ("p", "AnnaGreeting.pvp", "BrunoSurprise.pvp")):
            select_first_item(self.desktop, menu_key, first)
            self.desktop.key("End")
            wait_for("%s selected" % last, lambda: last in title(), 30)
        self.play()
        for test in ("t", "b", "h"):  # speech, blink and head-motion tests
            self.play(test)
        self.menu_dialog("alt+e", "r", "the properties")
        self.menu_dialog("alt+f", "o", "the options")
        self.key_dialog("ctrl+q", "the query")
        self.menu_dialog("alt+h", "a", "the About box")
        self.menu_dialog("alt+e", "a", "the add dialog")
        self.menu_dialog("alt+e", "c", "the copy dialog")
        self.menu_dialog("alt+f", "r", "the rebuild's folder dialog")
        self.desktop.key("F1")
        window = wait_for("the help window", lambda: help_window(self.desktop))
        close_by_window_manager(self.desktop, window)
        wait_for("the help window to close", lambda: window not in self.desktop.windows())
        show_page(self.desktop, "h")


class Peaks(threading.Thread):
    """The most descriptors and threads the process held at any moment
    (sampled while the rounds run)."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.fds = self.threads = self.pooled = 0
        self.ending = threading.Event()

    def run(self):
        while not self.ending.wait(0.2):
            try:
                fds, threads, _ = held(self.pid)
            except (OSError, AttributeError):
                continue
            self.fds = max(self.fds, sum(fds.values()))
            self.threads = max(self.threads, sum(threads.values()))
            self.pooled = max(self.pooled, threads[POOLED])


def main():
    tree = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    staged = os.path.join(tree, "PuppetVoice")
    record = os.path.join(tree, "tools", "GalleryPath", "pv_record_gallery_path")
    shots = os.path.join(tree, "soak-shots")
    os.makedirs(shots, exist_ok=True)
    counts = []
    peaks = []

    def steps(desktop):
        desktop.env["PV_TEST_STATE_LOG"] = "1"
        run([record, os.path.join(desktop.program, "Samples")], desktop.env)
        with open(desktop.hive, "w") as f:
            f.write("Windows Registry Editor Version 5.00\n\n")
        session = Session(desktop)
        desktop.start()
        dialog = wait_for("the folder dialog", lambda: desktop.xdotool(
            "search", "--onlyvisible", "--name", "^Build the Gallery$", check=False).stdout.split())[0]
        desktop.xdotool("windowactivate", "--sync", dialog)
        desktop.xdotool("key", "--clearmodifiers", "Return")
        desktop.window = wait_for("the frame", lambda: (desktop.xdotool(
            "search", "--onlyvisible", "--name", re.escape(TITLE) + " - \\[", check=False).stdout.split() or
            [None])[-1], 120)
        wait_for("the gallery", lambda: session.last("gallery") == "open" and session.last("work") == "none", 120)
        session.idle()
        pid = desktop.process.pid
        peaks.append(Peaks(pid))
        peaks[0].start()
        started = time.time()
        for number in range(1, rounds + 1):
            session.round()
            wait_for("Qt's pooled threads to end", lambda: held(pid)[1][POOLED] == 0, POOL_SECONDS)
            fds, threads, rss = held(pid)
            counts.append((fds, threads, rss))
            print("round %2d, %5.1f min: %3d descriptors, %2d threads, %6.1f MB" %
                  (number, (time.time() - started) / 60, sum(fds.values()), sum(threads.values()), rss / 1024.0),
                  flush=True)
        peaks[0].ending.set()
        peaks[0].join()
        desktop.exit_by_menu()

    def steps_leaving_nothing(desktop):
        try:
            steps(desktop)
        except BaseException:
            shutil.rmtree(desktop.root, ignore_errors=True)
            raise

    on_a_desktop(staged, shots, SCREEN, steps_leaving_nothing)
    if len(counts) < 2 or not peaks:
        return 0
    print("at most %d descriptors and %d threads at a time, %d of them pooled (the pool's limit: %d)" %
          (peaks[0].fds, peaks[0].threads, peaks[0].pooled, len(os.sched_getaffinity(0))))
    (fds0, threads0, rss0), (fds1, threads1, rss1) = counts[1], counts[-1]
    grown = {k: fds1[k] - fds0[k] for k in set(fds0) | set(fds1) if fds1[k] != fds0[k]}
    more = {k: threads1[k] - threads0[k] for k in set(threads0) | set(threads1) if threads1[k] != threads0[k]}
    print("from round 2 to round %d: descriptors %+d %s, threads %+d %s, memory %+.1f MB" %
          (len(counts), sum(fds1.values()) - sum(fds0.values()), grown or "", sum(threads1.values()) -
           sum(threads0.values()), more or "", (rss1 - rss0) / 1024.0))
    over = peaks[0].pooled > len(os.sched_getaffinity(0))
    return 1 if any(v > 0 for v in grown.values()) or any(v > 0 for v in more.values()) or over else 0


if __name__ == "__main__":
    sys.exit(main())
