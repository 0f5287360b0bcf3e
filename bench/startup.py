#!/usr/bin/env python3
"""Start-up benchmark: the app against a bare Qt Widgets window, under a private Xvfb.

Runs both programs alternately, each time with a fresh home folder (and a warm font
cache), and measures for every run:
  - launch to first painted frame: from just before the program is started to the moment
    it reports (platform::FirstFrameReport) that its first frame reached the X server;
  - resident memory (VmRSS) one second after that frame, the program idle.
Prints every run, the medians and the ratios app / bare window. With --second-start every
timed run is a program's second start in its home (the first, untimed, left its files
there). Then one more run of the app under strace counts the sync calls (fsync,
fdatasync) it made before its first frame.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

FRAME_TIMEOUT_S = 30
REST_AFTER_FRAME_S = 1.0


def monotonic_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def start_session_bus(scratch):
    """A private session bus of the standard kind, as a desktop session has one; the
    programs' homes are fresh, so nothing started on it sees the caller's keyring."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=scratch)
    address = bus.stdout.readline().decode().strip()
    if not address:
        bus.kill()
        sys.exit("dbus-daemon did not start")
    return bus, address


def fresh_environment(display, bus, home):
    for sub in ("config", "data", "cache", "runtime"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "runtime"), 0o700)
    # Nothing of the caller's session: a private bus without a keyring, no settings.
    return {
        "DBUS_SESSION_BUS_ADDRESS": bus,
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "LANG": "C.UTF-8",
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
        "QT_LOGGING_RULES": "*.debug=false;*.info=false",
    }


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def run_once(command, display, bus, font_cache, scratch, second_start=False, trace=None):
    """One timed start in a fresh home (after an untimed one there with second_start).
    trace: a file to write an strace log of sync calls into (the timing then means nothing)."""
    home = tempfile.mkdtemp(prefix="home-", dir=scratch)
    try:
        if second_start:
            start_in(command, display, bus, font_cache, home, None)
            os.remove(os.path.join(home, "first-frame"))
        return start_in(command, display, bus, font_cache, home, trace)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def start_in(command, display, bus, font_cache, home, trace):
    program = command[0]
    env = fresh_environment(display, bus, home)
    if os.path.isdir(font_cache):
        shutil.copytree(font_cache, os.path.join(home, "cache", "fontconfig"), dirs_exist_ok=True)
    report = os.path.join(home, "first-frame")
    env["KELVARON_FIRST_FRAME_FILE"] = report
    if trace:
        # The report file's opening marks the first frame in the log.
        command = ["strace", "-f", "-qq", "-o", trace, "-e", "trace=fsync,fdatasync,openat"] + command
    started = monotonic_ns()
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        frame = None
        deadline = time.monotonic() + FRAME_TIMEOUT_S
        while frame is None:
            if process.poll() is not None:
                raise RuntimeError(f"{program} ended with {process.returncode} before its first frame")
            if time.monotonic() > deadline:
                raise RuntimeError(f"{program} showed no frame in {FRAME_TIMEOUT_S} s")
            try:
                with open(report) as f:
                    line = f.readline().strip()
                if line:
                    frame = int(line)
                    break
            except FileNotFoundError:
                pass
            time.sleep(0.002)
        rest_until = frame + int(REST_AFTER_FRAME_S * 1e9)
        while monotonic_ns() < rest_until:
            time.sleep(0.01)
        rss = rss_kib(process.pid)
        # Keep the font cache the program may have grown, for the next runs.
        grown = os.path.join(home, "cache", "fontconfig")
        if os.path.isdir(grown):
            shutil.copytree(grown, font_cache, dirs_exist_ok=True)
        return (frame - started) / 1e6, rss / 1024.0
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def syncs_before_first_frame(trace):
    count = 0
    with open(trace) as log:
        for line in log:
            if "first-frame" in line:
                return count
            if "fsync(" in line or "fdatasync(" in line:
                count += 1
    return count


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--second-start", action="store_true",
                        help="time each program's second start in a home its first start left")
    parser.add_argument("--bare-arg", action="append", default=[],
                        help="an argument for the bare window (--share-opengl-contexts)")
    args = parser.parse_args()
    if args.runs < 1:
        sys.exit("--runs must be at least 1")

    scratch = tempfile.mkdtemp(prefix="kelvaron-bench-")
    xvfb, display = start_xvfb()
    bus_process, bus = start_session_bus(scratch)
    try:
        font_cache = os.path.join(scratch, "fontconfig")
        os.makedirs(font_cache)
        # One run of each first, not counted: it warms the font cache and the file cache.
        programs = {"app": [args.app], "bare": [args.bare] + args.bare_arg}
        for command in programs.values():
            run_once(command, display, bus, font_cache, scratch)

        results = {"app": [], "bare": []}
        start = "second start" if args.second_start else "fresh home"
        print(f"display {display}, {args.runs} alternating runs each, {start}")
        print(f"app: {' '.join(programs['app'])}")
        print(f"bare window: {' '.join(programs['bare'])}")
        print(f"{'run':>4} {'program':<8} {'first frame ms':>15} {'RSS MiB':>9}")
        for i in range(args.runs):
            order = ("app", "bare") if i % 2 == 0 else ("bare", "app")
            for name in order:
                ms, mib = run_once(programs[name], display, bus, font_cache, scratch, args.second_start)
                results[name].append((ms, mib))
                print(f"{i + 1:>4} {name:<8} {ms:>15.1f} {mib:>9.1f}", flush=True)

        def medians(name):
            return (statistics.median(r[0] for r in results[name]), statistics.median(r[1] for r in results[name]))

        app_ms, app_mib = medians("app")
        bare_ms, bare_mib = medians("bare")
        print()
        print(f"{'median':<12} {'first frame ms':>15} {'RSS MiB':>9}")
        print(f"{'app':<12} {app_ms:>15.1f} {app_mib:>9.1f}")
        print(f"{'bare window':<12} {bare_ms:>15.1f} {bare_mib:>9.1f}")
        print(f"{'app / bare':<12} {app_ms / bare_ms:>15.2f} {app_mib / bare_mib:>9.2f}")
        print()
        pair_ratio = statistics.median(a[0] / b[0] for a, b in zip(results["app"], results["bare"]))
        time_ok = pair_ratio <= 1.3
        memory_ok = app_mib <= 40
        print(f"time ratio, median of pairs {pair_ratio:.2f} (target <= 1.3): {'met' if time_ok else 'MISSED'}")
        print(f"app resident memory {app_mib:.1f} MiB (target <= 40): {'met' if memory_ok else 'MISSED'}")
        if shutil.which("strace"):
            trace = os.path.join(scratch, "syncs.strace")
            run_once(programs["app"], display, bus, font_cache, scratch, args.second_start, trace)
            print(f"app sync calls (fsync, fdatasync) before its first frame: {syncs_before_first_frame(trace)}")
        else:
            print("app sync calls before its first frame: not counted (no strace)")
    finally:
        bus_process.terminate()
        bus_process.wait()
        xvfb.terminate()
        try:
            xvfb.wait(timeout=5)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
