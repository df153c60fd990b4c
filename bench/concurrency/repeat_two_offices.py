#!/usr/bin/env python3
"""Converts a batch with two offices again and again and counts the runs in which
every file was converted.

Usage: repeat_two_offices.py LARKSPAN_CONVERT [--runs N] [--pages P] [--shard K/N]
                             [--files F] [--long-at I]

Makes F one-page documents with one of P pages at position I (by default 40
files, the second of 300 pages: the other office then runs out of work about
when the long one is being stored), then runs `larkspan-convert --jobs 2 --out DIR`
over them N times (20 by default), each time into an empty folder. With two
offices each holding its next document, the office that runs out of work takes
back the document waiting behind the long one while the other office stores it:
the run shows whether that ever costs a file. Prints one line a run (its wall
time and the files that did not convert, with their messages) and a summary;
exits 1 when a run did not convert every file.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "convert"))
from make_set import write_odt  # noqa: E402


def make_documents(folder, files, long_at, pages):
    for i in range(1, files + 1):
        length = pages if i == long_at else 1
        write_odt(folder / f"document {i}.odt", random.Random(i), f"Document {i}", length)


def one_run(program, sources, shard, out, cache):
    args = [program, "--jobs", "2", "--out", str(out)]
    if shard:
        args += ["--shard", shard]
    args += sorted(str(p) for p in sources.glob("*.odt"))
    started = time.monotonic()
    environment = dict(os.environ, XDG_CACHE_HOME=str(cache))
    done = subprocess.run(args, capture_output=True, text=True, env=environment)
    seconds = time.monotonic() - started
    problems = [line for line in done.stderr.splitlines() if line.startswith("larkspan-convert:")]
    return done.returncode, seconds, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--pages", type=int, default=300)
    parser.add_argument("--files", type=int, default=40)
    parser.add_argument("--long-at", type=int, default=2)
    parser.add_argument("--shard", default="")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="larkspan-two-offices-") as work:
        sources = Path(work) / "sources"
        sources.mkdir()
        make_documents(sources, options.files, options.long_at, options.pages)
        good = 0
        for run in range(1, options.runs + 1):
            out = Path(work) / f"out{run}"
            out.mkdir()
            code, seconds, problems = one_run(options.program, sources, options.shard, out,
                                              Path(work) / "cache")
            left = sorted(p.name for p in out.iterdir() if p.name.startswith("."))
            ok = code == 0 and not problems and not left
            good += ok
            print(f"run {run:2d}: {'all converted' if ok else 'FAILED'} "
                  f"exit {code}, {seconds:.1f} s" + (f", left behind: {left}" if left else ""))
            for line in problems:
                print("    " + line)
        print(f"{good} of {options.runs} runs converted every file")
        return 0 if good == options.runs else 1


if __name__ == "__main__":
    sys.exit(main())
