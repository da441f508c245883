# SPDX-License-Identifier: GPL-3.0-or-later
"""Black-box run of karvolt: keys and clicks from xdotool, the window read back through AT-SPI.

Needs an X server (with_xvfb.sh) and a D-Bus session (dbus-run-session).
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

karvolt = sys.argv[1]
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
failures = []

GL1 = "Games left to play by 1st place team:"
GL2 = "Games left yo play by 2nd place team:"
GE = "Games left to play each other:"
GA = "Games 1st place team is ahead:"
P = "= P, Probability that 1st place team beats 2nd place team"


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


def labels(app):
    """Name of each described label, by its description."""
    return {n.description: n.name for n in walk(app)
            if n.getRole() == pyatspi.ROLE_LABEL and n.description}


def fields(app):
    """Text of each named text box, by its name."""
    return {n.name: n.queryText().getText(0, -1) for n in walk(app)
            if n.getRole() == pyatspi.ROLE_TEXT and n.name}


def wait_for(what, read, want, timeout=10):
    deadline = time.time() + timeout
    got = read()
    while got != want and time.time() < deadline:
        time.sleep(0.1)
        got = read()
    check(what, got, want)


def wait_until(what, condition, timeout=10):
    deadline = time.time() + timeout
    while not condition():
        if time.time() >= deadline:
            failures.append(f"{what}: not within {timeout} s")
            return
        time.sleep(0.02)


def focused(app, name):
    """Whether the text box with this name has the keyboard focus (None: no such box)."""
    node = next((n for n in walk(app) if n.getRole() == pyatspi.ROLE_TEXT and n.name == name),
                None)
    return None if node is None else node.getState().contains(pyatspi.STATE_FOCUSED)


def described(app, name):
    """Accessible description of the text box with this name."""
    return next((n.description for n in walk(app)
                 if n.getRole() == pyatspi.ROLE_TEXT and n.name == name), None)


announced = []


def on_description_change(event):
    if event.source is not None and event.source.getRole() == pyatspi.ROLE_TEXT:
        announced.append((event.source.name, event.source.description))


# What the program says to a screen reader without moving the focus: the
# notifications it shows, which Orca speaks as they appear (a label's new
# name it speaks only while that label has the focus).
spoken = []


def on_showing(event):
    if event.detail1 and event.source is not None \
            and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        spoken.append(event.source.name)


def take(events, timeout=5):
    """The events of this kind delivered so far, waiting a bounded time for one."""
    context = GLib.MainContext.default()
    deadline = time.time() + timeout
    while not events and time.time() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.05)
    taken = list(events)
    events.clear()
    return taken


def take_announcements():
    """The description changes of text boxes delivered so far."""
    return take(announced)


def take_spoken():
    """The notifications shown so far."""
    return take(spoken)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def click_field(app, name):
    node = next(n for n in walk(app) if n.getRole() == pyatspi.ROLE_TEXT and n.name == name)
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)


pyatspi.Registry.registerEventListener(on_description_change,
                                       "object:property-change:accessible-description")
pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
# Started once the listeners are registered, as a screen reader runs before
# the programs it reads: Qt asks for the registered listeners once at start
# and only then follows new registrations, so one made in between would be
# missed.
app_proc = subprocess.Popen([karvolt], env=env)
try:
    window = subprocess.run(
        ["xdotool", "search", "--sync", "--name", "Baseball Probability"],
        capture_output=True, text=True, timeout=15).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=15)
    app = find_app()
    if app is None:
        failures.append("karvolt did not appear on the accessibility bus")
    else:
        # An empty result or mark is announced as empty, described by its
        # caption (a mark by its field's caption), never by its frame's title.
        wait_for("empty P", lambda: labels(app).get(P), "empty")
        check("empty games-each-other mark", labels(app).get(GE), "empty")
        check("empty games-ahead mark", labels(app).get(GA), "empty")
        check("labels named by a frame title",
              [d for d, n in labels(app).items() if n in ("Input", "Output")], [])

        # The focus starts in the first field. The menu bar takes the keyboard
        # (Alt+F, then Esc leaves the bar active); a click on the next field
        # then leaves the first, which is normalised.
        type_text("6th")
        keys("alt+f", "Escape")
        # The menu bar has the keyboard once the field has lost the focus.
        wait_until("the menu bar takes the keyboard", lambda: focused(app, GL1) is False)
        click_field(app, GL2)
        wait_for("games left, 1st, left after the menu bar", lambda: fields(app).get(GL1), "6")

        for text in ["7", "Tab", "2", "Tab", "1.5", "Tab", "Braves", "Tab", "Giants"]:
            if text == "Tab":
                keys("Tab")
            else:
                type_text(text)
        keys("Return")

        wait_for("P", lambda: labels(app).get(P), "0.7556")
        # The focus stays in the field: the new probability is said to the
        # screen reader once, the other results are read when asked.
        check("P said after Enter", take_spoken(), ["P = 0.7556"])
        # 6, 7, 2 against each other, 1.5 ahead: Q = 1001 / 4096.
        expected = {
            P: "0.7556",
            "= Q, Probability that 2nd place team beats 1st place team": "0.2444",
            "= 1 / Q": "4.0919",
            "= Odds : 1": "3.0919",
            "= Magic number to tie for 1st place team": "5",
            "= Magic number to win for 1st place team": "6",
            "= Magic number to tie for 2nd place team": "8",
            "= Magic number to win for 2nd place team": "9",
            GE: "empty",
            GA: "empty",
        }
        shown = labels(app)
        for description, value in expected.items():
            check(description, shown.get(description), value)
        texts = fields(app)
        check("games left, 1st", texts.get(GL1), "6")
        check("games each other", texts.get(GE), "2")
        check("2nd team's name", texts.get("2nd Team's name:"), "Giants")
        check("fields with names", len(texts), 7)

        # More games against each other than either has left: the mark reads
        # as what it shows, and the emptied results as empty.
        click_field(app, GE)
        keys("ctrl+a")
        type_text("9")
        keys("Return")
        wait_for("games-each-other mark on error", lambda: labels(app).get(GE), "ERROR -->")
        check("P emptied by the error", labels(app).get(P), "empty")
        # The field in error says so when it is reached, and the change is
        # announced; mended, it no longer does.
        check("games each other described in error", described(app, GE), "ERROR -->")
        check("error announced", take_announcements(), [(GE, "ERROR -->")])
        check("games ahead not described in error", described(app, GA), "")
        # The mark is said as it appears, with the emptied probability.
        check("mark and P said", take_spoken(),
              ["ERROR --> Games left to play each other. P = empty"])
        # Enter again: the mark that stands is not said again.
        keys("Return")
        check("P said, the standing mark not again", take_spoken(), ["P = empty"])
        keys("ctrl+a")
        type_text("2")
        keys("Return")
        wait_for("games-each-other mark mended", lambda: labels(app).get(GE), "empty")
        check("games each other no longer in error", described(app, GE), "")
        check("mending announced", take_announcements(), [(GE, "")])
        check("P said after mending", take_spoken(), ["P = 0.7556"])

        # Help > Test from the menu: the new race's probability is said.
        keys("alt+h", "t")
        wait_for("P after Help > Test", lambda: labels(app).get(P), "0.7880")
        check("P said after Help > Test", take_spoken(), ["P = 0.7880"])
        # A lead of the wrong parity in the field that has the focus: its
        # mark is said, and the results, computed all the same.
        click_field(app, GA)
        keys("ctrl+a")
        type_text("1")
        keys("Return")
        wait_for("games-ahead mark on error", lambda: labels(app).get(GA), "ERROR -->")
        check("games-ahead mark and P said", take_spoken(),
              ["ERROR --> Games 1st place team is ahead. P = 0.7880"])
        check("games ahead described in error", described(app, GA), "ERROR -->")
        check("games-ahead error announced", take_announcements(), [(GA, "ERROR -->")])

    # Ended as a user ends it, File > Exit, so that the program runs its own
    # shutdown (and, in a sanitizer build, the leak check at exit).
    keys("alt+f", "x")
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
