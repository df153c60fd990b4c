#!/usr/bin/env python3
"""Sums the journals of a sharded run: counts per status and the files that failed.

Usage: journal-summary.py JOURNAL...
A file's last line counts (a rerun appends after the run it follows); a shard
whose journal has no line of counts at its end did not finish.
"""

import json
import sys


def main(paths):
    last = {}
    unfinished = []
    for path in paths:
        ended = False
        with open(path, encoding="utf-8") as journal:
            for line in journal:
                entry = json.loads(line)
                if "source" in entry:
                    last[entry["source"]] = entry
                    ended = False
                else:
                    ended = True
        if not ended:
            unfinished.append(path)
    counts = {}
    for entry in last.values():
        counts[entry["status"]] = counts.get(entry["status"], 0) + 1
    print(" ".join(f"{status}={count}" for status, count in sorted(counts.items())))
    for entry in last.values():
        if entry["status"] == "failed":
            print(f"failed: {entry['source']}: {entry['error']}")
    for path in unfinished:
        print(f"unfinished: {path}")
    return 1 if unfinished else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
