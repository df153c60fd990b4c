#!/usr/bin/env python3
"""Converts slow documents that work with the command's defaults while the
machine is busy with other work, again and again.

Usage: slow_under_load.py LARKSPAN_CONVERT [--runs N] [--hogs H] [--pages P]
                          [DOCUMENT ...]

Starts H processes that keep a core busy each at the command's own priority
(by default three for each core), then runs `larkspan-convert --out DIR` with
no limit set over the documents N times (3 by default), each time into an
empty folder with a fresh cache. The documents are the ones named, and one of
P pages (default 1000) that it writes itself; the Armadillo manual is taken
too when pandoc and Debian's libarmadillo11 documentation are installed. Prints
one line a run and file (status, seconds) and a summary; exits 1 when a
document failed in any run.
"""

import argparse
import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "convert"))
from make_set import write_odt  # noqa: E402

ARMADILLO_HTML = Path("/usr/share/doc/libarmadillo11/docs.html")


def documents(folder, named, pages):
    found = [Path(p).resolve() for p in named]
    long_document = folder / f"long {pages} pages.odt"
    write_odt(long_document, random.Random(pages), "A long document", pages)
    found.append(long_document)
    if ARMADILLO_HTML.exists() and shutil.which("pandoc"):
        manual = folder / "libarmadillo11-docs.odt"
        subprocess.run(["pandoc", "-o", str(manual), str(ARMADILLO_HTML)], check=True)
        found.append(manual)
    return found


def hog():
    while True:
        pass


def one_run(program, sources, out, cache):
    environment = dict(os.environ, XDG_CACHE_HOME=str(cache))
    started = time.monotonic()
    done = subprocess.run([program, "--out", str(out), *map(str, sources)],
                          capture_output=True, text=True, env=environment)
    seconds = time.monotonic() - started
    lines = [line for line in done.stdout.splitlines() + done.stderr.splitlines()
             if line.startswith("[") or line.startswith("larkspan-convert:")]
    return done.returncode, seconds, lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("documents", nargs="*")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--hogs", type=int, default=3 * os.cpu_count())
    parser.add_argument("--pages", type=int, default=1000)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        sources = documents(work, args.documents, args.pages)
        hogs = [multiprocessing.Process(target=hog, daemon=True) for _ in range(args.hogs)]
        for process in hogs:
            process.start()
        failed_runs = 0
        times = []
        try:
            for run in range(1, args.runs + 1):
                out = work / f"out{run}"
                out.mkdir()
                code, seconds, lines = one_run(args.program, sources, out, work / f"cache{run}")
                times.append(seconds)
                failed_runs += code != 0
                print(f"run {run}: exit {code}, {seconds:.1f} s with {args.hogs} busy processes")
                for line in lines:
                    print(f"  {line}")
        finally:
            for process in hogs:
                process.terminate()
        print(f"{args.runs - failed_runs} of {args.runs} runs converted all {len(sources)} "
              f"documents; {min(times):.1f}-{max(times):.1f} s a run")
        return 1 if failed_runs else 0


if __name__ == "__main__":
    sys.exit(main())
