#!/usr/bin/env python3
"""The conversion library's folders and what each may include; no cycle.

A unit is a header and its source file. Folders, from the bottom:
  content        what a document holds and what its output lost
  office/inside  compiled into the module the office loads: UNO only, no Qt,
                 and of the rest only the plain counts of content
  office/uno     the UNO connection: never the engine above it
  office/engine  the office's process and work under its limits
  word97         Larkspan's own Word 97 reader: content and the limits only
The rest of the library may use content and the office's common headers
(office/*.h), not the rooms below them; the window's office
(office/LibreOfficeAutomation) is used by no other office folder.
"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
src = os.path.join(root, "src")
library = os.path.join(src, "conversion")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
INSIDE_MAY_USE = {"conversion/content/ContentCounts.h", "conversion/content/ReshapeCounts.h"}
ROOMS = ("conversion/office/engine/", "conversion/office/uno/", "conversion/office/inside/")
WINDOW_OFFICE = "conversion/office/LibreOfficeAutomation.h"
LIMITS = "conversion/office/OfficeLimits.h"


def files():
    for folder, _, names in os.walk(library):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(folder, name), src)


def includes(path):
    """Each include as (angled, path relative to src/ when it is ours)."""
    here = os.path.dirname(path)
    with open(os.path.join(src, path), encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            angled, name = match.group(1) == "<", match.group(2)
            if not angled:
                for candidate in (os.path.join(here, name), name):
                    if os.path.isfile(os.path.join(src, candidate)):
                        name = os.path.normpath(candidate)
                        break
            yield number, angled, name


def problem(path, angled, name):
    ours = not angled and name.startswith("conversion/")
    if path.startswith("conversion/office/inside/"):
        if angled and re.match(r"Q[A-Za-z]*$|Qt", name):
            return "Qt does not go into the office's process"
        if not angled and not name.startswith("conversion/office/inside/") \
                and name not in INSIDE_MAY_USE:
            return "the office's module holds only UNO and the plain counts"
    if not ours:
        return None
    if path.startswith("conversion/word97/") and not name.startswith(
            ("conversion/word97/", "conversion/content/")) and name != LIMITS:
        return "the Word 97 reader reads files, not the office: content and the limits only"
    if path.startswith("conversion/content/") and name.startswith("conversion/office/"):
        return "content knows nothing of the office"
    if path.startswith("conversion/office/uno/") and (
            name.startswith("conversion/office/engine/") or name == WINDOW_OFFICE):
        return "the connection is below the engine"
    if path.startswith("conversion/office/engine/") and name == WINDOW_OFFICE:
        return "the engine is below the window's office"
    if not path.startswith("conversion/office/") and not path.startswith(
            ("conversion/ConversionRun", "conversion/OutputOptions")) and name.startswith(ROOMS):
        return "the rest of the library goes through the office's common headers"
    return None


def unit(path):
    return os.path.splitext(path)[0]


failed = False
graph = {}
for path in files():
    for number, angled, name in includes(path):
        why = problem(path, angled, name)
        if why:
            print(f"src/{path}:{number}: includes {name}: {why}", file=sys.stderr)
            failed = True
        if not angled and name.startswith("conversion/") and unit(name) != unit(path):
            graph.setdefault(unit(path), set()).add(unit(name))

# Any cycle between units, found by a depth-first walk.
state = {}


def walk(node, trail):
    global failed
    state[node] = "open"
    for nxt in sorted(graph.get(node, ())):
        if state.get(nxt) == "open":
            cycle = trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
            print("include cycle: " + " -> ".join(cycle), file=sys.stderr)
            failed = True
        elif nxt not in state:
            walk(nxt, trail + [nxt])
    state[node] = "done"


for node in sorted(graph):
    if node not in state:
        walk(node, [node])
sys.exit(1 if failed else 0)
