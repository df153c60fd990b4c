#!/usr/bin/env python3
"""Prints the peak memory of larkspan-convert itself on documents the hidden-section check reads.

Usage: run_hidden_memory.py BUILD_FOLDER [--sections N] [--flat-mib M] [--timeout S]

Makes "hidden.odt", a package whose body is N hidden sections (default 46,000,
about 250 KB zipped), "repeated.odt", a package of about 250 KB whose content
is one hidden section repeated to about 200 MiB, "plain.fodt", a flat document of about M MiB of ordinary
paragraphs (default 200), and "hidden.fodt", a flat document of hidden sections
of about the same size. Converts each alone with larkspan-convert --jobs 1 under
/usr/bin/time -v and prints the command's own maximum resident size (read from
/proc while it runs: the office is a process of its own, held to --memory-limit,
which /usr/bin/time counts in), the figure /usr/bin/time gives, the wall time and
the file's status. Build first: ninja -C BUILD_FOLDER larkspan-convert.
"""

import argparse
import json
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_set  # noqa: E402


def hidden_sections(count):
    return "".join(f'<text:section text:name="S{i}" text:display="none">'
                   f"<text:p>secret paragraph number {i}</text:p></text:section>"
                   for i in range(count))


def write_package(path, body):
    content = (f'{make_set.HEAD}<office:document-content {make_set.NS} office:version="1.3">'
               f"<office:body><office:text>{body}</office:text></office:body>"
               "</office:document-content>\n")
    make_set.write_package(path, content)


def write_flat(path, mib, piece):
    with open(path, "w", encoding="utf-8") as out:
        out.write(f'{make_set.HEAD}<office:document {make_set.NS} office:version="1.3" '
                  f'office:mimetype="{make_set.MIMETYPE}"><office:body><office:text>')
        written, i = 0, 0
        while written < mib << 20:
            text = piece(i)
            out.write(text)
            written += len(text)
            i += 1
        out.write("</office:text></office:body></office:document>\n")


def own_peak(pid):
    """The process's own high-water mark so far, in KiB (its children not counted)."""
    try:
        status = Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return 0
    found = re.search(r"VmHWM:\s+(\d+) kB", status)
    return int(found.group(1)) if found else 0


def measure(program, source, out, timeout):
    """/usr/bin/time's figure counts the office too (a waited-for child): the
    command's own mark is read from /proc while it runs."""
    report = out / "report.json"
    started = time.monotonic()
    run = subprocess.Popen(["/usr/bin/time", "-v", str(program), "--jobs", "1", "--out", str(out),
                            "--timeout", str(timeout), "--report", str(report), str(source)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    own = 0
    while run.poll() is None:
        for child in Path(f"/proc/{run.pid}/task/{run.pid}/children").read_text().split():
            own = max(own, own_peak(child))
        time.sleep(0.05)
    stderr = run.stderr.read()
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", stderr)
    files = json.loads(report.read_text())["files"] if report.exists() else []
    record = files[0] if files else {}
    return (own / 1024, int(peak.group(1)) / 1024 if peak else float("nan"),
            time.monotonic() - started, record.get("status", "?"), record.get("error") or "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--program", help="another larkspan-convert than the build's")
    parser.add_argument("--sections", type=int, default=46000)
    parser.add_argument("--flat-mib", type=int, default=200)
    parser.add_argument("--timeout", type=int, default=120,
                        help="the office's time limit: the check runs before it")
    args = parser.parse_args()
    program = Path(args.program or Path(args.build) / "bin" / "larkspan-convert")
    with tempfile.TemporaryDirectory(prefix="larkspan-hidden-memory-") as temporary:
        folder = Path(temporary)
        write_package(folder / "hidden.odt", hidden_sections(args.sections))
        section = ('<text:section text:name="S" text:display="none">'
                   "<text:p>secret</text:p></text:section>")
        write_package(folder / "repeated.odt", section * ((200 << 20) // len(section)))
        write_flat(folder / "plain.fodt", args.flat_mib,
                   lambda i: f"<text:p>ordinary paragraph number {i} of the flat document</text:p>")
        write_flat(folder / "hidden.fodt", args.flat_mib,
                   lambda i: f'<text:section text:name="S{i}" text:display="none">'
                             f"<text:p>secret paragraph number {i}</text:p></text:section>")
        for name in ("hidden.odt", "repeated.odt", "plain.fodt", "hidden.fodt"):
            source = folder / name
            out = folder / f"{name}-out"
            out.mkdir()
            own, total, wall, status, message = measure(program, source, out, args.timeout)
            size = source.stat().st_size
            print(f"{name:12} {size / 1024:10.0f} KiB  own peak {own:7.1f} MiB  "
                  f"with the office {total:7.1f} MiB  {wall:6.1f} s  {status} {message[:140]}",
                  flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
