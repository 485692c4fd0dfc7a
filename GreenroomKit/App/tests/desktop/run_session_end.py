#!/usr/bin/env python3
"""The session's end (SIGTERM) while the real program scans folders for its
gallery, on a desktop with a window manager.

  run_session_end.py <staged folder> <folder for the screenshots> <pv_record_gallery_path>

The program runs as in run_desktop.py (a copy of the staged folder, hives,
XDG folders and a temporary folder of its own) with PV_TEST_STATE_LOG set.
A large folder of the test's own (many empty head animation packs, a few
damaged head definition packs) is chosen in the folder dialog; once a state
line says the scan is running, SIGTERM comes. Checked, for File > Rebuild
Database over a gallery of the samples and for the first start:
- the program ends with status 0 within a few seconds;
- no window is shown after the signal (no box about files left out);
- the gallery is as before the build: the same database file and
  thumbnails, or none at the first start, and nothing half-built beside it;
- the settings are saved and no temporary file is left;
- the next start shows its window (it is not handed to a program that
  lingers), with the samples' gallery, or asking again for the folders.
Every wait is for a state, with a deadline and a message.
"""
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import time

from run_desktop import SCREEN, TITLE, StateLog, fail, on_a_desktop, run, select_first_item, wait_for

# Folders and files of the large folder: enough that the scan and the build
# over it take seconds, where the test answers a state line within a moment.
FOLDERS, FILES_PER_FOLDER = 250, 400
# For "a few seconds" on a loaded machine under the sanitizers.
END_SECONDS = 15
FOLDER_DIALOG = "^Build the Gallery$"


def fill_large_folder(big):
    """Many empty head animation packs, and a few damaged head definition
    packs that a finished build would name in a box."""
    for i in range(FOLDERS):
        folder = os.path.join(big, "f%03d" % i)
        os.makedirs(folder)
        for j in range(FILES_PER_FOLDER):
            open(os.path.join(folder, "a%d.hap" % j), "w").close()
    for k in range(3):
        with open(os.path.join(big, "damaged%d.hdp" % k), "w") as f:
            f.write("not a pack")


def folder_dialog(desktop):
    return wait_for("the folder dialog", lambda: desktop.xdotool(
        "search", "--onlyvisible", "--name", FOLDER_DIALOG, check=False).stdout.split())[0]


# The folder list of the folder dialog, from the dialog's client corner.
FOLDER_LIST = (60, 42)


def choose_folder(desktop, dialog, folder, shot):
    """Opens the dialog's folder list, types `folder` to reach its entry and
    takes it, as a person does; takes a picture of the choice."""
    desktop.xdotool("windowactivate", "--sync", dialog)
    desktop.xdotool("mousemove", "--window", dialog, FOLDER_LIST[0], FOLDER_LIST[1], "click", "1")
    wait_for("the folder list to open", lambda: len(desktop.windows()) > 2)
    desktop.xdotool("type", "--delay", "20", folder)
    desktop.xdotool("key", "Return")
    wait_for("the folder list to close", lambda: len(desktop.windows()) == 2)
    desktop.shot(shot)


def gallery_files(program):
    """What the gallery keeps beside the program: every file's name and the
    hash of its content."""
    found = {}
    for name in ("FaceVault.mdb", "FaceVault.mdb.new", "tmp.mdb"):
        path = os.path.join(program, name)
        if os.path.exists(path):
            found[name] = hashlib.sha256(open(path, "rb").read()).hexdigest()
    for folder in ("Thumbnail", "Thumbnail.tmp"):
        for base, _, files in os.walk(os.path.join(program, folder)):
            for name in files:
                path = os.path.join(base, name)
                found[os.path.relpath(path, program)] = hashlib.sha256(open(path, "rb").read()).hexdigest()
    return found


def end_during_the_scan(desktop, states, what):
    """SIGTERM once the scan runs: the program ends with 0 in time and
    shows nothing after the signal."""
    states.wait("the scan over the large folder", work="scan")
    states.skip()
    desktop.process.send_signal(signal.SIGTERM)
    try:
        code = desktop.process.wait(timeout=END_SECONDS)
    except subprocess.TimeoutExpired:
        shot = desktop.shot("session_end_%s_lingers" % what.replace(" ", "_"))
        fail("%s: SIGTERM during the scan left the program running for %d s (windows %s, %s)"
             % (what, END_SECONDS, desktop.windows(), os.path.basename(shot)))
    if code != 0:
        desktop.log.flush()
        fail("%s: SIGTERM during the scan ended the program with status %d: %s"
             % (what, code, open(desktop.log.name).read()[-3000:]))
    shown = [line["modal"] for line in states.lines() if line.get("modal") != "none"]
    if shown:
        fail("%s: after SIGTERM the program still showed %s" % (what, shown))
    left = os.listdir(desktop.tmp)
    if left:
        fail("%s: temporary files left after SIGTERM: %s" % (what, left))


def saved_settings(desktop):
    return desktop.profile("Main Frame ShowCmd") is not None and \
        desktop.profile("Main Frame Position.Width") is not None


def rebuild_ends_with_the_session(desktop, large, record):
    """The gallery folder holds the samples: the first start's gallery
    lists them. Then the folder grows large; File > Rebuild Database over it
    and SIGTERM during the scan leave the samples' gallery as it was."""
    shutil.copytree(os.path.join(desktop.program, "Samples"), large)
    run([record, large], desktop.env)
    with open(desktop.hive, "w") as f:
        f.write("Windows Registry Editor Version 5.00\n\n")
    states = StateLog(desktop)
    desktop.start()
    desktop.xdotool("windowactivate", "--sync", folder_dialog(desktop))
    desktop.xdotool("key", "--clearmodifiers", "Return")
    states.wait("the samples' gallery", 120, gallery="open", modal="none", work="none")
    desktop.window = wait_for("the frame", lambda: (desktop.xdotool(
        "search", "--onlyvisible", "--name", re.escape(TITLE) + " - \\[", check=False).stdout.split() or [None])[-1])
    # The thumbnails are made while the program idles, each with its row.
    wait_for("the six samples' thumbnails", lambda: len(
        [k for k in gallery_files(desktop.program) if k.startswith("Thumbnail/")]) == 6, 120)
    desktop.exit_by_menu()
    before = gallery_files(desktop.program)
    if "FaceVault.mdb" not in before:
        fail("the samples' build left no gallery: %s" % sorted(before))
    fill_large_folder(large)

    states = StateLog(desktop)
    desktop.start_frame()
    states.wait("the gallery to open", gallery="open", modal="none")
    desktop.key("alt+f")
    states.wait("the File menu", menu="File")
    desktop.xdotool("key", "r")  # Rebuild Database...
    choose_folder(desktop, folder_dialog(desktop), large, "session_end_rebuild_folder")
    desktop.xdotool("key", "--clearmodifiers", "Return")
    end_during_the_scan(desktop, states, "rebuild")
    after = gallery_files(desktop.program)
    if after != before:
        changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
        fail("rebuild: SIGTERM during the scan changed the gallery's files: %s" % changed)
    if not saved_settings(desktop):
        fail("rebuild: the settings were not saved at the session's end")

    desktop.start_frame()
    select_first_item(desktop, "h", "Anna.hdp")  # Heads: the samples' gallery is there
    desktop.exit_by_menu()
    print("SIGTERM during a rebuild's scan: status 0, no box, the samples' gallery as it was")


def first_start_ends_with_the_session(desktop, large):
    """The first start offers the large gallery folder: SIGTERM during the
    scan leaves no gallery, and the next start asks for the folders again."""
    for name in ("FaceVault.mdb", "Thumbnail"):
        path = os.path.join(desktop.program, name)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)
    with open(desktop.hive, "w") as f:
        f.write("Windows Registry Editor Version 5.00\n\n")
    states = StateLog(desktop)
    desktop.start()
    dialog = folder_dialog(desktop)
    desktop.shot("session_end_first_start_folder")
    desktop.xdotool("windowactivate", "--sync", dialog)
    desktop.xdotool("key", "--clearmodifiers", "Return")
    end_during_the_scan(desktop, states, "first start")
    left = gallery_files(desktop.program)
    if left:
        fail("first start: SIGTERM during the scan left %s" % sorted(left))
    if not saved_settings(desktop):
        fail("first start: the settings were not saved at the session's end")

    desktop.start()
    dialog = folder_dialog(desktop)
    desktop.shot("session_end_next_start")
    desktop.xdotool("windowactivate", "--sync", dialog)
    desktop.xdotool("key", "--clearmodifiers", "Escape")  # an empty gallery
    desktop.window = wait_for("the frame", lambda: (desktop.xdotool(
        "search", "--onlyvisible", "--name", re.escape(TITLE) + " - \\[", check=False).stdout.split() or [None])[-1])
    wait_for("the frame alone", lambda: desktop.windows() == [desktop.window])
    desktop.exit_by_menu()
    print("SIGTERM during the first start's scan: status 0, no box, no gallery; the next start asks again")


def main():
    staged, shots, record = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(shots, exist_ok=True)

    def steps(desktop):
        desktop.env["PV_TEST_STATE_LOG"] = "1"
        large = os.path.join(desktop.root, "gallery")
        try:
            rebuild_ends_with_the_session(desktop, large, record)
            first_start_ends_with_the_session(desktop, large)
        finally:
            shutil.rmtree(large, ignore_errors=True)  # kept on a failure, the rest is small

    on_a_desktop(staged, shots, SCREEN, steps)


if __name__ == "__main__":
    main()
