#!/usr/bin/env python3
"""File-change reports of new files while the user works in the real
program, on a desktop with a window manager.

  run_reports.py <staged folder> <folder for the screenshots>

The program runs as in run_desktop.py with PV_TEST_STATE_LOG set. A report
of a new file on the page shown adds it and selects it; checked, each by
what a person sees:
- with the properties dialog open and an author typed, the report (and a
  burst of reports) leaves the dialog on its file: OK writes the author into
  that file and the gallery's row, and the reported file is shown once the
  dialog has closed;
- while a show plays, the report leaves it playing to its end, and the
  reported file is shown after it.
Every wait is for a state, with a deadline and a message.
"""
import os
import shutil
import sys

from run_desktop import (SCREEN, StateLog, fail, on_a_desktop, properties_with_author, report_file, run, show_page,
                         wait_for)

BURST = 200


def title(desktop):
    return desktop.xdotool("getwindowname", desktop.window).stdout.strip()


def report_new(desktop, states, source, names, file_type):
    """Copies `source` to new files of the names and reports them one right
    after the other; the state line in which the page shown has selected the
    last."""
    for name in names:
        path = os.path.join(desktop.root, "home", name)
        shutil.copy(source, path)
        reply = report_file(desktop, path, file_type)
        if reply != 0:
            fail("the program refused the record of %s: reply %d" % (path, reply))
    return states.wait("%s added and selected" % names[-1], selected=names[-1])


def row_author(desktop, name):
    database = os.path.join(desktop.program, "FaceVault.mdb")
    return run(["sqlite3", "-readonly", "-cmd", ".timeout 60000", database,
                "SELECT author FROM HDP WHERE filename='%s'" % name], desktop.env).stdout.strip()


def properties_keep_their_file(desktop, burst):
    """Bea.hdp shown, its properties open, an author typed; a report (or a
    burst of them) of new head packs; OK."""
    states = StateLog(desktop)
    desktop.start_frame()
    male = os.path.join(desktop.program, "Default", "Male.hdx")
    report_new(desktop, states, male, ["Bea.hdp"], 1)
    wait_for("Bea.hdp shown", lambda: "Bea.hdp" in title(desktop))
    dialog = properties_with_author(desktop, "reports_properties", "Ada")

    names = ["Cleo%03d.hdp" % i for i in range(burst)]
    report_new(desktop, states, male, names, 1)
    desktop.shot("reports_properties_reported")
    if "Bea.hdp" not in title(desktop):
        fail("with the properties of Bea.hdp open, a report made the frame show %r" % title(desktop))
    desktop.xdotool("windowactivate", "--sync", dialog)
    desktop.xdotool("key", "--clearmodifiers", "alt+o")
    wait_for("the properties dialog to close", lambda: dialog not in desktop.windows())
    states.wait("no window over the frame", modal="none")
    wait_for("the last reported file shown", lambda: names[-1] in title(desktop))
    if b"Ada\0" not in open(os.path.join(desktop.root, "home", "Bea.hdp"), "rb").read():
        fail("OK after %d report(s) did not write the author typed into Bea.hdp" % burst)
    if row_author(desktop, "Bea.hdp") != "Ada":
        fail("the gallery's row of Bea.hdp names the author %r" % row_author(desktop, "Bea.hdp"))
    if row_author(desktop, names[-1]) == "Ada":
        fail("the author typed reached %s" % names[-1])
    desktop.exit_by_menu()
    print("%d report(s) while the properties of Bea.hdp were open: OK wrote its author, then %s was shown"
          % (burst, names[-1]))


def a_show_plays_on(desktop):
    """A project plays; a report of a new project on the page: the show
    plays to its end, then the reported project is shown."""
    states = StateLog(desktop)
    desktop.start_frame()
    show_page(desktop, "p")  # Projects
    samples = os.path.join(desktop.program, "Samples")
    report_new(desktop, states, os.path.join(samples, "AnnaGreeting.pvp"), ["Show.pvp"], 0)
    wait_for("Show.pvp shown", lambda: "Show.pvp" in title(desktop))
    states.wait("Play enabled", play="enabled")
    states.skip()
    desktop.key("F5")
    states.wait("the show to play", show="playing")
    seen = report_new(desktop, states, os.path.join(samples, "BrunoSurprise.pvp"), ["Next.pvp"], 0)
    desktop.shot("reports_show_reported")
    if seen["show"] != "playing" or "Show.pvp" not in title(desktop):
        fail("a report during the show left it %s, the frame showing %r" % (seen["show"], title(desktop)))
    states.wait("the show's end", 120, show="stopped")
    wait_for("Next.pvp shown after the show", lambda: "Next.pvp" in title(desktop))
    desktop.exit_by_menu()
    print("a report during a show: the show played to its end, then Next.pvp was shown")


def main():
    staged, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)

    def steps(desktop):
        desktop.env["PV_TEST_STATE_LOG"] = "1"
        for burst in (1, BURST):
            properties_keep_their_file(desktop, burst)
            os.remove(os.path.join(desktop.program, "FaceVault.mdb"))
            shutil.rmtree(os.path.join(desktop.program, "Thumbnail"), ignore_errors=True)
        a_show_plays_on(desktop)

    on_a_desktop(staged, shots, SCREEN, steps)


if __name__ == "__main__":
    main()
