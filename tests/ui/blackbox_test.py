# SPDX-License-Identifier: GPL-3.0-or-later
"""Black-box run of karvolt: type a race with xdotool, read the results through AT-SPI.

Needs an X server (with_xvfb.sh) and a D-Bus session (dbus-run-session).
"""
import os
import subprocess
import sys
import time

import pyatspi

karvolt = sys.argv[1]
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
app_proc = subprocess.Popen([karvolt], env=env)
failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def find_app(timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name.lower() == "karvolt":
                return app
        time.sleep(0.2)
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


try:
    window = subprocess.run(
        ["xdotool", "search", "--sync", "--name", "Baseball Probability"],
        capture_output=True, text=True, timeout=15).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=15)
    time.sleep(0.3)
    # The focus starts in the first field.
    for text in ["6", "Tab", "7", "Tab", "2", "Tab", "1.5", "Tab", "Braves", "Tab", "Giants"]:
        if text == "Tab":
            subprocess.run(["xdotool", "key", "--delay", "20", "Tab"], check=True)
        else:
            subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)

    app = find_app()
    if app is None:
        failures.append("karvolt did not appear on the accessibility bus")
    else:
        by_description, fields = {}, {}
        deadline = time.time() + 10
        while time.time() < deadline:
            nodes = list(walk(app))
            by_description = {n.description: n.name for n in nodes
                              if n.getRole() == pyatspi.ROLE_LABEL and n.description}
            fields = {n.name: n.queryText().getText(0, -1) for n in nodes
                      if n.getRole() == pyatspi.ROLE_TEXT and n.name}
            if by_description.get("= P, Probability that 1st place team beats 2nd place team"):
                break
            time.sleep(0.2)
        # 6, 7, 2 against each other, 1.5 ahead: Q = 1001 / 4096.
        expected = {
            "= P, Probability that 1st place team beats 2nd place team": "0.7556",
            "= Q, Probability that 2nd place team beats 1st place team": "0.2444",
            "= 1 / Q": "4.0919",
            "= Odds : 1": "3.0919",
            "= Magic number to tie for 1st place team": "5",
            "= Magic number to win for 1st place team": "6",
            "= Magic number to tie for 2nd place team": "8",
            "= Magic number to win for 2nd place team": "9",
        }
        for description, value in expected.items():
            check(description, by_description.get(description), value)
        check("games left, 1st", fields.get("Games left to play by 1st place team:"), "6")
        check("games each other", fields.get("Games left to play each other:"), "2")
        check("2nd team's name", fields.get("2nd Team's name:"), "Giants")
        check("fields with names", len(fields), 7)

    # Ended as a user ends it, File > Exit, so that the program runs its own
    # shutdown (and, in a sanitizer build, the leak check at exit).
    subprocess.run(["xdotool", "key", "--delay", "50", "alt+f", "x"], check=True)
    try:
        check("exit status after File > Exit", app_proc.wait(timeout=20), 0)
    except subprocess.TimeoutExpired:
        failures.append("File > Exit did not end the program")
finally:
    if app_proc.poll() is None:
        app_proc.kill()
        app_proc.wait()

for f in failures:
    print("FAIL:", f)
print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
sys.exit(1 if failures else 0)
