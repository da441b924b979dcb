"""SVG building, rendering through rsvg-convert, and a small PNG reader/writer.

Two kinds of documents are used:
  * world documents: content is written in a y-up coordinate system whose origin is the
    sprite's pivot (the content sits in a <g transform="scale(1,-1)">); the picture's crop box
    is given in the same y-up units (1 unit of the drawing = 1 pixel of the sprite);
  * flat documents: ordinary y-down SVG (used for the UI).
"""

import os
import struct
import subprocess
import tempfile
import zlib

OUTLINE = "#3b2616"  # the one outline colour of every world picture


class Defs:
    """Collects <defs> entries with document-unique ids."""

    def __init__(self, prefix="d"):
        self.items = []
        self.count = 0
        self.prefix = prefix

    def uid(self, kind):
        self.count += 1
        return "%s%s%d" % (self.prefix, kind, self.count)

    def add(self, text):
        self.items.append(text)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, user=False, extra=""):
        """Linear gradient; stops: [(offset, colour[, opacity])]. Returns url(#id)."""
        gid = self.uid("g")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        self.add('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s%s>%s</linearGradient>'
                 % (gid, x1, y1, x2, y2, units, extra, _stops(stops)))
        return "url(#%s)" % gid

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False, extra=""):
        gid = self.uid("r")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        f = ""
        if fx is not None:
            f = ' fx="%s" fy="%s"' % (fx, fy)
        self.add('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s%s%s>%s</radialGradient>'
                 % (gid, cx, cy, r, f, units, extra, _stops(stops)))
        return "url(#%s)" % gid

    def clip(self, inner):
        cid = self.uid("c")
        self.add('<clipPath id="%s">%s</clipPath>' % (cid, inner))
        return "url(#%s)" % cid

    def blur(self, std, opacity=None):
        fid = self.uid("f")
        self.add('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                 '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, std))
        return "url(#%s)" % fid

    def text(self):
        return "<defs>%s</defs>" % "".join(self.items)


def _stops(stops):
    out = []
    for s in stops:
        off, col = s[0], s[1]
        op = s[2] if len(s) > 2 else 1
        o = ' stop-opacity="%s"' % op if op != 1 else ""
        out.append('<stop offset="%s" stop-color="%s"%s/>' % (off, col, o))
    return "".join(out)


def vgrad(defs, top, bottom, mid=None, flipped=True):
    """Vertical gradient from `top` to `bottom` over the shape's box.

    In a y-up (flipped) group the box's y=0 is the bottom, hence the default."""
    stops = [(0, top)] + ([(0.5, mid)] if mid else []) + [(1, bottom)]
    if flipped:
        return defs.lin(stops, 0, 1, 0, 0)
    return defs.lin(stops, 0, 0, 0, 1)


def dgrad(defs, light, dark, flipped=True):
    """Diagonal gradient: light at the upper left, dark at the lower right."""
    if flipped:
        return defs.lin([(0, light), (1, dark)], 0.15, 0.95, 0.85, 0.05)
    return defs.lin([(0, light), (1, dark)], 0.15, 0.05, 0.85, 0.95)


def shape(d, fill, stroke=OUTLINE, width=3, extra=""):
    s = 'stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (
        stroke, width) if stroke else 'stroke="none"'
    return '<path d="%s" fill="%s" %s %s/>' % (d, fill, s, extra)


def shaded(defs, d, fill, shade=None, light=None, width=3, shade_d=None, light_d=None,
           stroke=OUTLINE):
    """A filled outlined shape with a clipped shade area and a clipped light area."""
    parts = ['<path d="%s" fill="%s"/>' % (d, fill)]
    if shade or light:
        c = defs.clip('<path d="%s"/>' % d)
        inner = []
        if shade and shade_d:
            inner.append('<path d="%s" fill="%s"/>' % (shade_d, shade))
        if light and light_d:
            inner.append('<path d="%s" fill="%s"/>' % (light_d, light))
        parts.append('<g clip-path="%s">%s</g>' % (c, "".join(inner)))
    if stroke:
        parts.append('<path d="%s" fill="none" stroke="%s" stroke-width="%s" '
                     'stroke-linejoin="round" stroke-linecap="round"/>' % (d, stroke, width))
    return "".join(parts)


def ellipse_d(cx, cy, rx, ry):
    """Ellipse as a path (four arcs)."""
    return ("M%g,%g A%g,%g 0 0 0 %g,%g A%g,%g 0 0 0 %g,%g A%g,%g 0 0 0 %g,%g "
            "A%g,%g 0 0 0 %g,%g Z" % (cx - rx, cy, rx, ry, cx, cy + ry, rx, ry, cx + rx, cy,
                                      rx, ry, cx, cy - ry, rx, ry, cx - rx, cy))


def rrect_d(x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    return ("M%g,%g H%g A%g,%g 0 0 1 %g,%g V%g A%g,%g 0 0 1 %g,%g H%g A%g,%g 0 0 1 %g,%g "
            "V%g A%g,%g 0 0 1 %g,%g Z" % (x + r, y, x + w - r, r, r, x + w, y + r, y + h - r,
                                          r, r, x + w - r, y + h, x + r, r, r, x, y + h - r,
                                          y + r, r, r, x + r, y))


def world_svg(defs, body, box, scale=1.0):
    """A y-up document; box = (xmin, ymin, xmax, ymax) in drawing units."""
    xmin, ymin, xmax, ymax = box
    w, h = xmax - xmin, ymax - ymin
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="%g %g %g %g">%s<g transform="scale(1,-1)">%s</g></svg>'
            % (round(w * scale), round(h * scale), xmin, -ymax, w, h, defs.text(), body))


def flat_svg(defs, body, w, h, vw=None, vh=None):
    vw = w if vw is None else vw
    vh = h if vh is None else vh
    return ('<svg xmlns="http://www.w3.org/2000/svg" '
            'xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" height="%d" '
            'viewBox="0 0 %g %g">%s%s</svg>' % (w, h, vw, vh, defs.text(), body))


def render(svg_text, out_path):
    """Render SVG text to a PNG file with rsvg-convert."""
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    fd, tmp = tempfile.mkstemp(suffix=".svg")
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(svg_text)
        subprocess.run(["rsvg-convert", "-o", out_path, tmp], check=True,
                       cwd=os.path.dirname(os.path.abspath(out_path)))
    finally:
        os.unlink(tmp)


# ---------------------------------------------------------------------------------------
# PNG reading (8-bit RGB/RGBA, non-interlaced, as cairo writes) and writing.

def read_png(path):
    """Returns (width, height, rows) with rows a list of bytearrays of RGBA pixels."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, w = 8, [], None
    while pos < len(data):
        ln, = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + ln]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype in (2, 6) and interlace == 0, (path, depth, ctype)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + ln
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if ft == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif ft == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif ft == 3:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((a + prev[i]) >> 1)) & 255
        elif ft == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if (pa <= pb and pa <= pc) else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append(line)
        prev = line
    if bpp == 3:
        rows = [bytearray(b"".join(bytes(r[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
                for r in rows]
    return w, h, rows


def alpha_bbox(path):
    """Bounding box (x0, y0, x1, y1) of non-transparent pixels, y down, exclusive ends."""
    w, h, rows = read_png(path)
    x0, y0, x1, y1 = w, h, -1, -1
    for y, r in enumerate(rows):
        alphas = r[3::4]
        if any(alphas):
            y0 = min(y0, y)
            y1 = max(y1, y)
            first = next(i for i, a in enumerate(alphas) if a)
            last = w - 1 - next(i for i, a in enumerate(reversed(alphas)) if a)
            x0 = min(x0, first)
            x1 = max(x1, last)
    return x0, y0, x1 + 1, y1 + 1


def write_png(path, w, h, rgba_rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rgba_rows)
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------------------------------
# Curves.

def _f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def pt(p):
    return "%s,%s" % (_f(p[0]), _f(p[1]))


def smooth_closed(points, k=1.0):
    """Closed Catmull-Rom curve through the points, as a path."""
    n = len(points)
    d = ["M" + pt(points[0])]
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * k / 6.0, p1[1] + (p2[1] - p0[1]) * k / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) * k / 6.0, p2[1] - (p3[1] - p1[1]) * k / 6.0)
        d.append("C%s %s %s" % (pt(c1), pt(c2), pt(p2)))
    return " ".join(d) + " Z"


def smooth_open(points, k=1.0):
    n = len(points)
    d = ["M" + pt(points[0])]
    for i in range(n - 1):
        p0 = points[i - 1] if i > 0 else points[i]
        p1, p2 = points[i], points[i + 1]
        p3 = points[i + 2] if i + 2 < n else points[i + 1]
        c1 = (p1[0] + (p2[0] - p0[0]) * k / 6.0, p1[1] + (p2[1] - p0[1]) * k / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) * k / 6.0, p2[1] - (p3[1] - p1[1]) * k / 6.0)
        d.append("C%s %s %s" % (pt(c1), pt(c2), pt(p2)))
    return " ".join(d)


def bezier(p0, p1, p2, p3, t):
    u = 1 - t
    return (u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
            u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1])


def polyline_points(segments, steps=24):
    """Sample a chain of cubic segments [(p0, p1, p2, p3), ...]."""
    pts = []
    for si, (p0, p1, p2, p3) in enumerate(segments):
        for i in range(0 if si == 0 else 1, steps + 1):
            pts.append(bezier(p0, p1, p2, p3, i / float(steps)))
    return pts


def tapered(pts, widths):
    """Closed outline of a stroke along `pts` whose width varies; widths(t) for t in 0..1."""
    import math
    n = len(pts)
    left, right = [], []
    for i, p in enumerate(pts):
        a = pts[max(i - 1, 0)]
        b = pts[min(i + 1, n - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / ln, dx / ln
        hw = widths(i / float(n - 1)) / 2.0
        left.append((p[0] + nx * hw, p[1] + ny * hw))
        right.append((p[0] - nx * hw, p[1] - ny * hw))
    ring = left + right[::-1]
    return "M" + " L".join(pt(p) for p in ring) + " Z"
