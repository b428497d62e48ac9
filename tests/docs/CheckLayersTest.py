#!/usr/bin/python3
"""scripts/check-layers fails on includes that point up or sideways, and on
nothing else: a copy of the source tree gets a few planted includes, and the
check must name exactly those (file and line), each with the right direction.

  tests/docs/CheckLayersTest.py SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

# (file, the include planted at its end, the words the fault must carry)
PLANTS = [
    ("mib/MibConfig.cpp", "ui/AgentMonitorDlg.h", "of agentmon_ui (above it)"),
    ("watch/DialogWatcher.h", "events/TrapRules.h", "of agentmon_events (above it)"),
    ("history/RowHistory.h", "mib/MibConfig.h", "of agentmon_mib (beside it)"),
    ("record/LogText.cpp", "history/RowHistory.h", "of agentmon_history (beside it)"),
    ("core/RenderValue.cpp", "tests/support/TempDir.h", "which is no part of the program"),
    # The dialog's library links the session helpers PRIVATE: its users may
    # not count on their headers.
    ("app/AgentMonitorApp.cpp", "snmp/Connection.h", "only through a PRIVATE link"),
]


def plant(root, path, header):
    """Appends the include; returns its line number."""
    full = os.path.join(root, path)
    with open(full) as f:
        lines = f.read().splitlines()
    lines.append('#include "%s"' % header)
    with open(full, "w") as f:
        f.write("\n".join(lines) + "\n")
    return len(lines)


def main():
    source = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="check-layers-test-") as tmp:
        copy = os.path.join(tmp, "src")
        shutil.copytree(source, copy, symlinks=True,
                        ignore=lambda d, names: [n for n in names
                                                 if n.startswith("build") or n == ".git"])
        expected = {}
        for path, header, words in PLANTS:
            line = plant(copy, path, header)
            expected["%s:%d" % (path, line)] = (header, words)
        build = os.path.join(tmp, "build")
        os.mkdir(build)
        result = subprocess.run([os.path.join(copy, "scripts", "check-layers"), "--source", copy,
                                 build], capture_output=True, text=True)
        faults = [l[len("check-layers: "):] for l in result.stdout.splitlines()
                  if l.startswith("check-layers: ")]
        if result.returncode != 1:
            failures.append("exit status %d, not 1\n%s%s" %
                            (result.returncode, result.stdout, result.stderr))
        for where, (header, words) in expected.items():
            named = [f for f in faults if f.startswith(where + " ")]
            if len(named) != 1 or header not in named[0] or words not in named[0]:
                failures.append("%s: wanted one fault with %s and '%s', got %s" %
                                (where, header, words, named))
        others = [f for f in faults if f.split(" ")[0] not in expected]
        if others:
            failures.append("faults that were not planted: %s" % others)
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("check-layers named each of the %d planted includes, and nothing else" % len(PLANTS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
