#!/usr/bin/env python3
"""Times reshaping on documents that are large where reshaping works.

Usage: run_reshape_scale.py BUILD_FOLDER [--rounds R] [--only KIND]

Makes three documents: "columns" (one table of 1,000 columns and 3 rows after a
page of text), "tables" (30 tables of 100 columns among 30,000 paragraphs),
"lists" (3,000 numbered lists of one list style, each starting again at 1).
Converts each alone to .doc with larkspan-convert --jobs 1, with --reshape auto and
--reshape none, R interleaved rounds, and prints the median wall time of each mode,
their ratio, and what the last round reshaped and lost. Reshaping that grows faster
than the document shows here as a ratio far above 1.
Build first: ninja -C BUILD_FOLDER larkspan-convert.
"""

import argparse
import json
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_set  # noqa: E402
import run_reshape_bench  # noqa: E402


def table(name, columns, rows):
    row = "<table:table-row>" + "".join(
        f"<table:table-cell><text:p>c{i}</text:p></table:table-cell>"
        for i in range(columns)) + "</table:table-row>"
    # One element a column: the office loads a table declared with more than
    # 256 repeated columns as one column.
    return (f'<table:table table:name="{name}">{"<table:table-column/>" * columns}'
            f'{row * rows}</table:table>')


def columns_body(rng):
    return (run_reshape_bench.pages(rng, 1) + table("Wide", 1000, 3)
            + "<text:p>After the table.</text:p>")


def tables_body(rng):
    parts = []
    for n in range(30):
        parts.append("".join(f"<text:p>{make_set.escape(make_set.sentence(rng))}</text:p>"
                             for _ in range(1000)))
        parts.append(table(f"Wide{n + 1}", 100, 2) + "<text:p>After the table.</text:p>")
    return "".join(parts)


def lists_body(rng):
    parts = []
    for n in range(3000):
        items = "".join(f"<text:list-item><text:p>{make_set.escape(make_set.sentence(rng))}"
                        "</text:p></text:list-item>" for _ in range(2))
        parts.append(f"<text:p>Part {n + 1}</text:p>"
                     f'<text:list text:style-name="Numbers">{items}</text:list>')
    return "".join(parts)


KINDS = {"columns": columns_body, "tables": tables_body, "lists": lists_body}


def convert(program, source, out, mode):
    report = out / f"report-{mode}.json"
    for old in out.glob("*.doc"):
        old.unlink()
    started = time.monotonic()
    subprocess.run([str(program), "--jobs", "1", "--reshape", mode, "--timeout", "1200",
                    "--out", str(out), "--report", str(report), str(source)],
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.monotonic() - started
    files = json.loads(report.read_text())["files"]
    return seconds, files[0] if files else {}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--only", choices=sorted(KINDS))
    args = parser.parse_args()
    program = Path(args.build) / "bin" / "larkspan-convert"
    kinds = [args.only] if args.only else list(KINDS)
    with tempfile.TemporaryDirectory(prefix="larkspan-reshape-scale-") as temporary:
        for kind in kinds:
            folder, out = Path(temporary) / kind, Path(temporary) / f"{kind}-out"
            folder.mkdir()
            out.mkdir()
            source = folder / f"{kind}.odt"
            run_reshape_bench.write(source, KINDS[kind](random.Random(f"scale-{kind}")))
            times, last = {"none": [], "auto": []}, {}
            for _ in range(args.rounds):
                for mode in ("none", "auto"):
                    seconds, last[mode] = convert(program, source, out, mode)
                    times[mode].append(seconds)
            none, auto = statistics.median(times["none"]), statistics.median(times["auto"])
            print(f"{kind:8} --reshape none {none:7.2f} s   --reshape auto {auto:7.2f} s   "
                  f"({auto / none:.2f} x)", flush=True)
            for mode in ("none", "auto"):
                record = last[mode]
                lost = record.get("lost", [])
                print(f"         {mode}: status {record.get('status')}, "
                      f"reshaped {record.get('reshaped', [])}, lost {len(lost)} "
                      f"({'; '.join(sorted(set(lost)))}) {record.get('error') or ''}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
