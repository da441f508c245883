#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up of Karvolt's window against a stand-in window (the same menus and
controls as plain Qt widgets, no logic) and a bare Qt window with one label.

Each run: time from just before exec to the first paint of the window (the
probe prints the CLOCK_MONOTONIC time of that paint), and the peak RSS of the
process. Runs alternate between the two programs; the medians are compared.
Under offscreen, and under an Xvfb server (-noreset) that this script starts.

usage: startup.py BUILD_DIR [RUNS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

build = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
probes = {
    "karvolt": os.path.join(build, "bench", "startup_probe_karvolt"),
    "stand-in": os.path.join(build, "bench", "startup_probe_stand_in"),
    "bare Qt": os.path.join(build, "bench", "startup_probe_bare"),
}


def run_once(exe, env):
    start = time.monotonic_ns()
    proc = subprocess.Popen([exe], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = status
    painted = int(out.split()[0])
    return (painted - start) / 1e6, usage.ru_maxrss / 1024.0


def measure(platform, env):
    results = {name: ([], []) for name in probes}
    for name, exe in probes.items():  # one warm-up each, not counted
        run_once(exe, env)
    for _ in range(runs):
        for name, exe in probes.items():
            ms, rss = run_once(exe, env)
            results[name][0].append(ms)
            results[name][1].append(rss)
    k_ms, k_rss = (statistics.median(v) for v in results["karvolt"])
    s_ms, s_rss = (statistics.median(v) for v in results["stand-in"])
    b_ms, b_rss = (statistics.median(v) for v in results["bare Qt"])
    print(f"| {platform} | {k_ms:.1f} ms | {s_ms:.1f} ms | {k_ms / s_ms:.2f}x "
          f"| {b_ms:.1f} ms | {k_ms / b_ms:.2f}x "
          f"| {k_rss:.1f} MiB | {s_rss:.1f} MiB | {k_rss / s_rss:.2f}x |")


print(f"Start-up, medians of {runs} runs each ({os.cpu_count()} cores)\n")
print("| platform | karvolt to first paint | stand-in | ratio | bare Qt window | ratio "
      "| karvolt peak RSS | stand-in | ratio |")
print("|---|---|---|---|---|---|---|---|---|")
base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
measure("offscreen", dict(base, QT_QPA_PLATFORM="offscreen"))

if shutil.which("Xvfb"):
    display = next(n for n in range(160, 220) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-noreset", "-nolisten", "tcp",
                             "-screen", "0", "1024x768x24"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                break
            time.sleep(0.05)
        measure("Xvfb", dict(base, QT_QPA_PLATFORM="xcb", DISPLAY=f":{display}"))
    finally:
        xvfb.terminate()
        xvfb.wait()
