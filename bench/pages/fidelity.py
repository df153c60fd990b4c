#!/usr/bin/env python3
"""How much Word files look like their sources, three ways.

Converts every Writer document in FOLDER (not its subfolders) with the current
build as users run it, again with --reshape none, and with one plain
`soffice --convert-to doc` call; compares each Word file's pages with its
source's (the same measure as --compare-pages) and prints the distributions and
the documents where Larkspan looks worse or better than the plain export.

Usage: bench/pages/fidelity.py FOLDER [--build build] [--work DIR] [--jobs 2]
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import writer_folder  # noqa: E402

# Below this difference in similarity two Word files look alike.
MARGIN = 0.02


def run(command, env, log):
    started = time.monotonic()
    with open(log, "w") as out:
        code = subprocess.call(command, env=env, stdout=out, stderr=subprocess.STDOUT)
    return code, time.monotonic() - started


def larkspan(build, sources, work, name, jobs, env, extra):
    out, pages = os.path.join(work, name), os.path.join(work, name + "-pages")
    os.makedirs(out)
    code, seconds = run([os.path.join(build, "bin", "larkspan-convert"), "--jobs", str(jobs),
                         "--out", out, "--compare-pages", pages] + extra + sources,
                        env, os.path.join(work, name + ".log"))
    figures = {}
    report = os.path.join(pages, "pages.json")
    if os.path.exists(report):
        for document in json.load(open(report))["documents"]:
            figures[os.path.basename(document["document"])] = document
    return figures, seconds, code


def plain(build, sources, work, env):
    profile = "file://" + os.path.join(work, "profile")
    soffice = ["soffice", "-env:UserInstallation=" + profile, "--headless"]
    docs, pdfs = os.path.join(work, "plain"), os.path.join(work, "plain-pdf")
    code, seconds = run(soffice + ["--convert-to", "doc", "--outdir", docs] + sources, env,
                        os.path.join(work, "plain.log"))
    made = {os.path.splitext(os.path.basename(s))[0]: s for s in sources}
    outputs = [os.path.join(docs, stem + ".doc") for stem in made
               if os.path.exists(os.path.join(docs, stem + ".doc"))]
    run(soffice + ["--convert-to", "pdf", "--outdir", os.path.join(pdfs, "source")] + sources,
        env, os.path.join(work, "source-pdf.log"))
    run(soffice + ["--convert-to", "pdf", "--outdir", os.path.join(pdfs, "output")] + outputs,
        env, os.path.join(work, "output-pdf.log"))
    figures = {}
    compare = os.path.join(build, "bench", "larkspan_pages_compare")
    for stem, source in made.items():
        a = os.path.join(pdfs, "source", stem + ".pdf")
        b = os.path.join(pdfs, "output", stem + ".pdf")
        if not (os.path.exists(a) and os.path.exists(b)):
            continue
        result = subprocess.run([compare, a, b], capture_output=True, text=True)
        if result.returncode == 0:
            figures[os.path.basename(source)] = json.loads(result.stdout)
    return figures, seconds, code


def tenth(values):
    ordered = sorted(values)
    return ordered[max(0, int(len(ordered) * 0.1) - 1)] if ordered else float("nan")


def describe(name, figures, seconds, code):
    compared = [f for f in figures.values() if "similarity" in f]
    similarity = [f["similarity"] for f in compared]
    on_page = [f["words_on_page"] for f in compared]
    moved = [d for d, f in figures.items() if "similarity" in f and f["source"] != f["output"]]
    print(f"{name}: {len(compared)} compared, exit {code}, {seconds:.1f} s")
    if compared:
        print(f"  similarity   median {statistics.median(similarity):.3f}  "
              f"tenth percentile {tenth(similarity):.3f}")
        print(f"  words on page median {statistics.median(on_page):.3f}  "
              f"tenth percentile {tenth(on_page):.3f}")
        pages = [(f["source"], f["output"]) for f in compared]
        print(f"  page count changed in {len(moved)}: "
              f"{sum(s for s, _ in pages)} source pages, {sum(o for _, o in pages)} in Word files")


def versus(name, ours, theirs):
    worse, better = [], []
    for document in sorted(set(ours) & set(theirs)):
        a, b = ours[document], theirs[document]
        if "similarity" not in a or "similarity" not in b:
            continue
        difference = a["similarity"] - b["similarity"]
        if difference < -MARGIN:
            worse.append((difference, document, a, b))
        elif difference > MARGIN:
            better.append((difference, document, a, b))
    print(f"{name} against the plain export: {len(better)} look better, {len(worse)} worse")
    for label, rows in (("better", sorted(better, reverse=True)), ("worse", sorted(worse))):
        for difference, document, a, b in rows:
            print(f"  {label} {difference:+.3f} {document}: similarity {a['similarity']:.3f} "
                  f"(plain {b['similarity']:.3f}), pages {a['output']} (plain {b['output']}) "
                  f"of {a['source']}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    writer_folder.add_options(parser)
    options = parser.parse_args()
    sources = writer_folder.documents(options.folder)
    work = options.work or tempfile.mkdtemp(prefix="larkspan-fidelity-")
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = {"HOME": home, "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
    build = os.path.abspath(options.build)
    print(f"{len(sources)} documents from {options.folder}; work in {work}")
    ours = larkspan(build, sources, work, "larkspan", options.jobs, env, [])
    unshaped = larkspan(build, sources, work, "reshape-none", options.jobs, env,
                        ["--reshape", "none"])
    export = plain(build, sources, work, env)
    describe("larkspan", *ours)
    describe("larkspan --reshape none", *unshaped)
    describe("soffice --convert-to doc", *export)
    versus("larkspan", ours[0], export[0])
    versus("larkspan --reshape none", unshaped[0], export[0])
    if not options.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
