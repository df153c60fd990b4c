#!/usr/bin/env python3
"""Writes the documents the conversion benchmark converts.

Usage: make_set.py FOLDER [SMALL [LARGE]]
Makes FOLDER/small/ with SMALL one-page documents (default 200) and FOLDER/large/
with LARGE documents of about a hundred pages (default 10), as .odt packages.
Standard library only; the same bytes on every run.
"""

import random
import sys
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

ZIP_TIME = (2024, 1, 1, 0, 0, 0)
MIMETYPE = "application/vnd.oasis.opendocument.text"
HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"')
WORDS = ("lark spur meadow ledger column river office parcel window harbour stone "
         "letter summer quarter signal garden bridge copper lantern orchard margin "
         "report number figure travel weather morning evening station border").split()
# About this many body paragraphs fill a page in the default page style.
PARAGRAPHS_PER_PAGE = 12


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(8, 16))]
    return " ".join(words).capitalize() + "."


def paragraph(rng):
    return " ".join(sentence(rng) for _ in range(rng.randint(3, 5)))


def body_xml(rng, title, pages):
    parts = [f'<text:h text:outline-level="1">{escape(title)}</text:h>']
    for page in range(pages):
        if pages > 1:
            parts.append(f'<text:h text:outline-level="2">Section {page + 1}</text:h>')
        for _ in range(PARAGRAPHS_PER_PAGE if pages > 1 else 5):
            parts.append(f"<text:p>{escape(paragraph(rng))}</text:p>")
        if page % 10 == 0:
            items = "".join(f"<text:list-item><text:p>{escape(sentence(rng))}</text:p></text:list-item>"
                            for _ in range(3))
            parts.append(f"<text:list>{items}</text:list>")
            rows = "".join("<table:table-row>" + "".join(
                f"<table:table-cell><text:p>{rng.randint(1, 9999)}</text:p></table:table-cell>"
                for _ in range(3)) + "</table:table-row>" for _ in range(3))
            parts.append(f'<table:table table:name="Figures{page}"><table:table-column '
                         f'table:number-columns-repeated="3"/>{rows}</table:table>')
    return "".join(parts)


def content_xml(rng, title, pages):
    return (f'{HEAD}<office:document-content {NS} office:version="1.3">'
            f"<office:body><office:text>{body_xml(rng, title, pages)}</office:text></office:body>"
            "</office:document-content>\n")


def styles_xml():
    return (f'{HEAD}<office:document-styles {NS} office:version="1.3"><office:styles>'
            '<style:default-style style:family="paragraph"><style:text-properties '
            'style:font-name="Liberation Serif" fo:font-size="12pt"/></style:default-style>'
            "</office:styles></office:document-styles>\n")


def manifest_xml():
    entries = [("/", MIMETYPE, ' manifest:version="1.3"'), ("content.xml", "text/xml", ""),
               ("styles.xml", "text/xml", "")]
    lines = "".join(f' <manifest:file-entry manifest:full-path="{path}"{extra} '
                    f'manifest:media-type="{media}"/>\n' for path, media, extra in entries)
    return (f'{HEAD}<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:'
            f'manifest:1.0" manifest:version="1.3">\n{lines}</manifest:manifest>\n')


def write_package(path, content, styles=None):
    """Writes a text document package of the given content.xml and styles.xml."""
    members = [("mimetype", MIMETYPE, zipfile.ZIP_STORED),
               ("content.xml", content, zipfile.ZIP_DEFLATED),
               ("styles.xml", styles if styles is not None else styles_xml(), zipfile.ZIP_DEFLATED),
               ("META-INF/manifest.xml", manifest_xml(), zipfile.ZIP_DEFLATED)]
    with zipfile.ZipFile(path, "w") as archive:
        for name, text, method in members:
            info = zipfile.ZipInfo(name, date_time=ZIP_TIME)
            info.compress_type = method
            archive.writestr(info, text.encode("utf-8"))


def write_odt(path, rng, title, pages):
    write_package(path, content_xml(rng, title, pages))


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = Path(argv[1])
    small = int(argv[2]) if len(argv) > 2 else 200
    large = int(argv[3]) if len(argv) > 3 else 10
    for name, count, pages in (("small", small, 1), ("large", large, 100)):
        target = folder / name
        target.mkdir(parents=True, exist_ok=True)
        for old in target.glob("*.odt"):
            old.unlink()
        for i in range(count):
            rng = random.Random(f"{name}-{i}")
            write_odt(target / f"{name} {i + 1:03d}.odt", rng, f"Benchmark {name} document {i + 1}", pages)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
