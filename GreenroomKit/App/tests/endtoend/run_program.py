#!/usr/bin/env python3
"""The real program on a real X server, used as a person would use it.

A virtual X server (Xvfb) shows the program on Qt's xcb platform; xdotool
types the keys. The staged program folder is copied to a temporary folder and
runs with hives, XDG folders and a temporary folder of its own, the gallery
build at start switched off and SDL's disk driver as the sound card.

  run_program.py <staged folder> <folder for the screenshots>

First run: the frame comes up with the default project, F5 plays it, the
File menu's Exit closes it. Exit status 0; the disk output holds the default
show's speech once (its length measured by sox); the placement is saved; the
temporary folder is empty again. Second run, without pvrt.dll: the one window
is the missing-library box; Return closes it; the profile stays empty.

Every key waits for the state it needs: windows as X shows them, and what no
window shows (the gallery open, Play enabled, a show playing, an open menu)
from the state lines the program writes under PV_TEST_STATE_LOG. The
deadlines hold on a loaded two-core machine running the sanitizer build.
"""
import array
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

# The sound device's block at 16 kHz (512 samples): the output's sound may
# differ from the speech's by no more.
MIXING_BLOCK_SECONDS = 0.032
START_SECONDS = 120   # from the start to a frame ready for keys
KEY_SECONDS = 60      # from a key to what it does
EXIT_SECONDS = 60     # from File > Exit to the end of the process
SHOW_END_SECONDS = 180  # beyond the speech, for the end of a show on a loaded machine
POLL_SECONDS = 0.1


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args, env=None, check=True, **kw):
    result = subprocess.run(args, env=env, capture_output=True, text=True, **kw)
    if check and result.returncode != 0:
        fail("%s: %s %s" % (" ".join(args), result.stdout, result.stderr))
    return result


def wait_for(awaited, seconds, look):
    """Asks look() until it answers (True, seen), then returns seen; fails
    naming what was awaited and what the last look saw."""
    deadline = time.monotonic() + seconds
    while True:
        done, seen = look()
        if done:
            return seen
        if time.monotonic() > deadline:
            fail("awaited %s for %d s; seen: %s" % (awaited, seconds, seen))
        time.sleep(POLL_SECONDS)


def describe_exit(code):
    """A process's end as a person reads it."""
    if code < 0:
        return "ended by signal %d (%s)" % (-code, signal.Signals(-code).name)
    return "ended with exit status %d" % code


class XServer:
    """A virtual X server of our own, once it answers."""

    def __init__(self, log_path):
        self.log_path = log_path
        read_end, write_end = os.pipe()
        # Without -noreset the server resets each time its last client leaves
        # (an xdotool call, say) and turns away whoever connects meanwhile.
        with open(log_path, "w") as log:
            self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                                            stdout=subprocess.DEVNULL, stderr=log)
        os.close(write_end)
        try:
            self.display = self.wait_until_it_answers(read_end)
        except BaseException:
            self.stop()
            raise

    def wait_until_it_answers(self, read_end):
        """The display the server names on `read_end`, once it answers there."""
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    fail("Xvfb did not start: %s" % self.state())
                number += chunk
        display = ":" + number.decode().strip()
        env = dict(os.environ, DISPLAY=display)

        def look():
            if self.process.poll() is not None:
                fail("awaited the X server on %s; %s" % (display, self.state()))
            answer = run(["xdotool", "getdisplaygeometry"], env=env, check=False)
            return answer.returncode == 0, answer.stderr.strip()
        wait_for("the X server on %s to answer" % display, START_SECONDS, look)
        return display

    def state(self):
        code = self.process.poll()
        if code is None:
            return "Xvfb runs"
        with open(self.log_path, errors="replace") as log:
            return "Xvfb ended with status %d: %s" % (code, log.read()[-2000:])

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def xdotool(env, *args, check=True):
    return run(["xdotool"] + list(args), env=env, check=check)


def visible_windows(env):
    """The ids and titles of the visible windows that have a title."""
    ids = xdotool(env, "search", "--onlyvisible", "--name", ".", check=False).stdout.split()
    return [(i, xdotool(env, "getwindowname", i, check=False).stdout.strip()) for i in ids]


class Program:
    """The program started in `folder` on the X server `xserver`, its output
    kept in `log_path`."""

    def __init__(self, folder, env, log_path, xserver):
        self.env = env
        self.xserver = xserver
        self.log_path = log_path
        with open(log_path, "w") as log:
            self.process = subprocess.Popen([os.path.join(folder, "PuppetVoiceGreenroomKit")], cwd=folder,
                                            env=env, stdout=log, stderr=subprocess.STDOUT)

    def output(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def states(self):
        """Every state line so far, as dictionaries."""
        found = []
        for line in self.output().splitlines():
            if line.startswith("state: "):
                found.append(dict(part.split("=", 1) for part in line[len("state: "):].split("; ")))
        return found

    def ended(self):
        """What became of the process when it is gone already, else None."""
        code = self.process.poll()
        if code is None:
            return None
        return "the program %s (%s); its output:\n%s" % (describe_exit(code), self.xserver.state(), self.output())

    def wait_for_window(self, awaited, seconds, matches):
        def look():
            gone = self.ended()
            if gone:
                return True, None
            windows = visible_windows(self.env)
            found = [i for i, title in windows if matches(title)]
            return bool(found), (found[-1] if found else "windows %s" % windows)
        window = wait_for(awaited, seconds, look)
        if window is None:
            fail("awaited %s; %s" % (awaited, self.ended()))
        return window

    def wait_for_state(self, seconds, since=None, **wanted):
        """Waits until a state line holds every wanted value and returns its
        index: the latest line, or with `since` any line after that one,
        however briefly its state held."""
        awaited = ("the state " if since is None else "a change to ") + ", ".join(
            "%s=%s" % item for item in wanted.items())

        def look():
            states = self.states()
            first = len(states) - 1 if since is None else since + 1
            for index in range(max(first, 0), len(states)):
                if all(states[index].get(key) == value for key, value in wanted.items()):
                    return True, index
            gone = self.ended()
            if gone:
                fail("awaited %s; %s" % (awaited, gone))
            return False, ("last state %s" % states[-1]) if states else "no state line yet"
        return wait_for(awaited, seconds, look)

    def wait_for_exit(self, awaited, seconds):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            states = self.states()
            fail("awaited %s for %d s; seen: still running, last state %s"
                 % (awaited, seconds, states[-1] if states else "none"))

    def kill_if_running(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def prepare(root, staged, with_library=True):
    program = os.path.join(root, "PuppetVoice")
    shutil.copytree(staged, program, ignore=shutil.ignore_patterns("FaceVault.mdb", "Thumbnail*", "tmp.mdb"))
    if not with_library:
        os.remove(os.path.join(program, "pvrt.dll"))
    folders = {}
    for name in ("home", "config", "data", "runtime", "tmp", "hive-user", "hive-machine"):
        folders[name] = os.path.join(root, name)
        os.makedirs(folders[name], mode=0o700)
    return program, folders


def program_env(display, folders, sound):
    env = dict(os.environ)
    env.update({
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "HOME": folders["home"],
        "XDG_CONFIG_HOME": folders["config"],
        "XDG_DATA_HOME": folders["data"],
        "XDG_RUNTIME_DIR": folders["runtime"],
        "TMPDIR": folders["tmp"],
        "PV_REGISTRY_USER_DIR": folders["hive-user"],
        "PV_REGISTRY_MACHINE_DIR": folders["hive-machine"],
        "PV_TEST_STATE_LOG": "1",
        "SDL_AUDIODRIVER": "disk",
        "SDL_DISKAUDIOFILE": sound,
        # The disk driver sleeps a block's length (32 ms) after each block, and
        # every late wake-up adds to its lag behind the wall clock: a device
        # running late, whose last block the show must still play.
        "SDL_DISKAUDIODELAY": "36",
        # Libraries the program does not own keep caches to the end.
        "ASAN_OPTIONS": "detect_leaks=0",
    })
    return env


def speech_seconds(raw, root):
    """Length of the sound between the first and the last audible sample."""
    wave = os.path.join(root, "heard.wav")
    run(["sox", "-t", "raw", "-r", "16000", "-e", "signed", "-b", "16", "-c", "1", raw, wave,
         "silence", "1", "0.01", "-50d", "reverse", "silence", "1", "0.01", "-50d", "reverse"])
    return float(run(["soxi", "-D", wave]).stdout)


def staged_speech_seconds(staged, root, audible=False):
    """The default show's speech, read out of Default/Male.hax by its chunk;
    with `audible` between its first and its last audible sample, measured
    as the output is."""
    data = open(os.path.join(staged, "Default", "Male.hax"), "rb").read()
    at = data.find(b"SPCW")
    if at < 0:
        fail("the default animation has no speech chunk")
    size = struct.unpack_from("<I", data, at + 4)[0]
    wave = os.path.join(root, "speech.wav")
    with open(wave, "wb") as out:
        out.write(data[at + 8:at + 8 + size])
    if audible:
        trimmed = os.path.join(root, "speech-audible.wav")
        run(["sox", wave, trimmed, "silence", "1", "0.01", "-50d", "reverse", "silence", "1", "0.01", "-50d",
             "reverse"])
        wave = trimmed
    return float(run(["soxi", "-D", wave]).stdout)


def look_for_sound(raw):
    """A look for wait_for: whether the sound output holds an audible sample."""
    samples = array.array("h")
    if os.path.exists(raw):
        with open(raw, "rb") as output:
            data = output.read()
        samples.frombytes(data[:len(data) // 2 * 2])
    if any(abs(sample) >= 64 for sample in samples):
        return True, None
    return False, "%d samples, all silent" % len(samples)


def first_run(staged, shots, xserver):
    root = tempfile.mkdtemp(prefix="pv-e2e-")
    program_folder, folders = prepare(root, staged)
    hive = os.path.join(folders["hive-user"], "user.reg")
    with open(hive, "w") as f:
        f.write("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_CURRENT_USER\\Software\\Morvantis\\PuppetVoice GreenroomKit\\Options]\n"
                "\"OptionConfigBuilddb\"=dword:00000000\n")
    sound = os.path.join(root, "sound.raw")
    speech = staged_speech_seconds(staged, root)
    shot = os.path.join(shots, "greenroomkit_playing.png")
    started = time.monotonic()
    program = Program(program_folder, program_env(xserver.display, folders, sound),
                      os.path.join(root, "program.log"), xserver)
    env = program.env
    try:
        # The default project is open once the title names it; the frame
        # takes keys once the gallery is open, Play is enabled and nothing
        # covers it.
        window = program.wait_for_window("the frame, its title naming the default project", START_SECONDS,
                                         lambda title: title.startswith("PuppetVoice GreenroomKit - ["))
        ready = program.wait_for_state(START_SECONDS, gallery="open", play="enabled", show="stopped",
                                       splash="closed", modal="none", menu="none")
        ready_after = time.monotonic() - started
        xdotool(env, "windowfocus", "--sync", window)
        xdotool(env, "key", "F5")
        playing = program.wait_for_state(KEY_SECONDS, since=ready, show="playing")
        wait_for("the speech in the sound output", KEY_SECONDS, lambda: look_for_sound(sound))
        run(["import", "-window", "root", shot], env=env)
        program.wait_for_state(speech + SHOW_END_SECONDS, since=playing, show="stopped")
        xdotool(env, "windowfocus", "--sync", window)
        xdotool(env, "key", "alt+f")
        program.wait_for_state(KEY_SECONDS, menu="File")
        xdotool(env, "key", "x")
        code = program.wait_for_exit("the end of the program after File > Exit", EXIT_SECONDS)
    finally:
        program.kill_if_running()
    # Everything that went wrong, at once.
    faults = []
    if code != 0:
        faults.append("%s after File > Exit; the program's output:\n%s" % (describe_exit(code), program.output()))
    left = sorted(os.listdir(folders["tmp"]))
    if left:
        faults.append("temporary files left: %s" % left)
    if "Main Frame ShowCmd" not in open(hive).read():
        faults.append("the placement was not saved")
    heard = speech_seconds(sound, root)
    audible = staged_speech_seconds(staged, root, audible=True)
    if abs(heard - audible) > MIXING_BLOCK_SECONDS:
        faults.append("the output holds %.3f s of sound, the speech %.3f s" % (heard, audible))
    colours = run(["identify", "-format", "%k", shot]).stdout
    if int(colours) < 500:
        faults.append("the screenshot shows only %s colours" % colours)
    if faults:
        fail("\n".join(faults))
    shutil.rmtree(root)
    print("ready for keys after %.1f s; played %.3f s of sound for %.3f s of audible speech; screenshot %s"
          % (ready_after, heard, audible, shot))


def missing_library_run(staged, shots, xserver):
    root = tempfile.mkdtemp(prefix="pv-e2e-")
    program_folder, folders = prepare(root, staged, with_library=False)
    program = Program(program_folder, program_env(xserver.display, folders, os.path.join(root, "sound.raw")),
                      os.path.join(root, "program.log"), xserver)
    env = program.env
    try:
        box = program.wait_for_window("the missing-library box", START_SECONDS,
                                      lambda title: "PuppetVoice" in title)
        visible = visible_windows(env)
        if len(visible) != 1:
            fail("%d windows are shown, not the one box: %s" % (len(visible), visible))
        run(["import", "-window", "root", os.path.join(shots, "greenroomkit_missing_library.png")], env=env)
        xdotool(env, "windowfocus", "--sync", box)
        xdotool(env, "key", "Return")
        code = program.wait_for_exit("the end of the program after Return in the box", EXIT_SECONDS)
    finally:
        program.kill_if_running()
    if code != 0:
        fail("%s without pvrt.dll; the program's output:\n%s" % (describe_exit(code), program.output()))
    hive = os.path.join(folders["hive-user"], "user.reg")
    if os.path.exists(hive) and "Morvantis" in open(hive).read():
        fail("the profile was written without pvrt.dll")
    shutil.rmtree(root)
    print("without pvrt.dll: one box, closed with Return, profile empty")


def main():
    staged, shots = sys.argv[1], sys.argv[2]
    log = tempfile.NamedTemporaryFile(prefix="pv-e2e-xvfb-", suffix=".log", delete=False)
    log.close()
    xserver = XServer(log.name)
    try:
        first_run(staged, shots, xserver)
        missing_library_run(staged, shots, xserver)
    finally:
        xserver.stop()
        os.remove(log.name)


if __name__ == "__main__":
    main()
