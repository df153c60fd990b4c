#!/usr/bin/env python3
"""Sums the journals of a sharded run: counts per status, the files that
failed and the files still to convert.

Usage: journal-summary.py JOURNAL...
A file's last line counts (a rerun appends after the run it follows). A shard
is unfinished when its journal has no line of counts at its end (it was
killed) or when that line says it was interrupted (stopped by SIGTERM, SIGINT
or SIGHUP); the sources a stopped run left are named on lines of status
"not_converted". Exit status: 0 when every shard finished and nothing is left
to convert, 1 otherwise (failed files alone do not change it: see the
"failed:" lines).
"""

import json
import sys

# What older runs called a file the batch stopped before.
NOT_CONVERTED = {"not_converted", "interrupted"}


def read_journal(path, last):
    """Reads one journal into last (source -> entry); True when its run ended whole."""
    finished = False
    with open(path, encoding="utf-8") as journal:
        for line in journal:
            entry = json.loads(line)
            if "source" in entry:
                last[entry["source"]] = entry
                finished = False
            else:
                finished = not entry.get("interrupted", False)
    return finished


def main(paths):
    last = {}
    unfinished = [path for path in paths if not read_journal(path, last)]
    counts = {}
    for entry in last.values():
        status = "not_converted" if entry["status"] in NOT_CONVERTED else entry["status"]
        counts[status] = counts.get(status, 0) + 1
    print(" ".join(f"{status}={count}" for status, count in sorted(counts.items())))
    for entry in last.values():
        if entry["status"] == "failed":
            print(f"failed: {entry['source']}: {entry['error']}")
    left = [entry["source"] for entry in last.values() if entry["status"] in NOT_CONVERTED]
    for source in left:
        print(f"not converted: {source}")
    for path in unfinished:
        print(f"unfinished: {path}")
    return 1 if unfinished or left else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
