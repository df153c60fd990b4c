#!/usr/bin/env python3
"""Drives larkspan-serve with concurrent clients over loopback and compares it
with larkspan-convert on the same documents.

Usage: run_bench.py BUILD_FOLDER [--docs N] [--jobs J] [--clients C ...]
                    [--queue Q] [--long-requests R]

Prints, for each count of clients: requests per second, latency percentiles
and the statuses answered; then larkspan-convert --jobs J on the same
documents; then a burst past the queue bound (what is refused, that nothing
answered is lost, that no office outlives the service); then the service's
resident memory over a long run. Bounded: at most 64 clients, and every
request and run has a time limit.
"""

import argparse
import concurrent.futures
import http.client
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
MOST_CLIENTS = 64
REQUEST_LIMIT_S = 300


def percentile(values, share):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))]


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def offices_of(pid):
    mark = f"name=larkspan-{pid}-"
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                    if mark.encode() in cmdline.read():
                        found.append(int(entry))
            except OSError:
                pass
    return found


class Service:
    def __init__(self, build, env, jobs, queue):
        self.process = subprocess.Popen(
            [str(build / "bin/larkspan-serve"), "--port", "0", "--jobs", str(jobs), "--queue", str(queue)],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        self.port = int(re.search(r"port (\d+)", line).group(1))
        deadline = time.monotonic() + REQUEST_LIMIT_S
        while self.request("GET", "/health")[0] != 200:
            if time.monotonic() > deadline:
                raise RuntimeError("no office became ready")
            time.sleep(0.1)

    def request(self, method, path, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=REQUEST_LIMIT_S)
        try:
            connection.request(method, path, body=body)
            reply = connection.getresponse()
            return reply.status, reply.read()
        finally:
            connection.close()

    def stop(self):
        pid = self.process.pid
        self.process.send_signal(signal.SIGTERM)
        status = self.process.wait(timeout=REQUEST_LIMIT_S)
        return status, offices_of(pid)


def drive(service, documents, clients, requests):
    """Each request posts the next document; answers its status and seconds."""
    def one(i):
        start = time.monotonic()
        status, body = service.request("POST", "/convert", documents[i % len(documents)])
        return status, time.monotonic() - start, body[:4] == b"\xd0\xcf\x11\xe0"

    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=clients) as pool:
        results = list(pool.map(one, range(requests)))
    return results, time.monotonic() - start


def report(label, results, wall):
    statuses = {}
    for status, _, _ in results:
        statuses[status] = statuses.get(status, 0) + 1
    done = [seconds for status, seconds, word in results if status == 200 and word]
    print(f"{label:<28} {len(done) / wall:7.2f} docs/s  p50 {percentile(done, 0.5):6.3f} s  "
          f"p90 {percentile(done, 0.9):6.3f} s  p99 {percentile(done, 0.99):6.3f} s  "
          f"statuses {dict(sorted(statuses.items()))}")


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--docs", type=int, default=40)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--clients", type=int, nargs="+", default=[1, 2, 4, 8])
    parser.add_argument("--queue", type=int, default=4)
    parser.add_argument("--long-requests", type=int, default=400)
    args = parser.parse_args(argv)
    if max(args.clients) > MOST_CLIENTS:
        parser.error(f"at most {MOST_CLIENTS} clients")
    build = args.build.resolve()
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        subprocess.run([sys.executable, str(HERE.parent / "convert/make_set.py"), str(work / "set"),
                        str(args.docs), "0"], check=True, stdout=subprocess.DEVNULL)
        folder = work / "set/small"
        documents = [path.read_bytes() for path in sorted(folder.glob("*.odt"))]
        env = dict(os.environ, XDG_CACHE_HOME=str(work / "cache"),
                   LARKSPAN_OFFICE_COMPONENT=str(build / "bin/larkspan-office-content.so"))
        print(f"{len(documents)} one-page documents, --jobs {args.jobs}, loopback")

        service = Service(build, env, args.jobs, queue=MOST_CLIENTS)
        for clients in args.clients:
            results, wall = drive(service, documents, clients, len(documents))
            report(f"serve, {clients} client{'s' if clients > 1 else ''}", results, wall)
        status, left = service.stop()
        print(f"service ended with status {status}, offices left: {len(left)}")

        (work / "out").mkdir()
        start = time.monotonic()
        subprocess.run([str(build / "bin/larkspan-convert"), "--jobs", str(args.jobs), "--out",
                        str(work / "out"), str(folder)], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=REQUEST_LIMIT_S)
        wall = time.monotonic() - start
        print(f"{'larkspan-convert --jobs ' + str(args.jobs):<28} {len(documents) / wall:7.2f} docs/s "
              f"(one batch, office starts included, {wall:.2f} s)")

        # What a caller without the service does per document: a command, an office start.
        singles = []
        for document in documents[:10]:
            start = time.monotonic()
            subprocess.run([str(build / "bin/larkspan-convert"), "-"], input=document, env=env,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=REQUEST_LIMIT_S)
            singles.append(time.monotonic() - start)
        print(f"{'larkspan-convert - (each)':<28} {len(singles) / sum(singles):7.2f} docs/s  "
              f"p50 {percentile(singles, 0.5):6.3f} s  p90 {percentile(singles, 0.9):6.3f} s  "
              f"(one command per document, one after another)")

        burst = args.jobs + args.queue + 8
        service = Service(build, env, args.jobs, args.queue)
        results, wall = drive(service, documents, burst, burst)
        report(f"burst of {burst}, queue {args.queue}", results, wall)
        answered = sum(1 for status, _, word in results if status == 200 and word)
        refused = sum(1 for status, _, _ in results if status == 503)
        print(f"  converted {answered}, refused 503 {refused}, other "
              f"{len(results) - answered - refused}")
        status, left = service.stop()
        print(f"service ended with status {status}, offices left: {len(left)}")

        service = Service(build, env, args.jobs, queue=MOST_CLIENTS)
        drive(service, documents, args.jobs, len(documents))
        # In five blocks: memory that levels off is the allocator's, memory that climbs a leak.
        resident = [resident_kib(service.process.pid)]
        block = max(1, args.long_requests // 5)
        everything, walls = [], 0.0
        for _ in range(5):
            results, wall = drive(service, documents, args.jobs * 2, block)
            everything += results
            walls += wall
            resident.append(resident_kib(service.process.pid))
        report(f"long run, {5 * block} requests", everything, walls)
        print(f"  service resident memory (KiB) after warm-up and every {block} requests: "
              + " ".join(str(kib) for kib in resident))
        status, left = service.stop()
        print(f"service ended with status {status}, offices left: {len(left)}")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
