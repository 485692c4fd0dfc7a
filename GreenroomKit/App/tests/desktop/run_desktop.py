#!/usr/bin/env python3
"""The real program's window on a desktop with a window manager.

Xvfb shows a 1400 x 1000 screen, and at the end a 1400 x 800 one, openbox
manages the windows, xdotool types and clicks. The staged program folder is copied to a temporary folder without
the authoring program, and runs with hives, XDG folders and a temporary
folder of its own.

  run_desktop.py <staged folder> <folder for the screenshots>

Checked, each by what a person sees:
- exits by the File menu leave exit status 0 and an empty temporary folder;
- two restarts leave the window where it was and as large, on the gallery page it showed;
- a second start while the window is minimised brings it back as it was;
- at both screen heights the File Content tree reaches the bottom of its
  column, with no empty band under it;
- the help window opens on the screen, and Delete typed into it deletes no
  gallery file, even with deletes that ask nothing;
- the Project Window's edit button without PVStudio.exe says so in a box;
- after a show has played to its end the window looks as before it played;
- the session's end (SIGTERM) with a box standing on the properties dialog
  ends the program with status 0 and an empty temporary folder, the box that
  would have followed never shown.
Every wait is for a state, with a deadline and a message.
"""
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

SCREEN = (1400, 1000)
LOW_SCREEN = (1400, 800)
TITLE = "PuppetVoice GreenroomKit"
# The first item of a gallery page, from the frame's client corner.
GALLERY_FIRST_ITEM = (470, 150)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args, env=None, check=True):
    result = subprocess.run(args, env=env, capture_output=True, text=True)
    if check and result.returncode != 0:
        fail("%s: %s %s" % (" ".join(args), result.stdout, result.stderr))
    return result


def wait_for(what, probe, timeout=60):
    deadline = time.time() + timeout
    seen = None
    while time.time() < deadline:
        seen = probe()
        if seen:
            return seen
        time.sleep(0.1)
    fail("waited %d s for %s; last seen: %r" % (timeout, what, seen))


def start_display(screen=SCREEN):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             "%dx%dx24" % screen, "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                fail("Xvfb did not start")
            number += chunk
    display = ":" + number.decode().strip()
    env = dict(os.environ, DISPLAY=display)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("openbox to manage the screen",
             lambda: "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env, False).stdout)
    return xvfb, wm, display


class Desktop:
    def __init__(self, staged, shots, display):
        self.shots = shots
        self.root = tempfile.mkdtemp(prefix="pv-desktop-")
        self.program = os.path.join(self.root, "PuppetVoice")
        shutil.copytree(staged, self.program,
                        ignore=shutil.ignore_patterns("FaceVault.mdb", "Thumbnail*", "tmp.mdb", "PVStudio.exe"))
        folders = {}
        for name in ("home", "config", "data", "runtime", "tmp", "hive-user", "hive-machine", "system"):
            folders[name] = os.path.join(self.root, name)
            os.makedirs(folders[name], mode=0o700)
        self.tmp = folders["tmp"]
        self.hive = os.path.join(folders["hive-user"], "user.reg")
        with open(self.hive, "w") as f:
            f.write("Windows Registry Editor Version 5.00\n\n"
                    "[HKEY_CURRENT_USER\\Software\\Morvantis\\PuppetVoice GreenroomKit\\Options]\n"
                    "\"OptionConfigBuilddb\"=dword:00000000\n"
                    # Deletes that ask nothing and take the file along: a
                    # stray Delete costs a file.
                    "\"OptionDelAskbox\"=dword:00000000\n"
                    "\"OptionDelItem\"=dword:00000001\n")
        self.sound = os.path.join(self.root, "sound.raw")
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "HOME": folders["home"],
            "XDG_CONFIG_HOME": folders["config"], "XDG_DATA_HOME": folders["data"],
            "XDG_RUNTIME_DIR": folders["runtime"], "TMPDIR": folders["tmp"],
            "PV_REGISTRY_USER_DIR": folders["hive-user"], "PV_REGISTRY_MACHINE_DIR": folders["hive-machine"],
            "PV_SYSTEM_DIR": folders["system"],
            "SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": self.sound,
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        self.log = open(os.path.join(self.root, "program.log"), "a")
        self.process = None
        self.window = None

    def xdotool(self, *args, check=True):
        return run(["xdotool"] + [str(a) for a in args], self.env, check)

    def windows(self):
        """The program's mapped top-level windows."""
        return self.xdotool("search", "--onlyvisible", "--pid", self.process.pid, check=False).stdout.split()

    def start(self):
        self.process = subprocess.Popen([os.path.join(self.program, "PuppetVoiceGreenroomKit")], cwd=self.program,
                                        env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        return self.process

    def start_frame(self):
        self.start()

        def titled():
            found = self.xdotool("search", "--onlyvisible", "--name", re.escape(TITLE) + " - \\[",
                                 check=False).stdout.split()
            return found[-1] if found else None
        self.window = wait_for("the frame with the default project", titled)
        # The gallery's database is open once the splash has gone.
        wait_for("the splash to go", lambda: self.windows() == [self.window])
        return self.window

    def activate(self):
        self.xdotool("windowactivate", "--sync", self.window)
        wait_for("the frame to have the focus",
                 lambda: self.xdotool("getactivewindow", check=False).stdout.strip() == self.window)

    def key(self, *keys):
        self.activate()
        self.xdotool("key", "--clearmodifiers", *keys)

    def placement(self, window=None):
        """The window's frame rectangle on the screen: x, y, width, height."""
        window = window or self.window
        shell = self.xdotool("getwindowgeometry", "--shell", window).stdout
        values = dict(line.split("=") for line in shell.split() if "=" in line)
        extents = run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], self.env, False).stdout
        left, right, top, bottom = ([int(n) for n in re.findall(r"\d+", extents.split("=")[-1])] + [0] * 4)[:4]
        x, y = int(values["X"]) - left, int(values["Y"]) - top
        return x, y, int(values["WIDTH"]) + left + right, int(values["HEIGHT"]) + top + bottom

    def client(self):
        shell = self.xdotool("getwindowgeometry", "--shell", self.window).stdout
        values = dict(line.split("=") for line in shell.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def shot(self, name, area=None):
        path = os.path.join(self.shots, name + ".png")
        crop = ["-crop", "%dx%d+%d+%d" % (area[2], area[3], area[0], area[1]), "+repage"] if area else []
        run(["import", "-window", "root"] + crop + [path], self.env)
        return path

    def preview(self):
        """The inside of the head preview, the Project Window's black square
        at the frame's upper left."""
        x, y, _, _ = self.client()
        return x + 10, y + 70, 220, 190

    def head_shown(self):
        """The preview has drawn the head: its picture holds many colours."""
        path = self.shot("desktop_preview", self.preview())
        return int(run(["identify", "-format", "%k", path], self.env).stdout) > 200

    def settled_shot(self, name):
        wait_for("the preview to show the head", self.head_shown)
        return self.shot(name, self.client())

    def same_picture(self, a, b):
        result = run(["compare", "-metric", "AE", a, b, "null:"], self.env, False)
        return result.returncode == 0

    def exit_by_menu(self):
        self.key("alt+f")
        wait_for("the File menu", lambda: len(self.windows()) > 1)
        self.xdotool("key", "x")
        try:
            code = self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("File > Exit did not end the program")
        if code != 0:
            self.log.flush()
            fail("File > Exit ended with status %d: %s" % (code, open(self.log.name).read()[-2000:]))
        left = os.listdir(self.tmp)
        if left:
            fail("temporary files left after the exit: %s" % left)

    def profile(self, entry):
        match = re.search('"%s"=dword:([0-9a-f]+)' % re.escape(entry), open(self.hive).read())
        return int(match.group(1), 16) if match else None

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def restarts_keep_place_and_page(desktop):
    desktop.start_frame()
    first = desktop.placement()
    desktop.key("alt+v")
    wait_for("the View menu", lambda: len(desktop.windows()) > 1)
    desktop.xdotool("key", "p")  # Projects
    desktop.exit_by_menu()
    if desktop.profile("Main Frame Gallery Page") != 2:
        fail("the project page was not saved: %r" % desktop.profile("Main Frame Gallery Page"))
    for restart in (1, 2):
        desktop.start_frame()
        now = desktop.placement()
        if now != first:
            fail("restart %d put the window at %d,%d, %d x %d; it stood at %d,%d, %d x %d"
                 % ((restart,) + tuple(now) + tuple(first)))
        desktop.exit_by_menu()
        # A start on another page would have saved that one.
        if desktop.profile("Main Frame Gallery Page") != 2:
            fail("restart %d did not show the project page" % restart)
    print("two restarts: the window stays at %d,%d, %d x %d, on the project page" % first)


def restore_keeps_the_bars(desktop):
    desktop.start_frame()
    before = desktop.settled_shot("desktop_before_minimise")
    desktop.xdotool("windowminimize", "--sync", desktop.window)
    second = subprocess.Popen([os.path.join(desktop.program, "PuppetVoiceGreenroomKit")], cwd=desktop.program,
                              env=desktop.env, stdout=desktop.log, stderr=subprocess.STDOUT)
    if second.wait(timeout=60) != 0:
        fail("the second start did not end with 0")
    wait_for("the frame to come back", lambda: desktop.window in desktop.windows())
    path = {}

    def as_before():
        path["after"] = desktop.shot("desktop_after_restore", desktop.client())
        return desktop.same_picture(before, path["after"])
    wait_for("the restored window to look as before (%s against %s)" % ("desktop_after_restore.png",
                                                                      "desktop_before_minimise.png"), as_before, 30)
    print("restored by a second start: the window looks as before it was minimised")


def tree_reaches_the_bottom(desktop, name):
    """The File Content tree, the white field at the lower left, goes down to
    the status bar: looking up the middle of the left column from the
    frame's bottom, the tree's white comes within the status bar's height."""
    path = desktop.settled_shot(name)
    x, y, width, height = desktop.client()
    column = 190  # the middle of the 380 pixels the left bars are wide
    gray = subprocess.run(["convert", path, "-crop", "1x%d+%d+0" % (height, column), "+repage", "-colorspace",
                           "gray", "-depth", "8", "gray:-"], env=desktop.env, capture_output=True).stdout
    if len(gray) != height:
        fail("%s: could not read the column of %d pixels" % (name, height))
    # The tree's field: the lowest run of white rows, five at the least (a
    # frame's edge may hold a white pixel or two).
    runs, start = [], None
    for row in range(height + 1):
        if row < height and gray[row] >= 250:
            start = row if start is None else start
        elif start is not None:
            runs.append((row - start, row - 1))
            start = None
    runs = [run for run in runs if run[0] >= 5]
    if not runs:
        fail("%s.png: no tree in the left column" % name)
    band = height - 1 - runs[-1][1]
    if band > 40:
        fail("%s.png: the tree's white ends %d pixels above the frame's bottom; the status bar takes at most 40"
             % (name, band))
    print("%d x %d frame: the File Content tree reaches %d pixels above the frame's bottom" % (width, height, band))


def report_file(desktop, path, file_type):
    """Sends the program a file-change record for `path` as another program
    would; its reply."""
    socket_path = os.path.join(desktop.env["XDG_RUNTIME_DIR"], "GreenroomKit Class-%d" % os.geteuid())
    with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as channel:
        channel.settimeout(10)
        channel.connect(socket_path)
        channel.send(struct.pack("<260sii", path.encode(), file_type, 0))
        return struct.unpack("<i", channel.recv(4))[0]


def help_keeps_its_keys(desktop):
    """A head pack in the gallery, selected; Delete typed in the help window
    deletes nothing, though deletes ask nothing."""
    anna = os.path.join(desktop.root, "home", "Anna.hdp")
    shutil.copy(os.path.join(desktop.program, "Default", "Male.hdx"), anna)
    reply = report_file(desktop, anna, 1)
    if reply != 0:
        fail("the program refused the record of %s: reply %d" % (anna, reply))
    desktop.key("alt+v")
    wait_for("the View menu", lambda: len(desktop.windows()) > 1)
    desktop.xdotool("key", "h")  # Heads
    wait_for("the View menu to close", lambda: desktop.windows() == [desktop.window])
    title = lambda: desktop.xdotool("getwindowname", desktop.window).stdout.strip()
    x, y, width, height = desktop.client()

    def selected():
        # The pack is the page's first item, at the upper left of the gallery.
        desktop.xdotool("mousemove", "--sync", x + GALLERY_FIRST_ITEM[0], y + GALLERY_FIRST_ITEM[1], "click", "1")
        return "Anna.hdp" in title()
    wait_for("Anna.hdp selected in the gallery (its name in the title)", selected, 30)
    desktop.key("F1")
    window = wait_for("the help window", lambda: help_window(desktop))
    desktop.xdotool("windowactivate", "--sync", window)
    wait_for("the help window to have the focus",
             lambda: desktop.xdotool("getactivewindow", check=False).stdout.strip() == window)
    desktop.xdotool("key", "--clearmodifiers", "Delete", "Delete")
    desktop.shot("desktop_help_delete")
    # The frame would have deleted it at once; the window still names it.
    wait_for("the help window's Delete to be handled", lambda: window in desktop.windows())
    if not os.path.exists(anna):
        fail("Delete typed in the help window deleted %s" % anna)
    if "Anna.hdp" not in title():
        fail("Delete typed in the help window changed the frame: its title is %r" % title())
    close_by_window_manager(desktop, window)
    wait_for("the help window to close", lambda: window not in desktop.windows())
    print("Delete typed in the help window deleted nothing")


def close_by_window_manager(desktop, window):
    """Closes a window as its close button does (xdotool's windowclose would
    destroy it under the program's feet)."""
    desktop.xdotool("windowactivate", "--sync", window)
    desktop.xdotool("key", "--clearmodifiers", "alt+F4")


def help_window(desktop):
    found = desktop.xdotool("search", "--onlyvisible", "--name", TITLE + " Help", check=False).stdout.split()
    return found[-1] if found else None


def help_on_screen(desktop):
    desktop.key("F1")
    window = wait_for("the help window", lambda: help_window(desktop))
    x, y, width, height = wait_for("the help window's place", lambda: desktop.placement(window))
    desktop.shot("desktop_help")
    if x < 0 or y < 0 or x + width > SCREEN[0] or y + height > SCREEN[1]:
        fail("the help window stands at %d,%d, %d x %d: off the %d x %d screen" % (x, y, width, height, *SCREEN))
    close_by_window_manager(desktop, window)
    wait_for("the help window to close", lambda: window not in desktop.windows())
    print("help window at %d,%d, %d x %d, on the screen" % (x, y, width, height))


def missing_studio_is_named(desktop):
    desktop.key("alt+d")  # the Project Window's edit button
    box = wait_for("a box about the missing authoring program",
                   lambda: [w for w in desktop.windows() if w != desktop.window])
    desktop.shot("desktop_missing_studio")
    desktop.xdotool("windowactivate", "--sync", box[0])
    desktop.xdotool("key", "Return")
    wait_for("the box to close", lambda: desktop.windows() == [desktop.window])
    print("without PVStudio.exe the edit button says so in one box")


def a_show_ends_as_it_began(desktop):
    wait_for("the preview to show the head", desktop.head_shown)
    before = desktop.shot("desktop_head_before_show", desktop.preview())
    desktop.key("F5")
    path = {}

    def differs():
        path["playing"] = desktop.shot("desktop_head_playing", desktop.preview())
        return not desktop.same_picture(before, path["playing"])
    wait_for("the show to move the head", differs)

    def as_before():
        path["ended"] = desktop.shot("desktop_head_after_show", desktop.preview())
        return desktop.same_picture(before, path["ended"])
    wait_for("the head to face the front again once the show has ended (desktop_head_after_show.png against "
             "desktop_head_before_show.png)", as_before, 120)
    print("after the show the head faces the front as before")


def select_first_head(desktop, name):
    """Selects the first item of the Heads page, which is to be `name`, as a
    click does; waits for its name in the title."""
    desktop.key("alt+v")
    wait_for("the View menu", lambda: len(desktop.windows()) > 1)
    desktop.xdotool("key", "h")  # Heads
    wait_for("the View menu to close", lambda: desktop.windows() == [desktop.window])
    x, y, _, _ = desktop.client()

    def selected():
        desktop.xdotool("mousemove", "--sync", x + GALLERY_FIRST_ITEM[0], y + GALLERY_FIRST_ITEM[1], "click", "1")
        return name in desktop.xdotool("getwindowname", desktop.window).stdout
    wait_for("%s selected in the gallery (its name in the title)" % name, selected, 30)


def session_ends_with_a_box_on_the_dialog(desktop):
    """Properties of a head pack whose folder has gone: Edit, an author, OK
    gives the first of two boxes; the session's end (SIGTERM) then ends
    every loop and the program with status 0, leaving no temporary file."""
    desktop.start_frame()
    folder = os.path.join(desktop.root, "home", "leaving")
    os.makedirs(folder)
    bea = os.path.join(folder, "Bea.hdp")
    shutil.copy(os.path.join(desktop.program, "Default", "Male.hdx"), bea)
    reply = report_file(desktop, bea, 1)
    if reply != 0:
        fail("the program refused the record of %s: reply %d" % (bea, reply))
    select_first_head(desktop, "Bea.hdp")
    shutil.rmtree(folder)  # the write will fail: its folder is gone
    desktop.key("alt+e")
    wait_for("the Edit menu", lambda: len(desktop.windows()) > 1)
    desktop.xdotool("key", "r")  # Properties
    dialog = wait_for("the properties dialog",
                      lambda: [w for w in desktop.windows() if w != desktop.window][:1])[0]
    desktop.xdotool("windowactivate", "--sync", dialog)
    desktop.xdotool("key", "--clearmodifiers", "alt+e")  # the fields unlock
    desktop.xdotool("key", "--clearmodifiers", "alt+a")
    desktop.xdotool("type", "Ada")
    desktop.xdotool("key", "--clearmodifiers", "alt+o")
    box = wait_for("the box saying the file could not be written",
                   lambda: [w for w in desktop.windows() if w not in (desktop.window, dialog)][:1])[0]
    desktop.shot("desktop_session_end_box")
    shown = desktop.windows()
    desktop.process.send_signal(signal.SIGTERM)
    try:
        code = desktop.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        fail("SIGTERM with a box on the properties dialog did not end the program; windows %s, the box %s"
             % (desktop.windows(), box))
    if code != 0:
        desktop.log.flush()
        fail("SIGTERM with a box on the properties dialog (windows %s) ended the program with status %d: %s"
             % (shown, code, open(desktop.log.name).read()[-3000:]))
    left = os.listdir(desktop.tmp)
    if left:
        fail("temporary files left after SIGTERM: %s" % left)
    print("SIGTERM with a box on the properties dialog: status 0, no temporary file left")


def on_a_desktop(staged, shots, screen, steps):
    """Runs steps(desktop) on a screen of its own, then takes it down."""
    xvfb, wm, display = start_display(screen)
    desktop = Desktop(staged, shots, display)
    try:
        steps(desktop)
    finally:
        desktop.close()
        wm.terminate()
        xvfb.terminate()
        wm.wait()
        xvfb.wait()
    shutil.rmtree(desktop.root)


def main():
    staged, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)

    def every_check(desktop):
        restarts_keep_place_and_page(desktop)
        restore_keeps_the_bars(desktop)
        tree_reaches_the_bottom(desktop, "desktop_tree_%d" % SCREEN[1])
        help_on_screen(desktop)
        help_keeps_its_keys(desktop)
        missing_studio_is_named(desktop)
        a_show_ends_as_it_began(desktop)
        desktop.exit_by_menu()

    # A lower screen gives a lower frame, and the column's free height to the tree.
    def lower_screen(desktop):
        desktop.start_frame()
        tree_reaches_the_bottom(desktop, "desktop_tree_%d" % LOW_SCREEN[1])
        desktop.exit_by_menu()

    on_a_desktop(staged, shots, SCREEN, every_check)
    on_a_desktop(staged, shots, LOW_SCREEN, lower_screen)
    on_a_desktop(staged, shots, SCREEN, session_ends_with_a_box_on_the_dialog)


if __name__ == "__main__":
    main()
