"""Apple, apple pieces, blood splash, arrow, bow and wall."""

import math
import random

from . import svg
from .svg import OUTLINE, Defs, shape, shaded, smooth_closed, ellipse_d, pt

APPLE_BODY = ("M0,13 C7,21 23,22 25.5,5 C27.5,-10 16,-25.5 6,-25 C3,-24.5 -3,-24.5 -6,-25 "
              "C-16,-25.5 -27.5,-10 -25.5,5 C-23,22 -7,21 0,13 Z")
APPLE_INNER = ("M0,9 C6,15.5 18.5,16 20.5,3.5 C22,-8 13,-20 5,-19.5 C2.5,-19 -2.5,-19 -5,-19.5 "
               "C-13,-20 -22,-8 -20.5,3.5 C-18.5,16 -6,15.5 0,9 Z")
RED_LIGHT, RED, RED_DARK = "#ff7361", "#e8352b", "#a51d1a"
FLESH, FLESH_DARK = "#fff6da", "#f3dca4"
LEAF, LEAF_DARK = "#7ccf4a", "#3f8f2a"


def apple_fill(defs):
    return defs.rad([(0, RED_LIGHT), (0.45, RED), (1, RED_DARK)], cx=0.36, cy=0.68, r=0.75,
                    fx=0.3, fy=0.72)


def apple_leaf_stem(defs, w=2.4):
    stem = shape("M0.5,12 C0.5,17 1.5,22 3.5,27", "none", OUTLINE, 4.2) + \
        shape("M0.5,12 C0.5,17 1.5,22 3.5,27", "none", "#8a5a2e", 2.0)
    leaf_d = "M3,20 C6,29 15,30 21,27 C18,20 10,17 3,20 Z"
    leaf = shaded(defs, leaf_d, svg.dgrad(defs, LEAF, LEAF_DARK), width=w)
    vein = shape("M4.5,20.5 C10,22 15,24 19,26.5", "none", "#2f6e1f", 1.1, 'opacity="0.7"')
    return stem + leaf + vein


def draw_apple(defs):
    body = shaded(defs, APPLE_BODY, apple_fill(defs), width=2.6,
                  shade="#7d1010", shade_d="M30,-6 C22,-22 4,-30 -12,-27 C6,-24 20,-16 30,-6 Z")
    dimple = shape("M-4,13.5 C-2,11.5 2,11.5 4,13.5", "none", "#8e1c18", 1.4, 'opacity="0.6"')
    hl = ('<ellipse cx="-12" cy="6" rx="4.6" ry="7" fill="#ffffff" opacity="0.85" '
          'transform="rotate(-35 -12 6)"/>'
          '<circle cx="-15.5" cy="-4" r="1.8" fill="#ffffff" opacity="0.7"/>'
          '<ellipse cx="10" cy="12.5" rx="4" ry="1.8" fill="#ffffff" opacity="0.35"/>')
    return body + dimple + hl + apple_leaf_stem(defs)


# Pieces of the burst apple: regions of the apple (in apple coordinates) cut along jagged lines
# that meet around a small core.
_CORE = [(-4, 5), (5, 4), (9, -3), (5, -10), (-5, -11), (-9, -3)]
_TOP = [(-4, 5), (-1, 10), (-3, 14), (-2, 22), (-3, 34)]
_RIGHT = [(9, -3), (15, 0), (22, -2), (34, -1)]
_BR = [(5, -10), (9, -16), (6, -22), (8, -34)]
_BL = [(-5, -11), (-10, -15), (-8, -22), (-10, -34)]
_LEFT = [(-9, -3), (-15, -6), (-21, -2), (-34, -4)]
PIECES = [
    [(-34, 34)] + _TOP[::-1] + _LEFT + [],                         # upper left
    [(34, 34), (34, -1)] + _RIGHT[::-1] + [(5, 4)] + _TOP,          # upper right, stem and leaf
    _LEFT[::-1] + _BL + [(-34, -34)],                               # lower left
    [(34, -34)] + _BR[::-1] + _RIGHT,                               # lower right
    list(_CORE),                                                    # the core with seeds
    _BL[::-1] + _BR,                                                # a bottom chunk
]
STEM_PIECE = 1
CORE_PIECE = 4


def piece_body(defs, poly, with_seeds=False):
    pd = "M" + " L".join(pt(p) for p in poly) + " Z"
    c = defs.clip('<path d="%s"/>' % pd)
    flesh = defs.rad([(0, "#fffdf2"), (0.7, FLESH), (1, FLESH_DARK)], cx=0.45, cy=0.55, r=0.6)
    inner = ['<path d="%s" fill="%s"/>' % (APPLE_BODY, apple_fill(defs)),
             '<path d="%s" fill="%s"/>' % (APPLE_INNER, flesh),
             '<path d="%s" fill="none" stroke="%s" stroke-width="2.6"/>' % (APPLE_BODY, OUTLINE)]
    if with_seeds:
        for (x, y, a) in [(-2, -1, 20), (3, -4, -25), (-2, -6.5, 35)]:
            inner.append('<ellipse cx="%g" cy="%g" rx="1.6" ry="2.8" fill="#5b3416" '
                         'transform="rotate(%g %g %g)"/>' % (x, y, a, x, y))
    # a juicy highlight along the cut
    ci = defs.clip('<path d="%s"/>' % APPLE_INNER)
    inner.append('<g clip-path="%s"><path d="%s" fill="none" stroke="#ffffff" stroke-width="1.6" '
                 'opacity="0.7" transform="translate(1.3,-1.3)"/></g>' % (ci, pd))
    parts = ['<g clip-path="%s">%s</g>' % (c, "".join(inner))]
    if poly is PIECES[STEM_PIECE]:
        c2 = defs.clip('<path d="%s"/>' % pd)
        parts.append('<g clip-path="%s">%s</g>' % (c2, apple_leaf_stem(defs, 2.2)))
    ca = defs.clip('<path d="%s" transform="scale(1.06)"/>' % APPLE_BODY)
    parts.append('<g clip-path="%s"><path d="%s" fill="none" stroke="%s" stroke-width="2.4" '
                 'stroke-linejoin="round"/></g>' % (ca, pd, OUTLINE))
    return "".join(parts)


APPLE_SCALE = 0.93  # the drawing above, scaled to fit 60x60 with its outline


def apple_assets(reg):
    d = Defs("ap")
    body = '<g transform="scale(%g)">%s</g>' % (APPLE_SCALE, draw_apple(d))
    k = APPLE_SCALE
    reg.world("apple", d, body, (-30, -30, 30, 30),
              points={"centre": (0, 0), "bottom": (0, round(-25 * k, 2)),
                      "stem": (round(3.5 * k, 2), round(27 * k, 2))},
              note="60x60, pivot at the centre; the apple's lowest point is 'bottom'")
    for i, poly in enumerate(PIECES):
        name = "apple_piece_%d" % (i + 1)
        d = Defs("pc%d" % i)
        body = '<g transform="scale(%g)">%s</g>' % (k, piece_body(d, poly, i == CORE_PIECE))
        # find the visible extent in apple coordinates, then centre the sprite on it
        tmp = reg.world(name, d, body, (-34, -34, 34, 34))
        x0, y0, x1, y1 = svg.alpha_bbox(reg.path(tmp["file"]))
        cx = -34 + (x0 + x1) / 2.0
        cy = 34 - (y0 + y1) / 2.0
        cx, cy = round(cx), round(cy)
        hw = int(math.ceil(max(cx - (-34 + x0), (-34 + x1) - cx))) + 2
        hh = int(math.ceil(max(cy - (34 - y1), (34 - y0) - cy))) + 2
        d2 = Defs("pc%d" % i)
        body2 = '<g transform="translate(%g,%g) scale(%g)">%s</g>' % (
            -cx, -cy, k, piece_body(d2, poly, i == CORE_PIECE))
        reg.world(name, d2, body2, (-hw, -hh, hw, hh),
                  note="pivot at the centre; 'rest' is the piece's place in the whole apple",
                  extra={"rest": [cx / 100.0, cy / 100.0]})


def blood_assets(reg):
    rnd = random.Random(7)
    d = Defs("bl")
    shapes = []
    # central blob with a wavy edge
    pts = []
    n = 12
    for i in range(n):
        a = 2 * math.pi * i / n
        r = 18 + (3 if i % 2 else 0) + rnd.uniform(-1.5, 1.5)
        pts.append((r * math.cos(a), r * math.sin(a)))
    shapes.append(smooth_closed(pts))
    # arms: tapered from the blob outward, each ending in a round drop
    for a_deg, ln, rb in [(20, 27, 5.5), (80, 24, 4.8), (140, 28, 6), (200, 25, 5),
                          (255, 27, 5.8), (318, 26, 4.6)]:
        a = math.radians(a_deg + rnd.uniform(-8, 8))
        ca, sa = math.cos(a), math.sin(a)
        line = [(8 * ca, 8 * sa), (ln * ca, ln * sa)]
        shapes.append(svg.tapered(line, lambda t: 13 - 7.5 * t))
        shapes.append(ellipse_d(ln * ca, ln * sa, rb, rb))
    # loose droplets
    for a_deg, r, s in [(50, 34, 3.4), (112, 34, 2.6), (172, 34, 3.4), (232, 35, 2.8),
                        (288, 34, 3.2), (352, 35, 2.6)]:
        a = math.radians(a_deg)
        shapes.append(ellipse_d(r * math.cos(a), r * math.sin(a), s, s))
    fill = d.rad([(0, "#ff625a"), (0.55, "#e0262a"), (1, "#a8121c")], cx=-6, cy=8, r=42,
                 user=True)
    out = ['<g stroke="#6e0d12" stroke-width="5.2" stroke-linejoin="round" fill="#6e0d12">%s</g>'
           % "".join('<path d="%s"/>' % sd for sd in shapes),
           '<g fill="%s">%s</g>' % (fill, "".join('<path d="%s"/>' % sd for sd in shapes)),
           '<ellipse cx="-7" cy="8" rx="6" ry="3.6" fill="#ffffff" opacity="0.55" '
           'transform="rotate(30 -7 8)"/>',
           '<circle cx="3" cy="11" r="2" fill="#ffffff" opacity="0.45"/>',
           '<circle cx="-17" cy="20" r="1.6" fill="#ffffff" opacity="0.5"/>']
    reg.world("blood", d, "".join(out), (-42, -42, 42, 42),
              note="cartoon splat, about 0.8 units, pivot at the centre")


def draw_arrow(defs):
    shaft_fill = defs.lin([(0, "#f2cf93"), (0.5, "#d9a35e"), (1, "#a87238")], 0, 1, 0, 0)
    steel = defs.lin([(0, "#ffffff"), (0.45, "#c9d3de"), (1, "#6d7b8c")], 0, 1, 0, 0)
    feather = defs.lin([(0, "#ff6b5e"), (1, "#c62a22")], 0, 1, 0, 0)
    feather2 = defs.lin([(0, "#ff6b5e"), (1, "#c62a22")], 0, 0, 0, 1)
    out = []
    # fletching (above and below the shaft)
    up = "M9,1.5 L13,6 L38,6 L52,1.5 Z"
    dn = "M9,-1.5 L13,-6 L38,-6 L52,-1.5 Z"
    out.append(shape(up, feather, OUTLINE, 1.3))
    out.append(shape(dn, feather2, OUTLINE, 1.3))
    for x in (20, 28):
        out.append(shape("M%d,1.8 L%d,5.4" % (x, x + 3), "none", "#ffffff", 0.9, 'opacity="0.6"'))
        out.append(shape("M%d,-1.8 L%d,-5.4" % (x, x + 3), "none", "#8e1a14", 0.9, 'opacity="0.6"'))
    # shaft
    out.append(shape("M2,-2 L172,-2 L172,2 L2,2 Z", shaft_fill, OUTLINE, 1.3))
    # nock
    out.append(shape("M0.8,-2.6 L7,-2.6 L7,2.6 L0.8,2.6 Z", "#6b3f1d", OUTLINE, 1.1))
    out.append(shape("M0.8,0 L4,0", "none", "#2a1a0e", 1.2))
    # binding and steel head
    out.append(shape("M167,-2.8 L174,-2.8 L174,2.8 L167,2.8 Z", "#5d6b7a", OUTLINE, 1.1))
    out.append(shape("M173,-5.4 L178,-2.4 L200,0 L178,2.4 L173,5.4 L176,0 Z", steel, OUTLINE, 1.3))
    out.append(shape("M178,0.6 L197,0.2", "none", "#ffffff", 0.9, 'opacity="0.8"'))
    return "".join(out)


def arrow_assets(reg):
    d = Defs("ar")
    reg.world("arrow", d, draw_arrow(d), (-2, -8, 202, 8),
              points={"tail": (0, 0), "tip": (200, 0), "centre": (100, 0), "blood": (180, 0)},
              note="2.0 units long, points along +x; pivot at the tail (nock); "
                   "'blood' is a point near the head for the splash")


BOW_TOP = (-44, 143)
BOW_BOTTOM = (-43, -132)


def draw_bow(defs):
    # limb centre lines (chains of cubic segments), from the grip outwards to the tips
    up = [((0, 18), (1, 52), (-14, 82), (-30, 104)),
          ((-30, 104), (-40, 118), (-42.5, 131), (-41.5, 142)),
          ((-41.5, 142), (-40.8, 148), (-37, 153), (-32, 156))]
    dn = [((0, -16), (1, -46), (-13, -72), (-29, -94)),
          ((-29, -94), (-39, -108), (-41.5, -121), (-40.5, -131)),
          ((-40.5, -131), (-39.8, -137), (-36, -142), (-31, -145))]
    wood = defs.lin([(0, "#c98a45"), (0.5, "#9a5f2b"), (1, "#6e3f1a")], 1, 0, 0, 0)
    out = []
    for chain in (up, dn):
        pts = svg.polyline_points(chain, 20)
        width = lambda t: 13.5 - 8.0 * t
        limb = svg.tapered(pts, width)
        out.append(shaded(defs, limb, wood, width=2.4))
        # a light strip along the back of the limb
        strip = svg.tapered([(x + 2.2, y) for (x, y) in pts[:-8]], lambda t: 3.0 - 2.0 * t)
        out.append('<path d="%s" fill="#f0b875" opacity="0.7"/>' % strip)
        tip = pts[-1]
        out.append('<circle cx="%s" cy="%s" r="3.8" fill="#f4e6c4" stroke="%s" stroke-width="1.8"/>'
                   % (svg._f(tip[0]), svg._f(tip[1]), OUTLINE))
        # gold fitting where the limb leaves the riser
        j = pts[4]
        out.append('<circle cx="%s" cy="%s" r="3.2" fill="#f6c343" stroke="%s" stroke-width="1.4"/>'
                   % (svg._f(j[0]), svg._f(j[1]), OUTLINE))
    # string nocks at the limb tips
    for (x, y) in (BOW_TOP, BOW_BOTTOM):
        out.append('<circle cx="%g" cy="%g" r="2.4" fill="#f4e6c4" stroke="%s" stroke-width="1.4"/>'
                   % (x, y, OUTLINE))
    # riser with a leather grip
    riser = "M-6,-24 C-8,-8 -8,8 -6,26 C-2,30 5,30 8,26 C10,8 10,-8 8,-24 C5,-28 -2,-28 -6,-24 Z"
    out.append(shaded(defs, riser, defs.lin([(0, "#b0713a"), (1, "#6a3c18")], 0, 0, 1, 0),
                      width=2.4))
    grip = "M-7,-12 C-8,-4 -8,4 -7,12 L9,12 C10,4 10,-4 9,-12 Z"
    out.append(shaded(defs, grip, defs.lin([(0, "#a33a26"), (1, "#6d2015")], 0, 0, 1, 0),
                      width=2.0))
    for y in (-8, -3, 2, 7):
        out.append(shape("M-7,%g L9,%g" % (y, y + 3), "none", "#4a150d", 1.1, 'opacity="0.7"'))
    out.append('<rect x="-2" y="-20" width="2.4" height="40" rx="1.2" fill="#ffffff" opacity="0.18"/>')
    return "".join(out)


def bow_assets(reg):
    d = Defs("bw")
    reg.world("bow", d, draw_bow(d), (-64, -160, 24, 172), auto=True,
              points={"grip": (0, 0), "string_top": BOW_TOP, "string_bottom": BOW_BOTTOM},
              note="recurve bow seen from the side, pivot at the grip; the string (a line) runs "
                   "between string_top and string_bottom, which are at local (-0.44, 1.43) and "
                   "(-0.43, -1.32) when the sprite's pivot is at (0, 0)")


# --- the wooden wall "WALL" -----------------------------------------------------------------

def draw_wall(defs):
    rnd = random.Random(11)
    H = 700
    y0 = -350
    out = []
    frame_col = defs.lin([(0, "#8b5a2e"), (1, "#5e3818")], 0, 0, 1, 0)
    # planks between the side posts
    planks = [(-42, -14.7), (-14.7, 13.6), (13.6, 42)]
    plank_cols = [("#d39a5c", "#b07440"), ("#c98f52", "#a56a38"), ("#d6a063", "#b37742")]
    for (a, b), (lc, dc) in zip(planks, plank_cols):
        g = defs.lin([(0, lc), (0.7, lc), (1, dc)], 0, 0, 1, 0)
        out.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s" stroke="%s" '
                   'stroke-width="2"/>' % (a, y0 + 10, b - a, H - 20, g, OUTLINE))
        # grain
        for k in range(5):
            gx = a + 4 + k * (b - a - 8) / 4.0 + rnd.uniform(-1.5, 1.5)
            pts = []
            for yy in range(-340, 345, 35):
                pts.append((gx + rnd.uniform(-1.2, 1.2), yy))
            out.append('<path d="%s" fill="none" stroke="#8a5328" stroke-width="1" opacity="0.35"/>'
                       % svg.smooth_open(pts))
        # knots
        for _ in range(2):
            kx = rnd.uniform(a + 7, b - 7)
            ky = rnd.uniform(-300, 300)
            out.append('<ellipse cx="%.1f" cy="%.1f" rx="3.4" ry="6" fill="#8a5328" opacity="0.55"/>'
                       '<ellipse cx="%.1f" cy="%.1f" rx="1.6" ry="3" fill="#5e3818" opacity="0.6"/>'
                       % (kx, ky, kx, ky))
    # old arrow marks: a splintered light patch, a dark slit and a scuff toward the left
    for (hx, hy) in [(-22, 190), (9, 140), (27, 252), (-5, 40), (20, -120), (-26, -40)]:
        pts = []
        for k in range(9):
            a = 2 * math.pi * k / 9 + rnd.uniform(-0.2, 0.2)
            r = rnd.uniform(4.5, 8.5) if k % 2 == 0 else rnd.uniform(2.5, 4)
            pts.append((hx + r * math.cos(a) * 1.2, hy + r * math.sin(a)))
        out.append('<path d="M%s Z" fill="#f2cd98" opacity="0.9"/>' % " L".join(pt(p) for p in pts))
        out.append('<path d="M%g,%g L%g,%g L%g,%g Z" fill="#5e3818" opacity="0.45"/>'
                   % (hx, hy + 1.6, hx - 11, hy + 0.3, hx, hy - 1.6))
        out.append('<ellipse cx="%g" cy="%g" rx="3.2" ry="2.1" fill="#2f1b0c"/>' % (hx, hy))
    # horizontal battens with nails
    for by in (-220, 0, 220):
        out.append('<rect x="-44" y="%g" width="88" height="16" rx="2" fill="%s" stroke="%s" '
                   'stroke-width="2"/>' % (by - 8, defs.lin([(0, "#9c6534"), (1, "#734620")], 0, 1, 0, 0),
                                          OUTLINE))
        out.append('<rect x="-42" y="%g" width="84" height="3" fill="#c48a52" opacity="0.6"/>'
                   % (by + 3))
        for nx in (-28, 0, 28):
            out.append(_nail(nx, by))
    # side posts and caps
    for px in (-50, 42):
        out.append('<rect x="%g" y="%g" width="8" height="%g" fill="%s" stroke="%s" '
                   'stroke-width="2"/>' % (px + 1, y0 + 1, H - 2, frame_col, OUTLINE))
    for cy in (y0 + 1, -y0 - 15):
        out.append('<rect x="-49" y="%g" width="98" height="14" rx="3" fill="%s" stroke="%s" '
                   'stroke-width="2"/>' % (cy, defs.lin([(0, "#8e5a2c"), (1, "#5a3416")], 0, 1, 0, 0),
                                          OUTLINE))
        out.append('<rect x="-46" y="%g" width="92" height="3" fill="#b57a45" opacity="0.7"/>'
                   % (cy + 9))
        for nx in (-38, 38):
            out.append(_nail(nx, cy + 7))
    return "".join(out)


def _nail(x, y):
    return ('<circle cx="%g" cy="%g" r="2.8" fill="#5f6670" stroke="%s" stroke-width="1"/>'
            '<circle cx="%g" cy="%g" r="1.1" fill="#dfe5ea"/>' % (x, y, OUTLINE, x - 0.7, y + 0.7))


def wall_assets(reg):
    d = Defs("wl")
    reg.world("wall", d, draw_wall(d), (-50, -350, 50, 350),
              note="the wooden wall WALL, 1 x 7 units, pivot at the centre")
