#!/usr/bin/env python3
"""Prints the peak memory of larkspan-convert itself on documents the hidden-section check reads.

Usage: run_hidden_memory.py BUILD_FOLDER [--sections N] [--flat-mib M] [--timeout S]

Makes "hidden.odt", a package whose body is N hidden sections (default 46,000,
about 250 KB zipped), "plain.fodt", a flat document of about M MiB of ordinary
paragraphs (default 200), and "hidden.fodt", a flat document of hidden sections
of about the same size. Converts each alone with larkspan-convert --jobs 1 under
/usr/bin/time -v and prints the command's own maximum resident size (the office
is a process of its own and is held to --memory-limit), its wall time and the
file's status. Build first: ninja -C BUILD_FOLDER larkspan-convert.
"""

import argparse
import json
import re
import subprocess
import sys
import tempfile
import zipfile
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
    members = [("mimetype", make_set.MIMETYPE, zipfile.ZIP_STORED),
               ("content.xml", content, zipfile.ZIP_DEFLATED),
               ("styles.xml", make_set.styles_xml(), zipfile.ZIP_DEFLATED),
               ("META-INF/manifest.xml", make_set.manifest_xml(), zipfile.ZIP_DEFLATED)]
    with zipfile.ZipFile(path, "w") as archive:
        for name, text, method in members:
            info = zipfile.ZipInfo(name, date_time=make_set.ZIP_TIME)
            info.compress_type = method
            archive.writestr(info, text.encode("utf-8"))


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


def measure(program, source, out, timeout):
    report = out / "report.json"
    run = subprocess.run(["/usr/bin/time", "-v", str(program), "--jobs", "1", "--out", str(out),
                          "--timeout", str(timeout),
                          "--report", str(report), str(source)],
                         check=False, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr)
    wall = re.search(r"Elapsed \(wall clock\) time.*: (\S+)", run.stderr)
    files = json.loads(report.read_text())["files"] if report.exists() else []
    record = files[0] if files else {}
    return (int(peak.group(1)) / 1024 if peak else float("nan"), wall.group(1) if wall else "?",
            record.get("status", "?"), record.get("error") or "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--sections", type=int, default=46000)
    parser.add_argument("--flat-mib", type=int, default=200)
    parser.add_argument("--timeout", type=int, default=120,
                        help="the office's time limit: the check runs before it")
    args = parser.parse_args()
    program = Path(args.build) / "bin" / "larkspan-convert"
    with tempfile.TemporaryDirectory(prefix="larkspan-hidden-memory-") as temporary:
        folder = Path(temporary)
        write_package(folder / "hidden.odt", hidden_sections(args.sections))
        write_flat(folder / "plain.fodt", args.flat_mib,
                   lambda i: f"<text:p>ordinary paragraph number {i} of the flat document</text:p>")
        write_flat(folder / "hidden.fodt", args.flat_mib,
                   lambda i: f'<text:section text:name="S{i}" text:display="none">'
                             f"<text:p>secret paragraph number {i}</text:p></text:section>")
        for name in ("hidden.odt", "plain.fodt", "hidden.fodt"):
            source = folder / name
            out = folder / f"{name}-out"
            out.mkdir()
            peak, wall, status, message = measure(program, source, out, args.timeout)
            size = source.stat().st_size
            print(f"{name:12} {size / 1024:10.0f} KiB  peak {peak:8.1f} MiB  wall {wall:>8}  "
                  f"{status} {message[:160]}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
