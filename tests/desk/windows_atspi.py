#!/usr/bin/python3
# What a screen reader gets of the windows beside the dialog, read over
# AT-SPI from the host program (tests/desk/WindowsHost.cpp): every top-level
# window of the program has a window role (frame or dialog) and a name, the
# trap log, the value history and the SNMPv3 window are frames named by
# their titles, every push button has a name, and the trap log's counts (and
# whether traps can arrive) read as their figures.
# Run on a private session bus and display (see tests/desk/windows-atspi).
import re
import select
import subprocess
import sys
import time

import pyatspi

WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW}
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def walk(node, depth=0):
    """Every node below `node` (bounded: a table's cells are not needed)."""
    if node is None or depth > 12:
        return
    yield node
    if node.getRole() == pyatspi.ROLE_TABLE:
        return
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def program_of(pid, deadline):
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount >= 3:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


host = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
try:
    ready, _, _ = select.select([host.stdout], [], [], 60)
    line = host.stdout.readline().decode() if ready else ""
    if line.strip() != "ready":
        print("the host did not come up: %r" % line)
        sys.exit(1)
    app = program_of(host.pid, time.monotonic() + 30)
    if app is None:
        print("the program's windows did not reach the accessibility bus")
        sys.exit(1)
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    names = []
    for window in windows:
        role, name = window.getRole(), window.name
        names.append((window.getRoleName(), name))
        check(role in WINDOW_ROLES, "%r has the role %s, not a window's" % (name, window.getRoleName()))
        check(name != "", "a window of role %s has no name" % window.getRoleName())
        for node in walk(window):
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                check(node.name != "", "a push button in %r has no name" % name)
    print("windows:", names)

    frames = {w.name: w for w in windows if w.getRole() == pyatspi.ROLE_FRAME}
    check("Trap log" in [n.split(" \u2013 ")[0] for n in frames], "no frame titled Trap log")
    check(any("history" in n for n in frames), "no frame for the value history")
    check("SNMPv3" in frames, "no frame titled SNMPv3")

    trap_log = next((w for n, w in frames.items() if n.startswith("Trap log")), None)
    if trap_log is not None:
        labels = [n.name for n in walk(trap_log) if n.getRole() == pyatspi.ROLE_LABEL]
        print("trap log labels:", labels)
        check(any(re.match(r"^3 messages", text) for text in labels),
              "the message count is not readable: %r" % labels)
        check(any(re.match(r"^Accepted \d+ traps?, \d+ informs?, \d+ answers?;", text)
                  for text in labels),
              "the accepted and refused counts are not readable: %r" % labels)
        check(any(re.match(r"^Receiving traps on UDP port \d+$", text) for text in labels),
              "whether traps can arrive is not readable: %r" % labels)
        check(any(text == "Following new messages" for text in labels),
              "following or paused is not readable: %r" % labels)
finally:
    if host.poll() is None:
        host.stdin.close()
        try:
            host.wait(timeout=30)
        except subprocess.TimeoutExpired:
            host.kill()
            host.wait()
check(host.returncode == 0, "the host ended with %r" % host.returncode)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
