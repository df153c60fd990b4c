#!/usr/bin/env python3
"""Converts one generated set with and without reshaping, and prints what each lost.

Usage: run_reshape_bench.py BUILD_FOLDER [--count N] [--rounds R]

Makes N documents of each kind in one folder: "lists" (a few pages, then numbered
lists of one list style that each start again at 1), "wide" (a few pages and a
table of 100 columns), "plain" (the benchmark's hundred-page documents, nothing to
reshape). Converts the folder to .doc with larkspan-convert --jobs 1 and the default
content check, with --reshape auto and --reshape none, R interleaved rounds. Prints,
per kind and mode, the files that lost content, what was lost and what was reshaped
(the last round's report), and the median wall time of each mode with its ratio to
--reshape none. Build first: ninja -C BUILD_FOLDER larkspan-convert.
"""

import argparse
import json
import random
import statistics
import subprocess
import sys
import tempfile
import time
from collections import Counter, defaultdict
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_set  # noqa: E402

LIST_STYLE = ('<text:list-style style:name="Numbers"><text:list-level-style-number '
              'text:level="1" style:num-suffix=")" style:num-format="1"/></text:list-style>')


def pages(rng, count):
    return "".join(f"<text:p>{make_set.escape(make_set.paragraph(rng))}</text:p>"
                   for _ in range(count * make_set.PARAGRAPHS_PER_PAGE))


def lists_body(rng):
    parts = [pages(rng, 3)]
    for n in range(4):
        items = "".join(f"<text:list-item><text:p>{make_set.escape(make_set.sentence(rng))}"
                        "</text:p></text:list-item>" for _ in range(4))
        parts.append(f'<text:p>Steps of part {n + 1}</text:p>'
                     f'<text:list text:style-name="Numbers">{items}</text:list>')
    return "".join(parts)


def wide_body(rng):
    cells = "".join(f"<table:table-cell><text:p>cell{i}</text:p></table:table-cell>"
                    for i in range(100))
    return (pages(rng, 3) + '<table:table table:name="Wide"><table:table-column '
            f'table:number-columns-repeated="100"/><table:table-row>{cells}</table:table-row>'
            "</table:table><text:p>After the table.</text:p>")


def write(path, body):
    content = (f'{make_set.HEAD}<office:document-content {make_set.NS} office:version="1.3">'
               f"<office:body><office:text>{body}</office:text></office:body>"
               "</office:document-content>\n")
    styles = (f'{make_set.HEAD}<office:document-styles {make_set.NS} office:version="1.3">'
              f"<office:styles>{LIST_STYLE}</office:styles></office:document-styles>\n")
    make_set.write_package(path, content, styles)


def make(folder, count):
    for i in range(count):
        rng = random.Random(f"reshape-{i}")
        write(folder / f"lists {i + 1:03d}.odt", lists_body(rng))
        write(folder / f"wide {i + 1:03d}.odt", wide_body(rng))
        make_set.write_odt(folder / f"plain {i + 1:03d}.odt", rng, f"Plain {i + 1}", 100)


def convert(program, folder, out, mode):
    report = out / f"report-{mode}.json"
    for old in out.glob("*.doc"):
        old.unlink()
    started = time.monotonic()
    subprocess.run([str(program), "--jobs", "1", "--reshape", mode, "--out", str(out),
                    "--report", str(report), str(folder)],
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - started, json.loads(report.read_text())["files"]


def tally(files):
    kinds = defaultdict(lambda: {"files": 0, "with losses": 0, "lost": Counter(), "reshaped": Counter()})
    for record in files:
        kind = kinds[Path(record["source"]).name.split(" ")[0]]
        kind["files"] += 1
        kind["with losses"] += bool(record["lost"])
        kind["lost"].update(e["text"] if isinstance(e, dict) else e for e in record["lost"])
        kind["reshaped"].update(e["text"] if isinstance(e, dict) else e
                                for e in record.get("reshaped", []))
    return kinds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--count", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    program = Path(args.build) / "bin" / "larkspan-convert"
    with tempfile.TemporaryDirectory(prefix="larkspan-reshape-") as temporary:
        folder, out = Path(temporary) / "set", Path(temporary) / "out"
        folder.mkdir()
        out.mkdir()
        make(folder, args.count)
        times, last = defaultdict(list), {}
        for _ in range(args.rounds):
            for mode in ("none", "auto"):
                seconds, last[mode] = convert(program, folder, out, mode)
                times[mode].append(seconds)
    for mode in ("none", "auto"):
        print(f"--reshape {mode}")
        for name, kind in sorted(tally(last[mode]).items()):
            print(f"  {name:6} {kind['with losses']} of {kind['files']} files lost content")
            for text, n in sorted(kind["lost"].items()):
                print(f"           lost {n} x {text}")
            for text, n in sorted(kind["reshaped"].items()):
                print(f"           reshaped {n} x {text}")
    base = statistics.median(times["none"])
    for mode in ("none", "auto"):
        median = statistics.median(times[mode])
        print(f"--reshape {mode}: median {median:.2f} s over {args.rounds} rounds "
              f"({median / base:.2f} x --reshape none)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
