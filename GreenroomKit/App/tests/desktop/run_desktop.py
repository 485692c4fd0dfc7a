#!/usr/bin/env python3
"""The real program's window on a desktop with a window manager.

Xvfb shows a 1400 x 1000 screen, and at the end a 1400 x 800 one, openbox
manages the windows, xdotool types and clicks. The staged program folder is copied to a temporary folder without
the authoring program, and runs with hives, XDG folders and a temporary
folder of its own.

  run_desktop.py <staged folder> <folder for the screenshots> <pv_record_gallery_path>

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
- a first start after the run command's recording of the samples folder
  offers that folder, and OK builds a gallery whose pages list the six
  samples, also with a link to a folder planted as the thumbnails' back-up;
- a saved size or place larger than the screen, or off it, brings the whole
  frame back on the screen, its title bar and its status bar in view;
- a short message box is wide enough for its caption in openbox's title font;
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

    def start(self, env=None):
        self.process = subprocess.Popen([os.path.join(self.program, "PuppetVoiceGreenroomKit")], cwd=self.program,
                                        env=env or self.env, stdout=self.log, stderr=subprocess.STDOUT)
        return self.process

    def start_frame(self, env=None):
        self.start(env)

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
        left, right, top, bottom = self.frame_extents(window)
        x, y = int(values["X"]) - left, int(values["Y"]) - top
        return x, y, int(values["WIDTH"]) + left + right, int(values["HEIGHT"]) + top + bottom

    def client(self):
        shell = self.xdotool("getwindowgeometry", "--shell", self.window).stdout
        values = dict(line.split("=") for line in shell.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def frame_extents(self, window):
        """The window manager's frame around a window: left, right, top,
        bottom (all 0 while it has none)."""
        extents = run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], self.env, False).stdout
        if "=" not in extents:
            return 0, 0, 0, 0
        return tuple(([int(n) for n in re.findall(r"\d+", extents.split("=")[-1])] + [0] * 4)[:4])

    def frame_of(self, window):
        """The client rectangle of a window, from xwininfo's absolute place
        (xdotool adds the client's place in its frame once more), and the
        window manager's frame extents: left, right, top, bottom."""
        info = run(["xwininfo", "-id", str(window)], self.env).stdout
        field = lambda name: int(re.search(name + r":\s*(-?\d+)", info).group(1))
        client = (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))
        return client, self.frame_extents(window)

    def whole_frame(self, window=None):
        """The window with its decorations: x, y, width, height."""
        (x, y, width, height), (left, right, top, bottom) = self.frame_of(window or self.window)
        return x - left, y - top, width + left + right, height + top + bottom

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


class StateLog:
    """The state lines the program writes under PV_TEST_STATE_LOG from now
    on, read as they come."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.skip()

    def lines(self):
        self.desktop.log.flush()
        with open(self.desktop.log.name) as f:
            f.seek(self.offset)
            text = f.read()
        return [dict(part.split("=", 1) for part in line[len("state: "):].split("; "))
                for line in text.splitlines() if line.startswith("state: ")]

    def skip(self):
        """From now on only later lines count."""
        self.desktop.log.flush()
        self.offset = os.path.getsize(self.desktop.log.name)

    def wait(self, what, timeout=60, **wanted):
        """The first line that holds every wanted value."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for line in self.lines():
                if all(line.get(k) == v for k, v in wanted.items()):
                    return line
            if self.desktop.process.poll() is not None:
                fail("the program ended (status %d) while %s was awaited" % (self.desktop.process.returncode, what))
            time.sleep(0.01)
        fail("waited %d s for %s; last state %r" % (timeout, what, (self.lines() or [None])[-1]))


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


def show_page(desktop, menu_key):
    """Shows the gallery page whose View menu item has access key `menu_key`."""
    desktop.key("alt+v")
    wait_for("the View menu", lambda: len(desktop.windows()) > 1)
    desktop.xdotool("key", menu_key)
    wait_for("the View menu to close", lambda: desktop.windows() == [desktop.window])


def select_first_item(desktop, menu_key, name):
    """Selects the first item of a gallery page, which is to be `name`, as a
    click does; waits for its name in the title."""
    show_page(desktop, menu_key)
    x, y, _, _ = desktop.client()

    def selected():
        # The page's first item is at the upper left of the gallery.
        desktop.xdotool("mousemove", "--sync", x + GALLERY_FIRST_ITEM[0], y + GALLERY_FIRST_ITEM[1], "click", "1")
        return name in desktop.xdotool("getwindowname", desktop.window).stdout
    wait_for("%s selected as its page's first item (its name in the title)" % name, selected, 30)


def help_keeps_its_keys(desktop):
    """A head pack in the gallery, selected; Delete typed in the help window
    deletes nothing, though deletes ask nothing."""
    anna = os.path.join(desktop.root, "home", "Anna.hdp")
    shutil.copy(os.path.join(desktop.program, "Default", "Male.hdx"), anna)
    reply = report_file(desktop, anna, 1)
    if reply != 0:
        fail("the program refused the record of %s: reply %d" % (anna, reply))
    select_first_item(desktop, "h", "Anna.hdp")  # Heads
    title = lambda: desktop.xdotool("getwindowname", desktop.window).stdout.strip()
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


def first_start_offers_the_samples(desktop, record):
    """As after the run command: the program folder's Samples is recorded as
    the gallery folder. The first start (no gallery, no profile) asks for the
    folders with it selected; OK builds the gallery from it, and each page
    lists its two samples, seen by selecting the first and the last. A link
    to a folder planted in the thumbnails' back-up's place is taken away,
    never followed, and the build goes on."""
    samples = os.path.join(desktop.program, "Samples")
    run([record, samples], desktop.env)
    os.makedirs(os.path.join(desktop.program, "Thumbnail", "HDP"))
    planted = os.path.join(desktop.root, "planted")
    os.makedirs(planted)
    with open(os.path.join(planted, "kept.txt"), "w") as f:
        f.write("kept")
    backup = os.path.join(desktop.program, "Thumbnail.tmp")
    os.symlink(planted, backup)
    with open(desktop.hive, "w") as f:
        f.write("Windows Registry Editor Version 5.00\n\n")
    desktop.start()
    dialog = wait_for("the folder dialog of the first start", lambda: desktop.xdotool(
        "search", "--onlyvisible", "--name", "^Build the Gallery$", check=False).stdout.split())[0]
    desktop.shot("desktop_first_start_folders")
    desktop.xdotool("windowactivate", "--sync", dialog)
    desktop.xdotool("key", "--clearmodifiers", "Return")
    desktop.window = wait_for("the frame", lambda: (desktop.xdotool(
        "search", "--onlyvisible", "--name", re.escape(TITLE) + " - \\[", check=False).stdout.split() or [None])[-1])
    wait_for("the build's windows to go", lambda: desktop.windows() == [desktop.window], 120)
    database = os.path.join(desktop.program, "FaceVault.mdb")
    # The program may be writing its thumbnails' rows: wait for its lock.
    folders = run(["sqlite3", "-readonly", "-cmd", ".timeout 60000", database,
                   "SELECT DISTINCT filefolder FROM HDP UNION SELECT filefolder FROM HAP "
                   "UNION SELECT filefolder FROM PVP"], desktop.env).stdout.split("\n")
    if [f for f in folders if f] != [samples]:
        fail("the first start's build looked in %r, not in %s alone" % (folders, samples))
    if os.path.islink(backup) or not os.path.isdir(os.path.join(backup, "HDP")):
        fail("the thumbnails' back-up is not the folder they were in: %s" % os.path.realpath(backup))
    if os.listdir(planted) != ["kept.txt"]:
        fail("the folder the planted link led to changed: %r" % os.listdir(planted))
    title = lambda: desktop.xdotool("getwindowname", desktop.window).stdout.strip()
    for menu_key, first, last in (("h", "Anna.hdp", "Bruno.hdp"), ("n", "Greeting.hap", "Surprise.hap"),
                                  ("p", "AnnaGreeting.pvp", "BrunoSurprise.pvp")):
        select_first_item(desktop, menu_key, first)
        desktop.key("End")
        wait_for("%s selected as its page's last item" % last, lambda: last in title(), 30)
        desktop.shot("desktop_first_start_" + last.split(".")[1])
    desktop.exit_by_menu()
    print("the first start offered %s and built a gallery of its six samples" % samples)
def write_placement(desktop, left, top, width, height):
    """The profile as the last close would have left it: the frame at
    left, top with a client of width x height."""
    with open(desktop.hive, "w") as f:
        f.write("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_CURRENT_USER\\Software\\Morvantis\\PuppetVoice GreenroomKit\\Options]\n"
                "\"OptionConfigBuilddb\"=dword:00000000\n\n"
                "[HKEY_CURRENT_USER\\Software\\Morvantis\\PuppetVoice GreenroomKit\\Settings]\n"
                "\"Main Frame ShowCmd\"=dword:00000001\n")
        for entry, value in (("Left", left), ("Top", top), ("Width", width), ("Height", height)):
            f.write("\"Main Frame Position.%s\"=dword:%08x\n" % (entry, value))


def frames_on_the_screen(desktop):
    """Saved sizes larger than the screen and a place off it: the frame,
    its decorations included, comes back wholly on the screen."""
    for left, top, width, height in ((100, 100, 4000, 3000), (32767, 32767, 100000, 100000),
                                     (2600, 1900, 800, 600)):
        write_placement(desktop, left, top, width, height)
        desktop.start_frame()
        name = "desktop_saved_%dx%d_at_%d_%d" % (width, height, left, top)

        def on_screen():
            x, y, w, h = desktop.whole_frame()
            return x >= 0 and y >= 0 and x + w <= SCREEN[0] and y + h <= SCREEN[1]
        try:
            wait_for("the whole frame of %s.png on the %d x %d screen; it stands at %r"
                     % ((name,) + SCREEN + (desktop.whole_frame(),)), on_screen, 30)
        finally:
            desktop.shot(name)
        placed = desktop.whole_frame()
        client = desktop.frame_of(desktop.window)[0]
        if width <= SCREEN[0] and height <= SCREEN[1] and client[2:] != (width, height):
            fail("%s.png: a frame of %d x %d that fits the screen came back at %d x %d"
                 % ((name, width, height) + client[2:]))
        desktop.exit_by_menu()
        print("saved %d x %d at %d,%d: the frame stands at %d,%d, %d x %d, on the screen"
              % ((width, height, left, top) + placed))


def text_width(text, font, points):
    """The width in pixels of `text` as a 96 dpi screen draws it."""
    return int(run(["convert", "-density", "96", "-font", font, "-pointsize", str(points), "label:" + text,
                    "-format", "%w", "info:"]).stdout)


def short_box_shows_its_caption(desktop):
    """A box with a short text under openbox: its frame leaves the caption
    room in openbox's title font (DejaVu Sans Bold, 8 points, the default
    rc.xml's) beside the frame's icon, its three buttons and the gaps the
    default theme keeps around them: six title bar heights in all."""
    nowhere = os.path.join(desktop.root, "nowhere")
    os.makedirs(nowhere, exist_ok=True)
    desktop.start_frame(dict(desktop.env, PATH=nowhere))  # no xdg-open: the web site's link fails
    desktop.key("alt+h")
    wait_for("the Help menu", lambda: len(desktop.windows()) > 1)
    desktop.xdotool("key", "w")  # PuppetVoice on the Web
    box = wait_for("the box about the link", lambda: [w for w in desktop.windows() if w != desktop.window])[0]
    wait_for("openbox to frame the box", lambda: desktop.frame_of(box)[1][2] > 0)
    x, y, width, height = desktop.whole_frame(box)
    shot = desktop.shot("desktop_short_box", (x, y, width, height))
    title_height = desktop.frame_of(box)[1][2]
    caption = desktop.xdotool("getwindowname", box).stdout.strip()
    needed = text_width(caption, "DejaVu-Sans-Bold", 8) + 6 * title_height
    desktop.xdotool("windowactivate", "--sync", box)
    desktop.xdotool("key", "Return")
    wait_for("the box to close", lambda: desktop.windows() == [desktop.window])
    desktop.exit_by_menu()
    if width < needed:
        fail("%s: the box is %d pixels wide; its caption \"%s\" and the frame's buttons take %d"
             % (os.path.basename(shot), width, caption, needed))
    print("a short box is %d pixels wide, room for its caption \"%s\" (%d)" % (width, caption, needed))


def settled(desktop, what, name, area, before):
    """Waits until the picture of `area` differs from the one at `before`
    and has stopped changing: two pictures in a row are the same."""
    last = []

    def changed_and_still():
        now = desktop.shot("%s_%d" % (name, len(last) % 2), area)
        still = bool(last) and desktop.same_picture(last[-1], now)
        last.append(now)
        return still and not desktop.same_picture(before, now)
    wait_for(what, changed_and_still)


def properties_with_author(desktop, name, author):
    """Opens Edit > Properties of the shown file, unlocks its fields and
    types `author` as the author; the dialog's window. `name` begins the
    pictures' names."""
    desktop.key("alt+e")
    wait_for("the Edit menu", lambda: len(desktop.windows()) > 1)
    desktop.xdotool("key", "r")  # Properties
    dialog = wait_for("the properties dialog",
                      lambda: [w for w in desktop.windows() if w != desktop.window][:1])[0]
    desktop.xdotool("windowactivate", "--sync", dialog)
    # A button's access key clicks it only once its pressed look has shown:
    # what is typed before the fields unlock is lost.
    area = desktop.whole_frame(dialog)
    locked = desktop.shot(name + "_locked", area)
    desktop.xdotool("key", "--clearmodifiers", "alt+e")
    settled(desktop, "the properties' fields to unlock", name + "_unlocked", area, locked)
    desktop.xdotool("key", "--clearmodifiers", "alt+a")
    desktop.xdotool("type", author)
    return dialog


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
    select_first_item(desktop, "h", "Bea.hdp")
    shutil.rmtree(folder)  # the write will fail: its folder is gone
    dialog = properties_with_author(desktop, "desktop_session_end", "Ada")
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

    def frames_and_boxes(desktop):
        frames_on_the_screen(desktop)
        short_box_shows_its_caption(desktop)

    on_a_desktop(staged, shots, SCREEN, every_check)
    on_a_desktop(staged, shots, LOW_SCREEN, lower_screen)
    on_a_desktop(staged, shots, SCREEN, lambda desktop: first_start_offers_the_samples(desktop, sys.argv[3]))
    on_a_desktop(staged, shots, SCREEN, frames_and_boxes)
    on_a_desktop(staged, shots, SCREEN, session_ends_with_a_box_on_the_dialog)


if __name__ == "__main__":
    main()
