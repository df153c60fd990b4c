#!/usr/bin/env python3
"""Converts real documents with and without reshaping, and prints what each way lost.

Usage: run_reshape_corpus.py BUILD_FOLDER [FOLDER ...] [--rounds R]

Each FOLDER is one set (default: the office's own templates). Converts each set to
.doc with larkspan-convert --jobs 1 and the default content check, with
--reshape none and --reshape auto, R interleaved rounds. Prints, per set and per
kind of content, how much was lost each way and what was reshaped (the last
round's reports), then the median wall time of each way and its ratio to
--reshape none. Build first: ninja -C BUILD_FOLDER larkspan-convert.
"""

import argparse
import re
import statistics
import sys
import tempfile
from collections import Counter, defaultdict
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from run_reshape_bench import convert  # noqa: E402

MODES = ("none", "auto")
TEMPLATES = "/usr/lib/libreoffice/share/template"

# "6 of 8 frames", "6 of 9 words (first: ...) in frame ...", "1 table of 100 columns
# kept 63", "1 linked image was not fetched: ...".
COUNTED = re.compile(r"^(\d+) of \d+ ([a-z ]+?)(?: \(|$| in )")
NARROWED = re.compile(r"^(\d+) tables? of \d+ columns kept")
NOT_FETCHED = re.compile(r"^(\d+) (linked [a-z]+?)s? (?:was|were) not fetched")

# What each reshaping text is about, by its words.
RESHAPED = (("frame holding", "frames holding frames opened"),
            ("frames holding", "frames holding frames opened"),
            ("taken out of", "tables in frames freed from sections"),
            ("columns split", "wide tables split"),
            ("start again", "restarted lists kept"))


def loss_kind(text):
    """The kind of content a loss names, and how many."""
    for pattern, kind in ((COUNTED, None), (NARROWED, "tables wider than 63 columns"),
                          (NOT_FETCHED, None)):
        found = pattern.match(text)
        if found:
            name = kind or found.group(2)
            return (name if name.endswith("s") else name + "s"), int(found.group(1))
    return text, 1


def reshaped_kind(text):
    for words, kind in RESHAPED:
        if words in text:
            return kind, int(text.split(" ")[0])
    return text, 1


def tally(files):
    summary = {"files": len(files), "with losses": 0, "failed": 0,
               "lost": Counter(), "reshaped": Counter(), "lossy": []}
    for record in files:
        if record["status"] != "converted":
            summary["failed"] += 1
            continue
        if record["lost"]:
            summary["with losses"] += 1
            summary["lossy"].append(Path(record["source"]).name)
        # Entries are objects with their kind and count; older reports gave sentences.
        for entry in record["lost"]:
            kind, count = ((entry["kind"], entry["count"]) if isinstance(entry, dict)
                           else loss_kind(entry))
            summary["lost"][kind] += count
        for entry in record.get("reshaped", []):
            kind, count = ((entry["kind"], entry["count"]) if isinstance(entry, dict)
                           else reshaped_kind(entry))
            summary["reshaped"][kind] += count
    return summary


def print_set(folder, last, times):
    none, auto = tally(last["none"]), tally(last["auto"])
    print(f"{folder}: {none['files']} files")
    print(f"  files with losses: {none['with losses']} as loaded, {auto['with losses']} reshaped"
          f" (failed: {none['failed']} / {auto['failed']})")
    kinds = sorted(set(none["lost"]) | set(auto["lost"]))
    if kinds:
        print(f"  {'lost':34} {'as loaded':>10} {'reshaped':>10}")
    for kind in kinds:
        print(f"  {kind:34} {none['lost'][kind]:>10} {auto['lost'][kind]:>10}")
    for kind, count in sorted(auto["reshaped"].items()):
        print(f"  reshaped, {kind}: {count}")
    if auto["lossy"]:
        print(f"  still lossy when reshaped: {', '.join(sorted(auto['lossy']))}")
    base = statistics.median(times["none"])
    for mode in MODES:
        median = statistics.median(times[mode])
        print(f"  --reshape {mode}: median {median:.2f} s over {len(times[mode])} rounds "
              f"({median / base:.2f} x --reshape none)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("folders", nargs="*", default=[TEMPLATES])
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    program = Path(args.build) / "bin" / "larkspan-convert"
    for folder in args.folders:
        with tempfile.TemporaryDirectory(prefix="larkspan-reshape-") as temporary:
            out = Path(temporary)
            times, last = defaultdict(list), {}
            for _ in range(args.rounds):
                for mode in MODES:
                    seconds, last[mode] = convert(program, folder, out, mode)
                    times[mode].append(seconds)
        print_set(folder, last, times)
    return 0


if __name__ == "__main__":
    sys.exit(main())
