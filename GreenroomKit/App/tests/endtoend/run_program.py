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
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SPEECH_SECONDS = None  # measured from the staged default show's speech
# How far the sound heard may be from the speech's length: the output ends
# where the sound device stops, which can be a part-filled buffer short.
SPEECH_TOLERANCE = 0.3


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args, env=None, check=True, **kw):
    result = subprocess.run(args, env=env, capture_output=True, text=True, **kw)
    if check and result.returncode != 0:
        fail("%s: %s %s" % (" ".join(args), result.stdout, result.stderr))
    return result


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                fail("Xvfb did not start")
            number += chunk
    return xvfb, ":" + number.decode().strip()


def xdotool(env, *args, check=True):
    return run(["xdotool"] + list(args), env=env, check=check)


def find_window(env, name, timeout):
    """The id of a visible window whose title holds `name`."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = xdotool(env, "search", "--onlyvisible", "--name", name, check=False).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.2)
    return None


def wait_until(what, probe, timeout):
    """Polls `probe` until it holds; fails naming what was awaited."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if probe():
            return
        time.sleep(0.1)
    fail("waited %d s for %s" % (timeout, what))


def kill_if_running(process):
    if process.poll() is None:
        process.kill()
        process.wait()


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
        "SDL_AUDIODRIVER": "disk",
        "SDL_DISKAUDIOFILE": sound,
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


def staged_speech_seconds(staged, root):
    """The default show's speech, read out of Default/Male.hax by its chunk."""
    import struct
    data = open(os.path.join(staged, "Default", "Male.hax"), "rb").read()
    at = data.find(b"SPCW")
    if at < 0:
        fail("the default animation has no speech chunk")
    size = struct.unpack_from("<I", data, at + 4)[0]
    wave = os.path.join(root, "speech.wav")
    with open(wave, "wb") as out:
        out.write(data[at + 8:at + 8 + size])
    return float(run(["soxi", "-D", wave]).stdout)


def wait_for_end_of_speech(raw, speech, timeout):
    """Waits until the output holds the speech and then stays quiet: it stops
    growing, or what it grew by is silence, for a second and a half."""
    deadline = time.time() + timeout
    last_size, still_since = -1, time.time()
    while time.time() < deadline:
        time.sleep(0.25)
        size = os.path.getsize(raw) if os.path.exists(raw) else 0
        if size != last_size:
            data = open(raw, "rb").read()[max(last_size, 0):]
            loud = any(abs(int.from_bytes(data[i:i + 2], "little", signed=True)) >= 64
                       for i in range(0, len(data) - 1, 64))
            last_size = size
            if loud:
                still_since = time.time()
        if size >= 2 * 16000 * (speech - SPEECH_TOLERANCE) and time.time() - still_since > 1.5:
            return True
    return False


def first_run(staged, shots, display):
    root = tempfile.mkdtemp(prefix="pv-e2e-")
    program, folders = prepare(root, staged)
    hive = os.path.join(folders["hive-user"], "user.reg")
    with open(hive, "w") as f:
        f.write("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_CURRENT_USER\\Software\\Morvantis\\PuppetVoice GreenroomKit\\Options]\n"
                "\"OptionConfigBuilddb\"=dword:00000000\n")
    sound = os.path.join(root, "sound.raw")
    env = program_env(display, folders, sound)
    log = open(os.path.join(root, "program.log"), "w")
    process = subprocess.Popen([os.path.join(program, "PuppetVoiceGreenroomKit")], cwd=program, env=env,
                               stdout=log, stderr=subprocess.STDOUT)
    try:
        window = find_window(env, "PuppetVoice GreenroomKit", 60)
        if not window:
            fail("no frame appeared")
        # The default project is open once the title names it.
        deadline = time.time() + 60
        while time.time() < deadline and "[" not in xdotool(env, "getwindowname", window).stdout:
            time.sleep(0.2)
        # The gallery is open once the splash has gone: the frame is then the
        # program's only window. Keys reach it once it has the focus.
        shown = lambda: xdotool(env, "search", "--onlyvisible", "--pid", str(process.pid),
                                check=False).stdout.split()
        wait_until("the splash to go", lambda: shown() == [window], 60)
        xdotool(env, "windowfocus", "--sync", window)
        wait_until("the focus on the frame",
                   lambda: xdotool(env, "getwindowfocus", check=False).stdout.strip() == window, 30)
        xdotool(env, "key", "F5")
        time.sleep(2.5)
        shot = os.path.join(shots, "greenroomkit_playing.png")
        run(["import", "-window", "root", shot], env=env)
        speech = staged_speech_seconds(staged, root)
        if not wait_for_end_of_speech(sound, speech, 60):
            held = os.path.getsize(sound) if os.path.exists(sound) else 0
            fail("the show did not end: after 60 s the output holds %d bytes, the speech %d"
                 % (held, int(2 * 16000 * speech)))
        xdotool(env, "windowfocus", "--sync", window)
        xdotool(env, "key", "alt+f")
        wait_until("the File menu", lambda: len(shown()) > 1, 30)
        xdotool(env, "key", "x")
        code = process.wait(timeout=60)
    finally:
        kill_if_running(process)
        log.close()
    if code != 0:
        fail("exit status %d: %s" % (code, open(os.path.join(root, "program.log")).read()))
    heard = speech_seconds(sound, root)
    if abs(heard - speech) > SPEECH_TOLERANCE:
        fail("the output holds %.2f s of sound, the speech is %.2f s" % (heard, speech))
    if "Main Frame ShowCmd" not in open(hive).read():
        fail("the placement was not saved")
    left = os.listdir(folders["tmp"])
    if left:
        fail("temporary files left: %s" % left)
    colours = run(["identify", "-format", "%k", shot]).stdout
    if int(colours) < 500:
        fail("the screenshot shows only %s colours" % colours)
    shutil.rmtree(root)
    print("played %.2f s of %.2f s speech; screenshot %s" % (heard, speech, shot))


def missing_library_run(staged, shots, display):
    root = tempfile.mkdtemp(prefix="pv-e2e-")
    program, folders = prepare(root, staged, with_library=False)
    env = program_env(display, folders, os.path.join(root, "sound.raw"))
    process = subprocess.Popen([os.path.join(program, "PuppetVoiceGreenroomKit")], cwd=program, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        box = find_window(env, "PuppetVoice", 60)
        if not box:
            fail("no box appeared without pvrt.dll")
        visible = xdotool(env, "search", "--onlyvisible", "--name", ".", check=False).stdout.split()
        if len(visible) != 1:
            fail("%d windows are shown, not the one box" % len(visible))
        run(["import", "-window", "root", os.path.join(shots, "greenroomkit_missing_library.png")], env=env)
        xdotool(env, "windowfocus", "--sync", box)
        xdotool(env, "key", "Return")
        code = process.wait(timeout=30)
    finally:
        kill_if_running(process)
    if code != 0:
        fail("exit status %d without pvrt.dll" % code)
    hive = os.path.join(folders["hive-user"], "user.reg")
    if os.path.exists(hive) and "Morvantis" in open(hive).read():
        fail("the profile was written without pvrt.dll")
    shutil.rmtree(root)
    print("without pvrt.dll: one box, closed with Return, profile empty")


def main():
    staged, shots = sys.argv[1], sys.argv[2]
    xvfb, display = start_xvfb()
    try:
        first_run(staged, shots, display)
        missing_library_run(staged, shots, display)
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
