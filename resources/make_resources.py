#!/usr/bin/env python3
"""Writes the files that ship beside Larkspan: icons, pointers, samples.

Run by hand after changing a drawing: python3 resources/make_resources.py
Standard library only, and byte-for-byte repeatable so the outputs diff cleanly.
"""

import io
import math
import struct
import zipfile
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent
ZIP_TIME = (2024, 1, 1, 0, 0, 0)  # fixed so packages are repeatable
ICON_SIZES = (32, 48, 128, 256)
HAND_HOTSPOT = (11, 1)

# ---------------------------------------------------------------- raster


def rgb(hex_colour, alpha=1.0):
    value = int(hex_colour.lstrip("#"), 16)
    return ((value >> 16) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255, alpha)


def _signed_area(poly):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]))


def _clockwise(poly):
    # One winding direction for all, so overlapping parts add up instead of cancelling.
    return poly if _signed_area(poly) >= 0 else poly[::-1]


def _add_span(cov, row, width, a, b, weight):
    a, b = max(a, 0.0), min(b, float(width))
    if b <= a:
        return
    ia, ib = int(a), int(b)
    if ia == ib:
        cov[row + ia] += (b - a) * weight
        return
    cov[row + ia] += (ia + 1 - a) * weight
    for i in range(ia + 1, ib):
        cov[row + i] += weight
    if ib < width:
        cov[row + ib] += (b - ib) * weight


def coverage(polys, width, height, ss):
    """Nonzero-rule area coverage per pixel: ss sub-rows, exact along x."""
    edges = []
    for poly in polys:
        for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
            if y0 == y1:
                continue
            wind = 1 if y1 > y0 else -1
            if y0 > y1:
                x0, y0, x1, y1 = x1, y1, x0, y0
            edges.append((y0, y1, x0, (x1 - x0) / (y1 - y0), wind))
    cov = [0.0] * (width * height)
    top = max(0, int(min(e[0] for e in edges) * ss)) if edges else 0
    bottom = min(height * ss, int(max(e[1] for e in edges) * ss) + 1) if edges else 0
    for sub in range(top, bottom):
        y = (sub + 0.5) / ss
        hits = sorted((x0 + (y - y0) * k, w) for y0, y1, x0, k, w in edges if y0 <= y < y1)
        row, wind, start = int(y) * width, 0, 0.0
        for x, w in hits:
            if wind == 0:
                start = x
            wind += w
            if wind == 0:
                _add_span(cov, row, width, start, x, 1.0 / ss)
    return cov


class Canvas:
    """Premultiplied RGBA floats; shapes are given in user units times `scale`."""

    def __init__(self, width, height, scale=1.0, ss=4):
        self.w, self.h, self.scale, self.ss = width, height, scale, ss
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, polys, paint):
        s = self.scale
        scaled = [_clockwise([(x * s, y * s) for x, y in p]) for p in polys]
        cov = coverage(scaled, self.w, self.h, self.ss)
        for i, c in enumerate(cov):
            if c <= 0.0:
                continue
            if callable(paint):
                r, g, b, a = paint((i % self.w + 0.5) / s, (i // self.w + 0.5) / s)
            else:
                r, g, b, a = paint
            sa = a * min(c, 1.0)
            p, k = self.px[i], 1.0 - sa
            p[:] = r * sa + p[0] * k, g * sa + p[1] * k, b * sa + p[2] * k, sa + p[3] * k

    def rgba_rows(self):
        rows = []
        for y in range(self.h):
            row = bytearray()
            for r, g, b, a in self.px[y * self.w:(y + 1) * self.w]:
                if a <= 0.0:
                    row += b"\0\0\0\0"
                else:
                    row += bytes(min(255, int(v / a * 255 + 0.5)) for v in (r, g, b))
                    row.append(min(255, int(a * 255 + 0.5)))
            rows.append(bytes(row))
        return rows


# ---------------------------------------------------------------- shapes


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def arc(cx, cy, r, start_deg, end_deg, steps=10):
    return [(cx + r * math.cos(math.radians(start_deg + (end_deg - start_deg) * i / steps)),
             cy + r * math.sin(math.radians(start_deg + (end_deg - start_deg) * i / steps)))
            for i in range(steps + 1)]


def rounded_rect(x0, y0, x1, y1, r):
    r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)
    return (arc(x0 + r, y0 + r, r, 180, 270) + arc(x1 - r, y0 + r, r, 270, 360)
            + arc(x1 - r, y1 - r, r, 0, 90) + arc(x0 + r, y1 - r, r, 90, 180))


def circle(cx, cy, r, steps=64):
    return arc(cx, cy, r, 0, 360, steps)[:-1]


def capsule(x0, y0, x1, y1, r):
    """A thick line with round ends."""
    angle = math.degrees(math.atan2(y1 - y0, x1 - x0))
    return arc(x1, y1, r, angle - 90, angle + 90, 16) + arc(x0, y0, r, angle + 90, angle + 270, 16)


def page(x0, y0, x1, y1, fold, r):
    """A sheet with rounded corners and its top-right corner folded away."""
    return (arc(x0 + r, y0 + r, r, 180, 270) + [(x1 - fold, y0), (x1, y0 + fold)]
            + arc(x1 - r, y1 - r, r, 0, 90) + arc(x0 + r, y1 - r, r, 90, 180))


def inset_page(x0, y0, x1, y1, fold, r, b):
    # Moving the diagonal cut inwards by b shortens the fold by b * (2 - sqrt 2).
    return page(x0 + b, y0 + b, x1 - b, y1 - b, fold - b * (2 - math.sqrt(2)), max(r - b, 0.001))


def shrink_triangle(tri, b):
    """Moves every side of a triangle inwards by b, about its incentre."""
    (ax, ay), (bx, by), (cx, cy) = tri
    la, lb, lc = math.dist(tri[1], tri[2]), math.dist(tri[0], tri[2]), math.dist(tri[0], tri[1])
    per = la + lb + lc
    ix, iy = (la * ax + lb * bx + lc * cx) / per, (la * ay + lb * by + lc * cy) / per
    s = per / 2
    inradius = math.sqrt((s - la) * (s - lb) * (s - lc) / s)
    k = max(inradius - b, 0.0) / inradius
    return [(ix + (x - ix) * k, iy + (y - iy) * k) for x, y in tri]


def dilate(polys, r, steps=16):
    """A rough outward offset: the shapes copied around a small circle."""
    out = []
    for i in range(steps):
        dx, dy = r * math.cos(2 * math.pi * i / steps), r * math.sin(2 * math.pi * i / steps)
        out += [[(x + dx, y + dy) for x, y in p] for p in polys]
    return out


# ---------------------------------------------------------------- file formats


def _png_chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))


def png_bytes(width, height, rows):
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + _png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + _png_chunk(b"IDAT", zlib.compress(raw, 9))
            + _png_chunk(b"IEND", b""))


def dib_bytes(width, height, rows):
    """32-bit BGRA bitmap plus AND mask, the classic icon/cursor image layout."""
    mask_stride = ((width + 31) // 32) * 4
    colour, mask = bytearray(), bytearray()
    for row in reversed(rows):  # bottom-up
        bits = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def icon_file(images, hotspot=None):
    """images: (size, rows) pairs. With a hotspot the file is a cursor (.cur)."""
    kind = 1 if hotspot is None else 2
    blobs = [dib_bytes(size, size, rows) for size, rows in images]
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for (size, _), blob in zip(images, blobs):
        plane_or_x, bits_or_y = (1, 32) if hotspot is None else hotspot
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, plane_or_x, bits_or_y,
                           len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def write(relative, data):
    path = OUT / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data.encode("utf-8") if isinstance(data, str) else data)
    print("wrote", path.relative_to(OUT.parent))


# ---------------------------------------------------------------- application icon

TEAL, BLUE, NAVY = "#169c98", "#1f63b8", "#174a8a"


def diagonal(c0, c1, box=(0.0, 0.0, 1.0, 1.0)):
    """Paint running from c0 at the box's top left to c1 at its bottom right."""
    x0, y0, x1, y1 = box

    def paint(x, y, a=rgb(c0), b=rgb(c1)):
        t = min(max(((x - x0) / (x1 - x0) + (y - y0) / (y1 - y0)) / 2, 0.0), 1.0)
        return tuple(p + (q - p) * t for p, q in zip(a, b))
    return paint


def draw_sheet(canvas, box, fold, edge, face, flap, border):
    x0, y0, x1, y1 = box
    radius = 0.035
    canvas.fill([page(x0, y0, x1, y1, fold, radius)], rgb(edge))
    canvas.fill([inset_page(x0, y0, x1, y1, fold, radius, border)], face)
    tri = [(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]
    canvas.fill([tri], rgb(edge))
    canvas.fill([shrink_triangle(tri, border)], rgb(flap))


def text_lines(canvas, x0, lines, thickness, colour):
    for y, x1 in lines:
        canvas.fill([rounded_rect(x0, y - thickness / 2, x1, y + thickness / 2, thickness / 2)], colour)


def draw_app_icon(size):
    c = Canvas(size, size, scale=size, ss=4 if size > 64 else 8)
    crisp = size <= 48  # small icons blur unless edges sit on whole pixels

    def whole(v):
        return round(v * size) / size if crisp else v

    def thick(v):
        return max(round(v * size), 1) / size if crisp else v

    def centre(v, t):  # a line of thickness t centred near v, on the pixel grid
        return (round(v * size - t * size / 2) + t * size / 2) / size if crisp else v

    border, bar, shadow = thick(0.022), thick(0.034), max(whole(0.015), 1 / size)
    back = tuple(map(whole, (0.10, 0.04, 0.60, 0.70)))
    front = tuple(map(whole, (0.36, 0.23, 0.90, 0.95)))
    # The source document, behind.
    draw_sheet(c, back, whole(0.15), TEAL, rgb("#e3f4f3"), "#bfe6e3", border)
    lines = [(centre(y, bar), whole(x)) for y, x in ((0.17, 0.38), (0.26, 0.31), (0.35, 0.31))]
    text_lines(c, whole(0.18), lines, bar, rgb(TEAL, 0.6))
    # The converted document, in front, with a soft shadow.
    x0, y0, x1, y1 = front
    drop = (x0 + shadow, y0 + shadow * 1.5, x1 + shadow, y1 + shadow * 1.5)
    c.fill([page(*drop, whole(0.16), 0.035)], (0.0, 0.1, 0.25, 0.16))
    draw_sheet(c, front, whole(0.16), BLUE, rgb("#ffffff"), "#d3e3f7", border)
    title = thick(0.055)
    text_lines(c, whole(0.46), [(centre(0.43, title), whole(0.72))], title, rgb(BLUE))
    ends = ((0.55, 0.82), (0.64, 0.80), (0.73, 0.82), (0.82, 0.70))
    lines = [(centre(y, bar), whole(x)) for y, x in ends]
    text_lines(c, whole(0.46), lines, bar, rgb("#8fa9cc"))
    # The turning arrow, on a round badge.
    shaft = thick(0.055)
    cx, cy, r = 0.29, centre(0.745, shaft), 0.205
    c.fill([circle(cx, cy, r + max(1.2 / size, 0.028))], rgb("#ffffff"))
    c.fill([circle(cx, cy, r)], diagonal(TEAL, NAVY, (cx - r, cy - r, cx + r, cy + r)))
    c.fill([rect(whole(cx - 0.115), cy - shaft / 2, cx + 0.02, cy + shaft / 2),
            [(cx, cy - 0.095), (cx + 0.125, cy), (cx, cy + 0.095)]], rgb("#ffffff"))
    return c


def make_app_icons():
    images = []
    for size in ICON_SIZES:
        rows = draw_app_icon(size).rgba_rows()
        write(f"icons/larkspan-{size}.png", png_bytes(size, size, rows))
        images.append((size, rows))
    write("icons/larkspan.ico", icon_file(images))


# ---------------------------------------------------------------- pointers


def hand_shapes():
    """A white pointing hand, index finger up; pixel units on a 32x32 grid."""
    return [
        capsule(11, 3, 11, 17, 2),        # index finger, tip at the hotspot
        capsule(16, 11, 16, 18, 2),       # middle
        capsule(21, 12, 21, 19, 2),       # ring
        capsule(25.8, 13.8, 25.8, 20, 1.8),  # little finger
        rounded_rect(9, 16, 27.6, 28, 4),  # palm
        capsule(4.6, 15.2, 9.5, 21, 2.1),  # thumb
    ]


def make_hand_cursor():
    c = Canvas(32, 32, ss=8)
    shapes = hand_shapes()
    c.fill(dilate(shapes, 1.0), rgb("#000000"))  # the outline, and the gaps between fingers
    c.fill(shapes, rgb("#ffffff"))
    for x in (13, 18, 23):  # knuckle creases carry on into the palm a little
        c.fill([rect(x, 16, x + 1, 18)], rgb("#000000", 0.7))
    write("HAND-M.CUR", icon_file([(32, c.rgba_rows())], hotspot=HAND_HOTSPOT))


def drag_shapes():
    """Vertical double-headed arrow with grip lines: 'move this row'."""
    return [
        [(16, 2), (24, 10), (8, 10)],
        [(16, 30), (8, 22), (24, 22)],
        rect(15, 9, 17, 23),
        rect(10, 13, 22, 15),
        rect(10, 17, 22, 19),
    ]


def make_drag_icon():
    c = Canvas(32, 32, ss=8)
    shapes = drag_shapes()
    c.fill(dilate(shapes, 1.2), rgb("#ffffff"))
    c.fill(shapes, rgb("#000000"))
    write("drag.ico", icon_file([(32, c.rgba_rows())]))


# ---------------------------------------------------------------- sample documents

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
    "dc": "http://purl.org/dc/elements/1.1/",
    "meta": "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
}
XMLNS = " ".join(f'xmlns:{k}="{v}"' for k, v in NS.items())
HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'

STYLES = """\
<office:font-face-decls>
 <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'" style:font-family-generic="roman"/>
 <style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'" style:font-family-generic="swiss"/>
</office:font-face-decls>
<office:styles>
 <style:default-style style:family="paragraph">
  <style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0cm"/>
  <style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt" fo:language="en" fo:country="GB"/>
 </style:default-style>
 <style:style style:name="Standard" style:family="paragraph" style:class="text"/>
 <style:style style:name="Text_20_body" style:display-name="Text Body" style:family="paragraph" style:parent-style-name="Standard" style:class="text">
  <style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0.25cm" fo:line-height="115%"/>
 </style:style>
 <style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard" style:next-style-name="Text_20_body" style:class="text">
  <style:paragraph-properties fo:margin-top="0.42cm" fo:margin-bottom="0.21cm" fo:keep-with-next="always"/>
  <style:text-properties style:font-name="Liberation Sans" fo:color="#174a8a" fo:font-weight="bold"/>
 </style:style>
 <style:style style:name="Title" style:family="paragraph" style:parent-style-name="Heading" style:class="chapter">
  <style:paragraph-properties fo:text-align="center"/>
  <style:text-properties fo:font-size="24pt"/>
 </style:style>
 <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="1" style:class="text">
  <style:text-properties fo:font-size="18pt"/>
 </style:style>
 <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="2" style:class="text">
  <style:text-properties fo:font-size="14pt" fo:color="#169c98"/>
 </style:style>
 <style:style style:name="List_20_Bullet" style:display-name="List Bullet" style:family="paragraph" style:parent-style-name="Text_20_body" style:class="list">
  <style:paragraph-properties fo:margin-bottom="0.1cm"/>
 </style:style>
 <style:style style:name="Table_20_Contents" style:display-name="Table Contents" style:family="paragraph" style:parent-style-name="Standard" style:class="extra"/>
 <style:style style:name="Table_20_Heading" style:display-name="Table Heading" style:family="paragraph" style:parent-style-name="Table_20_Contents" style:class="extra">
  <style:text-properties fo:font-weight="bold"/>
 </style:style>
 <style:style style:name="Caption" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
  <style:paragraph-properties fo:margin-top="0.1cm" fo:margin-bottom="0.3cm" fo:text-align="center"/>
  <style:text-properties fo:font-size="10pt" fo:font-style="italic"/>
 </style:style>
 <style:style style:name="Footnote" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
  <style:paragraph-properties fo:margin-left="0.5cm" fo:text-indent="-0.5cm"/>
  <style:text-properties fo:font-size="10pt"/>
 </style:style>
 <style:style style:name="Header" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
  <style:paragraph-properties fo:text-align="end" fo:border-bottom="0.5pt solid #169c98" fo:padding-bottom="0.1cm"/>
  <style:text-properties style:font-name="Liberation Sans" fo:font-size="9pt" fo:color="#174a8a"/>
 </style:style>
 <style:style style:name="Footer" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
  <style:paragraph-properties fo:text-align="center"/>
  <style:text-properties style:font-name="Liberation Sans" fo:font-size="9pt" fo:color="#555555"/>
 </style:style>
 <style:style style:name="Strong_20_Emphasis" style:display-name="Strong Emphasis" style:family="text">
  <style:text-properties fo:font-weight="bold"/>
 </style:style>
 <style:style style:name="Emphasis" style:family="text">
  <style:text-properties fo:font-style="italic"/>
 </style:style>
 <text:notes-configuration text:note-class="footnote" style:num-format="1" text:start-value="0" text:footnotes-position="page" text:start-numbering-at="document"/>
</office:styles>
<office:automatic-styles>
 <style:page-layout style:name="pm1">
  <style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" style:print-orientation="portrait" fo:margin-top="1.5cm" fo:margin-bottom="1.5cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
  <style:header-style><style:header-footer-properties fo:min-height="0cm" fo:margin-bottom="0.5cm"/></style:header-style>
  <style:footer-style><style:header-footer-properties fo:min-height="0cm" fo:margin-top="0.5cm"/></style:footer-style>
 </style:page-layout>
</office:automatic-styles>
"""


def styles_xml(header=None, footer=None):
    parts = []
    if header:
        parts.append(f'<style:header><text:p text:style-name="Header">{header}</text:p></style:header>')
    if footer:
        parts.append(f'<style:footer><text:p text:style-name="Footer">{footer}</text:p></style:footer>')
    master = ('<office:master-styles><style:master-page style:name="Standard" '
              f'style:page-layout-name="pm1">{"".join(parts)}</style:master-page></office:master-styles>')
    return (f'{HEAD}<office:document-styles {XMLNS} office:version="1.2">\n'
            f'{STYLES}{master}\n</office:document-styles>\n')


def content_xml(auto_styles, body):
    return (f'{HEAD}<office:document-content {XMLNS} office:version="1.2">\n'
            f'<office:automatic-styles>{auto_styles}</office:automatic-styles>\n'
            f'<office:body><office:text>\n{body}\n</office:text></office:body>\n'
            '</office:document-content>\n')


def meta_xml(title, subject):
    return (f'{HEAD}<office:document-meta {XMLNS} office:version="1.2"><office:meta>'
            '<meta:generator>Larkspan make_resources.py</meta:generator>'
            f'<dc:title>{title}</dc:title><dc:subject>{subject}</dc:subject>'
            '<meta:initial-creator>Larkspan</meta:initial-creator>'
            '<meta:creation-date>2024-01-01T00:00:00</meta:creation-date>'
            '<dc:date>2024-01-01T00:00:00</dc:date><dc:language>en-GB</dc:language>'
            '</office:meta></office:document-meta>\n')


def manifest_xml(mimetype, pictures):
    def entry(path, media, extra=""):
        return f' <manifest:file-entry manifest:full-path="{path}"{extra} manifest:media-type="{media}"/>'

    entries = [entry("/", mimetype, ' manifest:version="1.2"')]
    entries += [entry(name, "text/xml") for name in ("content.xml", "styles.xml", "meta.xml")]
    entries += [entry(f"Pictures/{name}", "image/png") for name in pictures]
    return (f'{HEAD}<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
            f'manifest:version="1.2">\n' + "\n".join(entries) + '\n</manifest:manifest>\n')


def odf_package(mimetype, content, styles, meta, pictures=None):
    """An ODF zip: 'mimetype' first and stored, everything else deflated."""
    pictures = pictures or {}
    xml = [("META-INF/manifest.xml", manifest_xml(mimetype, pictures)),
           ("content.xml", content), ("styles.xml", styles), ("meta.xml", meta)]
    members = [("mimetype", mimetype.encode("ascii"), zipfile.ZIP_STORED)]
    members += [(name, text.encode("utf-8"), zipfile.ZIP_DEFLATED) for name, text in xml]
    members += [(f"Pictures/{name}", data, zipfile.ZIP_STORED) for name, data in pictures.items()]
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data, method in members:
            info = zipfile.ZipInfo(name, date_time=ZIP_TIME)
            info.compress_type = method
            info.create_system = 3
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)
    return buffer.getvalue()


ODT = "application/vnd.oasis.opendocument.text"
OTT = "application/vnd.oasis.opendocument.text-template"

BULLETS = """\
<text:list-style style:name="L1">
 <text:list-level-style-bullet text:level="1" text:bullet-char="•">
  <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
   <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/>
  </style:list-level-properties>
 </text:list-level-style-bullet>
 <text:list-level-style-bullet text:level="2" text:bullet-char="◦">
  <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
   <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.905cm" fo:text-indent="-0.635cm" fo:margin-left="1.905cm"/>
  </style:list-level-properties>
 </text:list-level-style-bullet>
</text:list-style>
<text:list-style style:name="L2">
 <text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="1">
  <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
   <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/>
  </style:list-level-properties>
 </text:list-level-style-number>
</text:list-style>
"""


def para(text, style="Text_20_body"):
    return f'<text:p text:style-name="{style}">{text}</text:p>'


def heading(text, level):
    return f'<text:h text:style-name="Heading_20_{level}" text:outline-level="{level}">{text}</text:h>'


def bold(text):
    return f'<text:span text:style-name="Strong_20_Emphasis">{text}</text:span>'


def italic(text):
    return f'<text:span text:style-name="Emphasis">{text}</text:span>'


def bullet_list(items, style="L1"):
    rows = "".join(f'<text:list-item>{para(item, "List_20_Bullet")}</text:list-item>' for item in items)
    return f'<text:list text:style-name="{style}">{rows}</text:list>'


def sample_headings():
    body = "\n".join([
        para("Larkspan sample: headings and lists", "Title"),
        heading("Why headings matter", 1),
        para(f"Word keeps {bold('Heading 1')} and {bold('Heading 2')} as real outline levels, "
             f"so the navigation pane still works after the conversion. Character formatting such as "
             f"{bold('bold')}, {italic('italic')} and {bold(italic('both at once'))} travels too."),
        heading("A bulleted list", 2),
        bullet_list(["Writer documents (.odt) and templates (.ott)",
                     "Old StarOffice files (.sxw and .stw)",
                     f"Every file lands beside the original with a {bold('.doc')} extension"]),
        heading("A numbered list", 2),
        bullet_list(["Add the files or drag a folder onto the list.",
                     "Choose where the Word files are saved.",
                     "Press Convert and watch the progress bar."], "L2"),
        heading("Closing words", 1),
        para("When the Word file opens, the headings, lists and emphasis above should look the same."),
    ])
    content = content_xml(BULLETS, body)
    return odf_package(ODT, content, styles_xml(), meta_xml("Headings and lists", "Larkspan sample"))


TABLE_STYLES = """\
<style:style style:name="Table1" style:family="table">
 <style:table-properties style:width="17cm" table:align="margins" fo:margin-top="0.2cm" fo:margin-bottom="0.3cm"/>
</style:style>
<style:style style:name="Table1.A" style:family="table-column"><style:table-column-properties style:column-width="5.67cm"/></style:style>
<style:style style:name="Table1.H" style:family="table-cell">
 <style:table-cell-properties fo:background-color="#dbe8f6" fo:padding="0.1cm" fo:border="0.5pt solid #1f63b8"/>
</style:style>
<style:style style:name="Table1.C" style:family="table-cell">
 <style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #1f63b8"/>
</style:style>
<style:style style:name="P1" style:family="paragraph" style:parent-style-name="Table_20_Contents">
 <style:paragraph-properties fo:text-align="end"/>
</style:style>
<style:style style:name="P2" style:family="paragraph" style:parent-style-name="Standard">
 <style:paragraph-properties fo:text-align="center" fo:margin-top="0.3cm"/>
</style:style>
<style:style style:name="fr1" style:family="graphic">
 <style:graphic-properties style:vertical-pos="top" style:vertical-rel="baseline" fo:border="none"/>
</style:style>
"""

TABLE_ROWS = [("Format", "Files", "Pages"),
              ("Writer document (.odt)", "42", "318"),
              ("Writer template (.ott)", "7", "12"),
              ("StarOffice Writer (.sxw)", "15", "96"),
              ("StarOffice template (.stw)", "3", "5")]
CHART_VALUES = [42, 7, 15, 3]


def table_xml(rows):
    def cell(text, head, numeric):
        style, para_style = ("Table1.H", "Table_20_Heading") if head else ("Table1.C", "Table_20_Contents")
        if numeric and not head:
            para_style = "P1"
        return (f'<table:table-cell table:style-name="{style}" office:value-type="string">'
                f'{para(text, para_style)}</table:table-cell>')

    def row(values, head=False):
        cells = "".join(cell(v, head, i > 0) for i, v in enumerate(values))
        return f"<table:table-row>{cells}</table:table-row>"

    return ('<table:table table:name="Table1" table:style-name="Table1">'
            '<table:table-column table:style-name="Table1.A" table:number-columns-repeated="3"/>'
            f'<table:table-header-rows>{row(rows[0], True)}</table:table-header-rows>'
            + "".join(row(r) for r in rows[1:]) + "</table:table>")


def chart_png(values, width=480, height=240):
    """A little bar chart to embed as a picture."""
    c = Canvas(width, height, ss=2)
    c.fill([rect(0, 0, width, height)], rgb("#ffffff"))
    left, base, top = 40, height - 30, 20
    for i in range(5):
        y = base - (base - top) * i / 4
        c.fill([rect(left, y - 0.5, width - 20, y + 0.5)], rgb("#d5dde7"))
    slot = (width - 20 - left) / len(values)
    peak = max(values)
    for i, v in enumerate(values):
        x0 = left + slot * i + slot * 0.2
        y0 = base - (base - top) * v / peak
        box = (x0, y0, x0 + slot * 0.6, base)
        colours = (TEAL, BLUE) if i % 2 == 0 else (BLUE, NAVY)
        c.fill([rounded_rect(*box, 4)], diagonal(*colours, box))
    c.fill([rect(left, base, width - 20, base + 1.5)], rgb("#5b6b7d"))
    return png_bytes(width, height, c.rgba_rows())


def sample_table():
    image = ('<draw:frame draw:style-name="fr1" draw:name="Chart1" text:anchor-type="as-char" '
             'svg:width="12cm" svg:height="6cm" draw:z-index="0">'
             '<draw:image xlink:href="Pictures/chart.png" xlink:type="simple" xlink:show="embed" '
             'xlink:actuate="onLoad"/></draw:frame>')
    body = "\n".join([
        para("Larkspan sample: table and image", "Title"),
        heading("Files converted last month", 1),
        para("The table below has a repeated heading row, cell borders, shading and right-aligned numbers."),
        table_xml(TABLE_ROWS),
        heading("The same numbers as a picture", 2),
        para("The chart is a PNG picture stored inside the document package."),
        para(image, "P2"),
        para("Figure 1: files per format (.odt, .ott, .sxw, .stw)", "Caption"),
    ])
    content = content_xml(TABLE_STYLES, body)
    return odf_package(ODT, content, styles_xml(), meta_xml("Table and image", "Larkspan sample"),
                       {"chart.png": chart_png(CHART_VALUES)})


def footnote(number, text):
    return (f'<text:note text:id="ftn{number}" text:note-class="footnote">'
            f'<text:note-citation>{number}</text:note-citation>'
            f'<text:note-body>{para(text, "Footnote")}</text:note-body></text:note>')


def sample_footnotes():
    body = "\n".join([
        para("Larkspan sample: footnotes and header", "Title"),
        heading("Notes at the foot of the page", 1),
        para("Word 97 files keep footnotes as real notes" + footnote(1, "This is the first footnote.")
             + ", numbered automatically, with their text at the bottom of the page."
             + footnote(2, f"A second footnote, with {italic('italic')} text inside it.")),
        heading("Header and footer", 1),
        para("Every page of this document has a header with the document name on the right "
             "and a footer with the page number in the middle."),
        para("The conversion keeps both, so the page layout looks the same in Word."),
    ])
    styles = styles_xml(header="Larkspan sample document — header",
                        footer='Page <text:page-number text:select-page="current">1</text:page-number>')
    meta = meta_xml("Footnotes and header", "Larkspan sample")
    return odf_package(ODT, content_xml("", body), styles, meta)


LANGUAGE_STYLES = """\
<style:style style:name="Greek" style:family="paragraph" style:parent-style-name="Text_20_body">
 <style:text-properties fo:language="el" fo:country="GR"/>
</style:style>
<style:style style:name="Russian" style:family="paragraph" style:parent-style-name="Text_20_body">
 <style:text-properties fo:language="ru" fo:country="RU"/>
</style:style>
<style:style style:name="Japanese" style:family="paragraph" style:parent-style-name="Text_20_body">
 <style:text-properties style:language-asian="ja" style:country-asian="JP"/>
</style:style>
<style:style style:name="German" style:family="paragraph" style:parent-style-name="Text_20_body">
 <style:text-properties fo:language="de" fo:country="DE"/>
</style:style>
<style:style style:name="Polish" style:family="paragraph" style:parent-style-name="Text_20_body">
 <style:text-properties fo:language="pl" fo:country="PL"/>
</style:style>
"""

LANGUAGES = [
    ("Greek", "Ελληνικά", "Καλημέρα κόσμε! Αυτό είναι ένα σύντομο δείγμα ελληνικού κειμένου."),
    ("Russian", "Русский", "Привет, мир! Это короткий пример текста на русском языке."),
    ("Japanese", "日本語", "こんにちは、世界。これは日本語の短いサンプルです。"),
    ("German", "Deutsch", "Grüße aus Köln: Äpfel, Öl und Übermut für alle."),
    ("Polish", "Polski", "Zażółć gęślą jaźń — pchnąć w tę łódź jeża."),
]


def sample_languages():
    parts = [para("Larkspan sample: languages", "Title"),
             para("Word 97 files store text as Unicode, so every script below should survive the conversion. "
                  "Only the fonts decide how the letters look: the Japanese line needs a CJK font "
                  "such as Noto Sans CJK to show.")]
    for style, name, text in LANGUAGES:
        parts += [heading(name, 2), para(text, style)]
    content = content_xml(LANGUAGE_STYLES, "\n".join(parts))
    return odf_package(ODT, content, styles_xml(), meta_xml("Languages", "Larkspan sample"))


def placeholder(text):
    return f'<text:placeholder text:placeholder-type="text">&lt;{text}&gt;</text:placeholder>'


def sample_template():
    body = "\n".join([
        para("Larkspan sample: letter template", "Title"),
        para(f"{placeholder('Your name')}<text:line-break/>{placeholder('Street and number')}"
             f"<text:line-break/>{placeholder('Town and postcode')}"),
        para(f"{bold('Subject:')} {placeholder('What this letter is about')}"),
        para(f"Dear {placeholder('Recipient')},"),
        para("This is a Writer template. Converting it gives an ordinary Word document that "
             "still holds the grey placeholders, ready to be filled in."),
        para(f"Yours sincerely,<text:line-break/>{italic(placeholder('Signature'))}"),
    ])
    styles = styles_xml(footer="Made from a Larkspan letter template")
    return odf_package(OTT, content_xml("", body), styles, meta_xml("Letter template", "Larkspan sample"))


SAMPLES = {
    "Sample 1 - Headings and lists.odt": sample_headings,
    "Sample 2 - Table and image.odt": sample_table,
    "Sample 3 - Footnotes and header.odt": sample_footnotes,
    "Sample 4 - Languages.odt": sample_languages,
    "Sample 5 - Letter template.ott": sample_template,
}

# ---------------------------------------------------------------- readme

README = f"""\
# Resources

Files that ship beside the Larkspan program. All of them but the skin are
written by `make_resources.py` (Python 3, standard library only); edit the
script and run `python3 resources/make_resources.py` rather than changing them
by hand. The output is the same byte for byte on every run. The skin,
`x/o.cjs`, is a style sheet written by hand: edit that file itself.

| File | What it is |
| --- | --- |
| `HAND-M.CUR` | Pointing-hand pointer, 32x32, 32-bit; hotspot at the fingertip, x={HAND_HOTSPOT[0]} y={HAND_HOTSPOT[1]} |
| `drag.ico` | Drag pointer picture, 32x32: vertical double arrow with grip lines ("move this row") |
| `icons/larkspan-<size>.png` | Application icon, RGBA, sizes {", ".join(map(str, ICON_SIZES))} |
| `icons/larkspan.ico` | The same icon, all four sizes in one file |
| `x/o.cjs` | Qt style sheet for the main window (`#Form1`) |
| `Samples/` | Writer documents showing what a conversion keeps: headings, lists, emphasis, a table, a picture, footnotes, header and footer, several scripts, and a template |

Qt reads `.cur` files through its built-in ico plugin but does not report the
hotspot, so the program must pass it itself: `QCursor(QPixmap(path), {HAND_HOTSPOT[0]}, {HAND_HOTSPOT[1]})`.
"""


def main():
    make_app_icons()
    make_hand_cursor()
    make_drag_icon()
    for name, build in SAMPLES.items():
        write(f"Samples/{name}", build())
    write("README.md", README)


if __name__ == "__main__":
    main()
