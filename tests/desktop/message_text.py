#!/usr/bin/python3
# Prints what a screen reader reads in Larkspan's message boxes: the text of
# every label inside a dialog or alert of the running program.
import sys
import time

import pyatspi


def larkspan():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and (app.name or "").lower().startswith("larkspan"):
                return app
        time.sleep(0.1)
    sys.exit("FAIL: no Larkspan application on the accessibility bus")


def walk(node, inside_box=False, depth=0):
    if depth > 30:
        return
    role = node.getRoleName()
    inside_box = inside_box or role in ("dialog", "alert")
    if inside_box and role == "label" and node.name:
        yield node.name
    for child in node:
        if child is not None:
            yield from walk(child, inside_box, depth + 1)


print("\n".join(walk(larkspan())))
