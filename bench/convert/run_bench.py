#!/usr/bin/env python3
"""Times larkspan-convert against the usual tools on one generated set.

Usage: run_bench.py BUILD_FOLDER [--small N] [--large N] [--rounds R]

Makes N small one-page documents and N documents of about a hundred pages
(make_set.py), then converts each set to .doc with:
  limit        the bare load + store loop on one warm office (bench/larkspan_convert_limit;
               its office start is not timed)
  two limits   two such loops side by side (their office starts overlap the other's loop
               only at its start: both loops run the whole set)
  jobs 1/2     larkspan-convert --jobs 1 and --jobs 2 (everything timed: office starts,
               checks, renames, the end of the offices)
  soffice      one `soffice --headless --convert-to doc` call for the whole set, with a
               private profile made before timing by a headless run (such a profile never
               records the office's version, so the office runs its graphics self-tests at
               every start), and once more with a profile that has recorded it, as one that
               was used on a desktop has
Prints the wall time, documents per second and the ratio to the limit's rate for each;
the fast ones are run R times (interleaved) and the median is shown. Then, for the small
set, where larkspan-convert's time goes (its stages, summed over files and offices, as it
writes them to LARKSPAN_STAGE_TIMES) and the processor time of each kind of process (read
from /proc while they run); bench/archive/run_archive_bench.py times the long run. Build
the programs first:
ninja -C BUILD_FOLDER larkspan-convert larkspan_convert_limit.

With --read-back, times only what reading every output back costs: --jobs 2 on the
mixed set (the small and the large documents in one folder; with --folder FOLDER, the
.odt files of FOLDER instead) with the default
--verify content (a .doc read by Larkspan's own reader), --verify office (read
back in the office) and --verify none, two bare loops side by side, and one
soffice --convert-to call, R interleaved rounds; with the seconds the stage
times give the two readings (summed over files).
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from collections import defaultdict
from pathlib import Path

HERE = Path(__file__).resolve().parent


TICKS = os.sysconf("SC_CLK_TCK")


class CpuSampler:
    """The processor seconds of a process and all its descendants, read from /proc every
    50 ms while it runs; a process that ends between two looks loses its last 50 ms."""

    def __init__(self, root):
        self.root = root
        self.seen = {}  # pid -> (name, seconds)
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    @staticmethod
    def _stat(pid):
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as stat:
            text = stat.read()
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        return name, int(fields[1]), (int(fields[11]) + int(fields[12])) / TICKS

    def _look(self):
        parents = {}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    name, ppid, seconds = self._stat(int(entry))
                except (OSError, ValueError):
                    continue
                parents[int(entry)] = (ppid, name, seconds)
        family = {self.root}
        for _ in range(6):  # soffice.bin sits a few generations down at most
            family |= {pid for pid, (ppid, _, _) in parents.items() if ppid in family}
        for pid in family:
            if pid in parents:
                self.seen[pid] = (parents[pid][1], parents[pid][2])

    def _run(self):
        while not self.done.wait(0.05):
            self._look()

    def stop(self):
        self.done.set()
        self.thread.join()
        by_name = defaultdict(float)
        for name, seconds in self.seen.values():
            by_name[name] += seconds
        return dict(by_name)


def run_timed(command, env, capture_lines=False, cpu=None):
    """Wall seconds of a command; with capture_lines also when each output line came.
    With cpu (a dict), adds the processor seconds of each kind of process to it."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
    sampler = CpuSampler(process.pid) if cpu is not None else None
    stamps = []
    lines = []
    for line in process.stdout:
        if capture_lines:
            stamps.append(time.monotonic() - start)
            lines.append(line)
    process.wait()
    wall = time.monotonic() - start
    if sampler:
        for name, seconds in sampler.stop().items():
            cpu[name] = cpu.get(name, 0.0) + seconds
    if process.returncode != 0:
        raise RuntimeError(f"{command[0]} ended with {process.returncode}")
    return wall, stamps, lines


def record_version(profile):
    """Records the office's version in a profile, as the office does after a desktop start."""
    program = Path(shutil.which("soffice")).resolve().parent
    configuration = (program / ".." / "share" / "registry" / "main.xcd").read_text(encoding="utf-8")
    version = re.search(r'<prop oor:name="ooSetupVersion">\s*<value>([0-9.]+)</value>', configuration).group(1)
    modifications = profile / "user" / "registrymodifications.xcu"
    text = modifications.read_text(encoding="utf-8")
    item = ('<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" '
            f'oor:op="fuse"><value>{version}</value></prop></item>\n')
    modifications.write_text(text.replace("</oor:items>", item + "</oor:items>"), encoding="utf-8")


def count_docs(folder):
    return len(list(Path(folder).glob("*.doc")))


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    Path(folder).mkdir(parents=True)
    return folder


class Bench:
    def __init__(self, build, work):
        self.convert = str(build / "bin" / "larkspan-convert")
        self.limit = str(build / "bench" / "larkspan_convert_limit")
        self.work = work
        self.env = dict(os.environ, XDG_CACHE_HOME=str(work / "cache"))
        self.stages = work / "stages.jsonl"
        # Per tool: the stage lines of its runs, and the processor seconds per process kind.
        self.breakdown = defaultdict(list)
        self.cpu = defaultdict(list)
        self.soffice_profile = (work / "soffice-profile").as_uri()
        self.recorded_profile = (work / "soffice-profile-recorded").as_uri()

    def run_limit(self, folder):
        cpu = {}
        wall, _, lines = run_timed([self.limit, str(folder)], self.env, capture_lines=True, cpu=cpu)
        self.cpu[("limit", folder.name)].append(cpu)
        text = "".join(lines)
        match = re.search(r"limit: (\d+) documents in ([0-9.]+) s", text)
        if not match:
            raise RuntimeError("the limit program printed no time: " + text)
        return float(match.group(2)), None

    def run_two_limits(self, folder):
        """Two bare loops over the set at once: the rate two offices reach with nothing around
        them. Reported as the time one set of documents takes at their combined rate."""
        runs = [subprocess.Popen([self.limit, str(folder)], env=self.env, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True) for _ in range(2)]
        seconds = []
        for run in runs:
            text = run.communicate()[0]
            match = re.search(r"limit: (\d+) documents in ([0-9.]+) s", text)
            if run.returncode != 0 or not match:
                raise RuntimeError("a limit program failed: " + text)
            seconds.append(float(match.group(2)))
        return max(seconds) / 2, None

    def run_convert(self, folder, jobs, extra=(), key=None):
        out = fresh(self.work / f"out-jobs{jobs}")
        self.stages.unlink(missing_ok=True)
        cpu = {}
        wall, stamps, lines = run_timed([self.convert, "--jobs", str(jobs), *extra, "--out", str(out), str(folder)],
                                        dict(self.env, LARKSPAN_STAGE_TIMES=str(self.stages)),
                                        capture_lines=True, cpu=cpu)
        self.cpu[(f"jobs {jobs}", folder.name)].append(cpu)
        self.breakdown[key or (jobs, folder.name)].append(
            json.loads(self.stages.read_text().splitlines()[-1]))
        files = [s for s, line in zip(stamps, lines) if " converted " in line]
        if count_docs(out) != len(list(Path(folder).glob("*.odt"))):
            raise RuntimeError(f"larkspan-convert --jobs {jobs} did not convert every file")
        # The rate once the offices are up: from the first file done to the last.
        steady = (len(files) - 1) / (files[-1] - files[0]) if len(files) > 2 and files[-1] > files[0] else None
        return wall, steady

    def warm_soffice(self, sample):
        out = fresh(self.work / "out-soffice")
        for profile in (self.soffice_profile, self.recorded_profile):
            run_timed(["soffice", "--headless", "--norestore", f"-env:UserInstallation={profile}",
                       "--convert-to", "doc", "--outdir", str(out), str(sample)], self.env)
        record_version(self.work / "soffice-profile-recorded")

    def run_soffice(self, folder, profile=None):
        out = fresh(self.work / "out-soffice")
        sources = sorted(str(p) for p in Path(folder).glob("*.odt"))
        wall, _, _ = run_timed(["soffice", "--headless", "--norestore",
                                f"-env:UserInstallation={profile or self.soffice_profile}",
                                "--convert-to", "doc", "--outdir", str(out)] + sources, self.env)
        if count_docs(out) != len(sources):
            raise RuntimeError("soffice --convert-to did not convert every file")
        return wall, None


NO_READ_BACK = ("--verify", "none")

STAGES = ("office start", "checks before", "office work", "check and rename", "journal",
          "waiting", "end", "read back in office", "own reading")


def median_of(dicts, key):
    return statistics.median(d.get(key, 0.0) for d in dicts)


def print_breakdown(bench, rounds):
    print(f"\nwhere larkspan-convert's time goes, small set (median of {rounds} runs, seconds):")
    print(f"{'stage':<18} {'--jobs 1':>9} {'--jobs 2':>9}")
    for stage in ("wall",) + STAGES:
        cells = [median_of(bench.breakdown[(jobs, "small")], stage) for jobs in (1, 2)]
        print(f"{stage:<18} {cells[0]:>9.3f} {cells[1]:>9.3f}")
    print("(office start, office work: summed over the offices; office work runs from giving an "
          "office its file to noticing it is done;\n the rest is the pool's own thread; office "
          "work + office start + end, against jobs x wall, shows how long offices stood idle)")
    for jobs in (1, 2):
        lines = bench.breakdown[(jobs, "small")]
        busy = median_of(lines, "office work") + median_of(lines, "office start")
        available = jobs * (median_of(lines, "wall") - median_of(lines, "end"))
        print(f"--jobs {jobs}: offices busy {busy:.2f} of {available:.2f} office-seconds "
              f"({100 * busy / available:.0f} %), per file: checks before "
              f"{1000 * median_of(lines, 'checks before') / bench.small_files:.1f} ms, "
              f"office work {1000 * median_of(lines, 'office work') / bench.small_files:.1f} ms")
    print("\nprocessor seconds per process, small set (median of the runs):")
    for (tool, name), runs in sorted(bench.cpu.items()):
        if name != "small":
            continue
        kinds = sorted({kind for run in runs for kind in run})
        print(f"  {tool:<8} " + ", ".join(f"{kind} {median_of(runs, kind):.2f}" for kind in kinds))
    print("  (the limit's figures include its office start and warm-up, which its time does not)")


def mixed_set(work):
    """The small and the large documents in one folder."""
    folder = fresh(work / "set" / "mixed")
    for name in ("small", "large"):
        for document in (work / "set" / name).glob("*.odt"):
            (folder / f"{name}-{document.name}").hardlink_to(document)
    return folder


def given_set(work, source):
    """The .odt files of a folder of real documents, linked into one of the work's."""
    folder = fresh(work / "set" / "given")
    for document in sorted(Path(source).glob("*.odt")):
        (folder / document.name).symlink_to(document.resolve())
    return folder


def read_back_cost(bench, folder, rounds):
    files = len(list(folder.glob("*.odt")))
    modes = ("content", "office", "none")
    tools = {f"--jobs 2 --verify {mode}":
             (lambda mode=mode: bench.run_convert(folder, 2, ("--verify", mode), key=mode))
             for mode in modes}
    tools["two limits side by side"] = lambda: bench.run_two_limits(folder)
    tools["soffice --convert-to (one call)"] = lambda: bench.run_soffice(folder)
    walls = {tool: [] for tool in tools}
    for _ in range(rounds):
        for tool, run in tools.items():
            walls[tool].append(run()[0])
    print(f"\nmixed set, {files} files, median of {rounds} interleaved rounds")
    print(f"{'tool':<32} {'wall s':>8} {'docs/s':>7}  all rounds")
    medians = {tool: statistics.median(w) for tool, w in walls.items()}
    for tool, wall in medians.items():
        rounds_text = " ".join(f"{w:.2f}" for w in walls[tool])
        print(f"{tool:<32} {wall:>8.2f} {files / wall:>7.1f}  {rounds_text}")
    print("\nreading back, summed over the files (median seconds of the stage times):")
    print(f"{'--verify':<10} {'in office':>10} {'own reading':>12} {'office work':>12}")
    for mode in modes:
        lines = bench.breakdown[mode]
        print(f"{mode:<10} {median_of(lines, 'read back in office'):>10.2f} "
              f"{median_of(lines, 'own reading'):>12.2f} {median_of(lines, 'office work'):>12.2f}")
    none = medians["--jobs 2 --verify none"]
    for mode in ("content", "office"):
        print(f"--verify {mode} costs {medians[f'--jobs 2 --verify {mode}'] / none:.2f} times "
              f"--verify none" + (" (aim: at most 1.1)" if mode == "content" else ""))
    print(f"two bare loops side by side take {medians['two limits side by side'] / none:.2f} "
          f"times --verify none")
    reading = medians["--jobs 2 --verify content"]
    print(f"as users run it (reading back, reshaping on), --jobs 2 takes "
          f"{reading / medians['two limits side by side']:.2f} times two bare loops (aim: at most 1.1)")
    print(f"with reading back, --jobs 2 is {medians['soffice --convert-to (one call)'] / reading:.2f} "
          f"times as fast as one soffice --convert-to call (aim: above 1)")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("--small", type=int, default=200)
    parser.add_argument("--large", type=int, default=10)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--read-back", action="store_true",
                        help="only the cost of reading outputs back, on the mixed set")
    parser.add_argument("--folder", type=Path,
                        help="with --read-back: the .odt files of FOLDER instead of the mixed set")
    args = parser.parse_args(argv)

    work = Path(tempfile.mkdtemp(prefix="larkspan-convert-bench."))
    try:
        bench = Bench(args.build.resolve(), work)
        if args.read_back and args.folder:
            given = given_set(work, args.folder)
            bench.warm_soffice(next(given.glob("*.odt")))
            read_back_cost(bench, given, args.rounds)
            return 0
        subprocess.run([sys.executable, str(HERE / "make_set.py"), str(work / "set"), str(args.small),
                        str(args.large)], check=True)
        sample = next((work / "set" / "small").glob("*.odt"))
        bench.warm_soffice(sample)
        if args.read_back:
            read_back_cost(bench, mixed_set(work), args.rounds)
            return 0

        rows = []
        for name in ("small", "large"):
            folder = work / "set" / name
            files = len(list(folder.glob("*.odt")))
            tools = {"limit (warm loop)": bench.run_limit,
                     "two limits side by side": bench.run_two_limits,
                     # The loop reads nothing back: the same work, for a fair rate; what
                     # reading back costs is measured apart (--read-back).
                     "larkspan-convert --jobs 1": lambda f: bench.run_convert(f, 1, NO_READ_BACK),
                     "larkspan-convert --jobs 2": lambda f: bench.run_convert(f, 2, NO_READ_BACK),
                     "soffice --convert-to (one call)": bench.run_soffice,
                     "  same, version recorded": lambda f: bench.run_soffice(f, bench.recorded_profile)}
            walls = {tool: [] for tool in tools}
            steadies = {tool: [] for tool in tools}
            for _ in range(args.rounds):
                for tool, run in tools.items():
                    wall, steady = run(folder)
                    walls[tool].append(wall)
                    if steady:
                        steadies[tool].append(steady)
            results = {tool: (statistics.median(w), statistics.median(steadies[tool]) if steadies[tool] else None, "")
                       for tool, w in walls.items()}
            limit_rate = files / results["limit (warm loop)"][0]
            for tool, (wall, steady, note) in results.items():
                rows.append((name, files, tool, wall, files / wall, files / wall / limit_rate,
                             steady / limit_rate if steady else None, note))

        print(f"\n{'set':<6} {'files':>5}  {'tool':<32} {'wall s':>8} {'docs/s':>7} {'x limit':>8} "
              f"{'x limit after start':>20}")
        for name, files, tool, wall, rate, ratio, steady, note in rows:
            steady_text = f"{steady:.2f}" if steady else ""
            print(f"{name:<6} {files:>5}  {tool:<32} {wall:>8.2f} {rate:>7.1f} {ratio:>8.2f} {steady_text:>20}"
                  + (f"  ({note})" if note else ""))
        small = {tool: wall for name, _, tool, wall, *_ in rows if name == "small"}
        jobs2 = small["larkspan-convert --jobs 2"]
        limit = small["limit (warm loop)"]
        print(f"\nsmall set: --jobs 2 is {small['soffice --convert-to (one call)'] / jobs2:.2f} times as fast "
              f"as one soffice --convert-to call (aim 2 or more)")
        print(f"small set: --jobs 2 is {small['  same, version recorded'] / jobs2:.2f} times as fast "
              f"as one soffice --convert-to call whose profile recorded the version")
        print(f"small set: --jobs 2 reaches {limit / jobs2:.2f} times one loop's rate (aim 1.7 or more); "
              f"two bare loops side by side reach {limit / small['two limits side by side']:.2f}")
        print(f"(median of {args.rounds} rounds; the limit's own office start is not timed, "
              f"larkspan-convert's offices' starts are)")
        bench.small_files = args.small
        print_breakdown(bench, args.rounds)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
