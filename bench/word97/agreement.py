#!/usr/bin/env python3
"""Where Larkspan's own Word 97 reader and the office read a Word file apart.

Converts every Writer document in FOLDER (not its subfolders) once with the
current build, then compares each source with its Word file twice with
--audit: once reading the Word file with Larkspan's reader (--verify content),
once in the office (--verify office). Both audits load the source in the
office alike, so what differs is the Word file's reading. Prints, for each
kind the check counts (words, list numbers, tables, images, fields, notes...),
on how many documents the two readings' counts differ and which; then the
losses one reading names and the other does not.

Usage: bench/word97/agreement.py FOLDER [--build build] [--work DIR] [--jobs 2]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import writer_folder  # noqa: E402

READINGS = ("content", "office")


def run(command, log):
    started = time.monotonic()
    with open(log, "w") as out:
        code = subprocess.call(command, stdout=out, stderr=subprocess.STDOUT)
    return code, time.monotonic() - started


def records(report):
    if not os.path.exists(report):
        return {}
    return {os.path.basename(r["source"]): r for r in json.load(open(report))["files"]}


def losses(record):
    return sorted((entry["kind"], entry["text"]) for entry in record.get("lost") or [])


def compare(audits):
    """Per kind: the documents whose output counts differ, with both counts."""
    by_kind, lost_apart, failed = {}, [], []
    for name in sorted(audits["content"]):
        own, office = audits["content"][name], audits["office"].get(name)
        if office is None or own["status"] != "converted" or office["status"] != "converted":
            failed.append((name, own.get("error"), office and office.get("error")))
            continue
        own_counts = (own.get("content") or {}).get("output") or {}
        office_counts = (office.get("content") or {}).get("output") or {}
        for kind in sorted(set(own_counts) | set(office_counts)):
            if kind == "pages" or kind == "words_as_written":
                continue  # neither reading counts pages; as written is the source's
            a, b = own_counts.get(kind), office_counts.get(kind)
            if a != b:
                by_kind.setdefault(kind, []).append((name, a, b))
        only_own = [l for l in losses(own) if l not in losses(office)]
        only_office = [l for l in losses(office) if l not in losses(own)]
        if only_own or only_office:
            lost_apart.append((name, only_own, only_office))
    return by_kind, lost_apart, failed


def main():
    parser = argparse.ArgumentParser()
    writer_folder.add_options(parser)
    args = parser.parse_args()
    sources = writer_folder.documents(args.folder)
    convert = os.path.join(os.path.abspath(args.build), "bin", "larkspan-convert")
    work = args.work or tempfile.mkdtemp(prefix="larkspan-agreement-")
    words = os.path.join(work, "words")
    if os.path.exists(words):
        shutil.rmtree(words)
    os.makedirs(words)
    common = ["--jobs", str(args.jobs), "--out", words]
    code, seconds = run([convert, "--verify", "none"] + common + sources,
                        os.path.join(work, "convert.log"))
    print(f"{len(sources)} documents converted in {seconds:.0f} s (exit {code}); work in {work}")
    audits = {}
    for reading in READINGS:
        report = os.path.join(work, f"audit-{reading}.json")
        code, seconds = run([convert, "--audit", "--verify", reading, "--report", report] +
                            common + sources, os.path.join(work, f"audit-{reading}.log"))
        audits[reading] = records(report)
        print(f"audit reading with {reading}: {seconds:.0f} s (exit {code})")

    by_kind, lost_apart, failed = compare(audits)
    compared = len(audits["content"]) - len(failed)
    print(f"\n{compared} documents compared both ways; {len(failed)} not")
    for name, own, office in failed:
        print(f"  {name}: reader: {own}; office: {office}")
    print("\nkind                 documents apart  (document: reader / office)")
    for kind in sorted(by_kind):
        rows = by_kind[kind]
        print(f"{kind:20} {len(rows):5}")
        for name, a, b in rows:
            print(f"    {name}: {a} / {b}")
    agreeing = sum(1 for name in audits["content"]
                   if name not in {n for rows in by_kind.values() for n, _, _ in rows}
                   and name not in {n for n, _, _ in failed})
    print(f"\n{agreeing} of {compared} documents: every count alike")
    print(f"\nlosses named by one reading only: {len(lost_apart)} documents")
    for name, own, office in lost_apart:
        print(f"  {name}")
        for kind, text in own:
            print(f"    reader only: {kind}: {text}")
        for kind, text in office:
            print(f"    office only: {kind}: {text}")


if __name__ == "__main__":
    main()
