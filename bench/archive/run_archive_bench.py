#!/usr/bin/env python3
"""Times larkspan-convert on an archive-sized batch.

Usage: run_archive_bench.py CONVERT_PROGRAM [--documents N] [--rounds R] [--keep FOLDER]

Makes N one-page documents (default 2,000; bench/convert/make_set.py), then:
  1. one run with --jobs 2: documents per second over the first and the last 500
     (each measured from the end of its first document to the end of its last,
     so the offices' start is not in the first figure), and the largest resident
     size of any of its offices, sampled every 50 ms from /proc;
  2. the same set as two shards side by side (--shard 0/2 and 1/2, --jobs 1 each)
     against one more --jobs 2 run: the wall time of each, from the start until
     the last worker ends; R rounds, the two kinds interleaved, medians shown.
Every run is started in a session of its own, as a scheduler starts its workers
(on a desktop kernel each session gets its own share of the processors), and
writes into a fresh output folder. The figures are printed, one a line, with
the machine's load average, since a shared machine moves them.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
WINDOW = 500


def office_rss_kib(command_pid):
    """Resident sizes of the offices a command started (their pipe names carry its pid)."""
    mark = f"name=larkspan-{command_pid}-".encode()
    sizes = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                if mark not in f.read():
                    continue
            with open(f"/proc/{entry}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        sizes.append(int(line.split()[1]))
        except OSError:
            continue
    return sizes


def start(program, arguments, cache, stdout=subprocess.PIPE):
    env = dict(os.environ, XDG_CACHE_HOME=str(cache))
    return subprocess.Popen([program] + arguments, env=env, stdout=stdout,
                            stderr=subprocess.DEVNULL, text=True, start_new_session=True)


def timed_run(program, arguments, cache, sample_rss=False):
    """Wall seconds, the time each record line came, and the largest office RSS (KiB)."""
    began = time.monotonic()
    process = start(program, arguments, cache)
    largest = [0]
    done = threading.Event()

    def sample():
        while not done.is_set():
            largest[0] = max([largest[0]] + office_rss_kib(process.pid))
            done.wait(0.05)

    sampler = threading.Thread(target=sample)
    if sample_rss:
        sampler.start()
    stamps = []
    for line in process.stdout:
        if line.startswith("["):
            stamps.append(time.monotonic() - began)
    process.wait()
    wall = time.monotonic() - began
    done.set()
    if sample_rss:
        sampler.join()
    if process.returncode != 0:
        sys.exit(f"larkspan-convert ended with {process.returncode}")
    return wall, stamps, largest[0]


def rate(stamps):
    return (len(stamps) - 1) / (stamps[-1] - stamps[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--documents", type=int, default=2000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--keep")
    options = parser.parse_args()
    work = Path(options.keep or tempfile.mkdtemp(prefix="larkspan-archive-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    if not (work / "small").is_dir():
        subprocess.run([sys.executable, str(HERE.parent / "convert" / "make_set.py"), str(work),
                        str(options.documents), "0"], check=True, stdout=subprocess.DEVNULL)
    sources = work / "small"
    cache = work / "cache"

    def out(name):
        folder = work / name
        subprocess.run(["rm", "-rf", str(folder)], check=True)
        folder.mkdir()
        return str(folder)

    report = work / "long.json"
    wall, stamps, rss = timed_run(options.program,
                                  ["--jobs", "2", "--out", out("long"), "--report", str(report),
                                   str(sources)], cache, sample_rss=True)
    assert len(stamps) == options.documents, len(stamps)
    first, last = rate(stamps[:WINDOW]), rate(stamps[-WINDOW:])
    print(f"documents: {options.documents} one-page, --jobs 2, {wall:.1f} s, "
          f"{options.documents / wall:.1f} documents/s overall")
    print(f"first {WINDOW}: {first:.1f} documents/s")
    print(f"last {WINDOW}: {last:.1f} documents/s ({(last / first - 1) * 100:+.1f} %)")
    # The time each file took its office (with the check and the rename) tells a
    # slower office from a slower command.
    files = json.loads(report.read_text())["files"]
    per_file = [f["seconds"] for f in files]
    print(f"median seconds per file, first {WINDOW} sources: "
          f"{statistics.median(per_file[:WINDOW]):.3f}, last {WINDOW}: "
          f"{statistics.median(per_file[-WINDOW:]):.3f}")
    print(f"largest office resident size: {rss / 1024:.0f} MiB")
    print(f"load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")

    wholes, shardeds = [], []
    for _ in range(options.rounds):
        wholes.append(timed_run(options.program,
                                ["--jobs", "2", "--out", out("whole"), str(sources)], cache)[0])
        began = time.monotonic()
        shards_out = out("shards")
        # Their lines are not read: a worker must never wait for a full pipe.
        workers = [start(options.program, ["--jobs", "1", "--shard", f"{k}/2", "--out",
                                           shards_out, str(sources)], cache,
                         stdout=subprocess.DEVNULL) for k in (0, 1)]
        for worker in workers:
            worker.wait()
            if worker.returncode != 0:
                sys.exit(f"a shard ended with {worker.returncode}")
        shardeds.append(time.monotonic() - began)
        converted = len(os.listdir(shards_out))
        assert converted == options.documents, converted
    whole, sharded = statistics.median(wholes), statistics.median(shardeds)
    print(f"one run, --jobs 2: {whole:.1f} s ({options.documents / whole:.1f} documents/s); "
          f"rounds: {', '.join(f'{w:.1f}' for w in wholes)}")
    print(f"two shards side by side, --jobs 1 each: {sharded:.1f} s "
          f"({options.documents / sharded:.1f} documents/s, {(sharded / whole - 1) * 100:+.1f} % "
          f"time); rounds: {', '.join(f'{s:.1f}' for s in shardeds)}")
    print(f"load average: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")


if __name__ == "__main__":
    main()
