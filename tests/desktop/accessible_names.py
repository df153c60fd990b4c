#!/usr/bin/python3
# Reads the running Larkspan window through AT-SPI, as a screen reader does, and
# checks that the named controls are there with their names.
# Usage: accessible_names.py ROLE=NAME...   (e.g. "push button=Choose the output folder")
# For a progress bar it also prints the value and the caption it reads.
# accessible_names.py --messages prints instead what it reads in the program's
# message boxes: the text of every label inside a dialog or alert.
import sys
import time

import pyatspi


def larkspan():
    # The program registers on the accessibility bus once its window is up.
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and (app.name or "").lower().startswith("larkspan"):
                return app
        time.sleep(0.1)
    sys.exit("FAIL: no Larkspan application on the accessibility bus")


def walk(node, depth=0):
    yield node
    if depth > 30:
        return
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def message_texts(node, inside_box=False, depth=0):
    if depth > 30:
        return
    role = node.getRoleName()
    inside_box = inside_box or role in ("dialog", "alert")
    if inside_box and role == "label" and node.name:
        yield node.name
    for child in node:
        if child is not None:
            yield from message_texts(child, inside_box, depth + 1)


def main():
    if sys.argv[1:] == ["--messages"]:
        print("\n".join(message_texts(larkspan())))
        return
    wanted = [arg.split("=", 1) for arg in sys.argv[1:]]
    found = set()
    for node in walk(larkspan()):
        role, name = node.getRoleName(), node.name
        found.add((role, name))
        if role == "progress bar":
            value = node.queryValue()
            print(f"progress bar {name!r}: value {value.currentValue} of "
                  f"{value.minimumValue}..{value.maximumValue}, caption {node.description!r}")
            found.add(("progress bar caption", node.description))
    missing = [f"{role}={name}" for role, name in wanted if (role, name) not in found]
    if missing:
        print("found:", sorted(found), file=sys.stderr)
        sys.exit("FAIL: a screen reader finds no " + ", ".join(missing))
    print("a screen reader names: " + ", ".join(f"{r} {n!r}" for r, n in wanted))


main()
