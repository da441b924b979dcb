"""Sky, distant hills, ground strip and small decorations."""

import math
import random

from . import svg
from .svg import OUTLINE, Defs, shape, shaded, ellipse_d, dgrad, pt

TAU = 2 * math.pi


def _cloud(defs, cx, cy, k, rnd):
    blobs = [(-70, 0, 42), (-25, 28, 58), (35, 22, 50), (78, 0, 36), (0, 0, 48), (-100, -8, 26),
             (105, -10, 24)]
    circles = []
    for (x, y, r) in blobs:
        r2 = r * rnd.uniform(0.9, 1.1)
        circles.append((cx + x * k, cy + y * k, r2 * k))
    # a rounded underside: a row of lower lobes instead of a straight cut
    for (x, r) in [(-62, 30), (-18, 34), (28, 32), (70, 24)]:
        circles.append((cx + x * k, cy - 14 * k, r * rnd.uniform(0.95, 1.05) * k))
    shape_all = "".join('<circle cx="%.1f" cy="%.1f" r="%.1f"/>' % c for c in circles)
    inner_clip = defs.clip(shape_all)
    rim = "".join('<circle cx="%.1f" cy="%.1f" r="%.1f"/>' % (x, y, r + 4 * k) for (x, y, r) in circles)
    out = ['<g>',
           '<g fill="#a9cfe8" opacity="0.55">%s</g>' % rim,
           '<g fill="#d6e9f6">%s</g>' % shape_all,
           '<g clip-path="%s"><g fill="#ffffff">%s</g></g>' % (
               inner_clip, "".join('<circle cx="%.1f" cy="%.1f" r="%.1f"/>' % (x - 6 * k, y + 14 * k, r)
                                   for (x, y, r) in circles)),
           '</g>']
    return "".join(out)


def sky(reg):
    d = Defs("sk")
    rnd = random.Random(3)
    W, H = 2048, 1024
    g = svg.vgrad(d, "#3fa4ea", "#e9f8ff", mid="#8fd2f7")
    out = ['<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (-W // 2, -H // 2, W, H, g)]
    sun = d.rad([(0, "#fffbe0", 0.9), (0.25, "#fff3b0", 0.45), (1, "#ffffff", 0)], cx=620, cy=330,
                r=420, user=True)
    out.append('<circle cx="620" cy="330" r="420" fill="%s"/>' % sun)
    for (x, y, k) in [(-760, 300, 1.5), (-260, 380, 1.05), (250, 240, 1.3), (790, 110, 0.9),
                      (-560, 30, 0.75), (520, -60, 0.65), (-60, 120, 0.55)]:
        out.append(_cloud(d, x, y, k, rnd))
    reg.world("sky", d, "".join(out), (-W // 2, -H // 2, W // 2, H // 2),
              note="sky backdrop, meant to be stretched behind everything; pivot at the centre")


def _wave(x, terms, W):
    return sum(a * math.sin(TAU * f * x / W + p) for (a, f, p) in terms)


def _tree_round(defs, x, y, h, col, dark, light, rnd, outline="#2e6b34", w=2.5):
    tw = h * 0.09
    trunk = "M%g,%g L%g,%g L%g,%g L%g,%g Z" % (x - tw, y - 4, x - tw * 0.8, y + h * 0.45,
                                             x + tw * 0.8, y + h * 0.45, x + tw, y - 4)
    out = [shape(trunk, "#8a5a32", outline, w)]
    r = h * 0.3
    blobs = [(0, h * 0.62, r), (-r * 0.7, h * 0.5, r * 0.75), (r * 0.7, h * 0.52, r * 0.72),
             (r * 0.1, h * 0.78, r * 0.7)]
    shape_all = "".join('<circle cx="%.1f" cy="%.1f" r="%.1f"/>' % (x + bx, y + by, br)
                        for (bx, by, br) in blobs)
    c = defs.clip(shape_all)
    out.append('<g fill="%s" stroke="%s" stroke-width="%g">%s</g>' % (col, outline, 2 * w, shape_all))
    out.append('<g fill="%s">%s</g>' % (col, shape_all))
    out.append('<g clip-path="%s"><circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
               '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" opacity="0.7"/></g>'
               % (c, x + r * 0.6, y + h * 0.35, r * 1.3, dark, x - r * 0.5, y + h * 0.82, r * 0.6, light))
    return "".join(out)


def _tree_pine(defs, x, y, h, col, dark, light, outline="#2e6b34", w=2.5):
    tw = h * 0.06
    out = [shape("M%g,%g L%g,%g L%g,%g L%g,%g Z" % (x - tw, y - 4, x - tw, y + h * 0.3, x + tw,
                                                 y + h * 0.3, x + tw, y - 4), "#7a4e2a", outline, w)]
    for (b, t, hw) in [(0.18, 0.62, 0.34), (0.4, 0.82, 0.27), (0.6, 1.0, 0.2)]:
        tri = "M%g,%g Q%g,%g %g,%g L%g,%g Z" % (x - h * hw, y + h * b, x, y + h * (b - 0.06),
                                               x + h * hw, y + h * b, x, y + h * t)
        g = defs.lin([(0, light), (0.5, col), (1, dark)], 0, 0, 1, 0)
        out.append(shape(tri, g, outline, w))
    return "".join(out)


def hills(reg):
    d = Defs("hl")
    rnd = random.Random(5)
    W, H = 4096, 512
    x0 = -W // 2
    far_terms = [(55, 2, 0.5), (38, 5, 1.3), (16, 11, 2.2), (8, 19, 0.7)]
    near_terms = [(45, 3, 2.0), (30, 7, 0.4), (12, 13, 1.1), (5, 23, 2.9)]

    def far_y(x):
        return 300 + _wave(x - x0, far_terms, W)

    def near_y(x):
        return 150 + _wave(x - x0, near_terms, W)

    def layer(fn, fill, rim, rim_w):
        pts = [(x, fn(x)) for x in range(x0, x0 + W + 1, 16)]
        top = " L".join(pt(p) for p in pts)
        body = "M%d,-4 L%s L%d,-4 Z" % (x0, top, x0 + W)
        return ('<path d="%s" fill="%s"/>' % (body, fill) +
                '<path d="M%s" fill="none" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
                % (top, rim, rim_w))

    out = []
    far_fill = d.lin([(0, "#bfe3b9"), (1, "#93c996")], 0, 1, 0, 0)
    out.append(layer(far_y, far_fill, "#d9f0d2", 4))
    # far trees, small and pale
    far_trees = []
    for i in range(26):
        x = x0 + (i + rnd.uniform(0.1, 0.9)) * W / 26.0
        far_trees.append((x, rnd.uniform(34, 56), rnd.random() < 0.5))
    for (x, h, pine) in far_trees:
        for dx in (0, -W, W):
            xx = x + dx
            if x0 - 80 < xx < x0 + W + 80:
                y = far_y(xx) - 6
                if pine:
                    out.append(_tree_pine(d, xx, y, h * 1.2, "#84bd84", "#6aa870", "#a4d4a0",
                                          outline="#6a9f70", w=1.6))
                else:
                    out.append(_tree_round(d, xx, y, h, "#84bd84", "#6aa870", "#a8d8a4", rnd,
                                           outline="#6a9f70", w=1.6))
    near_fill = d.lin([(0, "#8fd06f"), (1, "#5fae4c")], 0, 1, 0, 0)
    out.append(layer(near_y, near_fill, "#b5e69a", 5))
    near_trees = []
    for i in range(16):
        x = x0 + (i + rnd.uniform(0.15, 0.85)) * W / 16.0
        near_trees.append((x, rnd.uniform(70, 120), rnd.random() < 0.4))
    for (x, h, pine) in near_trees:
        for dx in (0, -W, W):
            xx = x + dx
            if x0 - 120 < xx < x0 + W + 120:
                y = near_y(xx) - 8
                if pine:
                    out.append(_tree_pine(d, xx, y, h * 1.25, "#4fa451", "#36803f", "#75c26d"))
                else:
                    out.append(_tree_round(d, xx, y, h, "#56ad52", "#3d8a40", "#86cf78", rnd))
                    if rnd.random() < 0.5:
                        out.append(_tree_round(d, xx + h * 0.45, y - 4, h * 0.7, "#62b85a",
                                               "#43904a", "#8ed480", rnd))
    # Drawn at most 2030x253 pixels (2400x1080): rendered at half its drawing's size.
    reg.world("hills", d, "".join(out), (x0, 0, x0 + W, H), scale=0.5,
              note="distant hills with trees; tiles horizontally (2048 px period); pivot at the "
                   "bottom centre; transparent above the hills")


def ground(reg):
    d = Defs("gr")
    rnd = random.Random(9)
    W = 1024
    # Each tile repeats 16 px of its neighbours' picture on both sides: tiles placed one period
    # apart overlap with the same pixels, so no seam opens between them at any zoom.
    M = 16
    x0 = -W // 2
    left, right = x0 - M, x0 + W + M
    top_y, bottom_y = 20, -236
    out = []
    earth = d.lin([(0, "#c08a52"), (0.35, "#a8713e"), (1, "#7e5230")], 0, 1, 0, 0)
    out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (left, bottom_y, right - left,
                                                                         1 - bottom_y, earth))
    # strata lines
    for (yy, a, f) in [(-110, 5, 3), (-170, 6, 2), (-215, 4, 5)]:
        pts = [(x, yy + a * math.sin(TAU * f * (x - x0) / W)) for x in range(left, right + 1, 16)]
        out.append('<path d="M%s" fill="none" stroke="#8d5c33" stroke-width="3" opacity="0.45"/>'
                   % " L".join(pt(p) for p in pts))
    # stones and pebbles (wrapped at the edges)
    stones = []
    for i in range(16):
        x = x0 + (i + rnd.uniform(0.1, 0.9)) * W / 16.0
        y = rnd.uniform(-215, -60)
        r = rnd.uniform(7, 16)
        stones.append((x, y, r, rnd.uniform(0.6, 0.85)))
    for i in range(30):
        stones.append((x0 + rnd.uniform(0, W), rnd.uniform(-225, -50), rnd.uniform(2, 4), 1.0))
    for (x, y, r, sq) in stones:
        for dx in (0, -W, W):
            xx = x + dx
            if left - r - 4 < xx < right + r + 4:
                if r > 5:
                    out.append(shaded(d, ellipse_d(xx, y, r, r * sq),
                                      dgrad(d, "#c9b9a3", "#8f7d68"), width=2.2,
                                      stroke="#5e4327"))
                    out.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#ffffff" '
                               'opacity="0.35"/>' % (xx - r * 0.3, y + r * sq * 0.35, r * 0.35,
                                                     r * sq * 0.2))
                else:
                    out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#8a5a33" opacity="0.7"/>'
                               % (xx, y, r))
    # grass: a scalloped underside dripping over the earth, and tufts on top
    n_under = 32
    under = []
    for i in range(-1, n_under + 2):
        x = x0 + i * W / float(n_under)
        under.append((x, -30 - 6 * (((i % n_under) * 7) % 3)))
    ud = "M%g,%d L%g,%g" % (under[0][0], 0, under[0][0], under[0][1])
    for i in range(len(under) - 1):
        a, b = under[i], under[i + 1]
        ud += " Q%g,%g %g,%g" % ((a[0] + b[0]) / 2.0, min(a[1], b[1]) - 14, b[0], b[1])
    ud += " L%g,0 Z" % under[-1][0]
    out.append('<path d="%s" fill="#3f7d24" transform="translate(0,-5)" opacity="0.45"/>' % ud)
    out.append('<path d="%s" fill="%s"/>' % (ud, d.lin([(0, "#6cbc3c"), (1, "#4f9a2c")], 0, 1, 0, 0)))
    # top edge with small tufts (run two tufts past each end so the strokes tile too)
    n_top = 64
    step = W / float(n_top)
    edge = "M%g,0" % (x0 - 2 * step)
    for i in range(-2, n_top + 2):
        xa = x0 + i * step
        h = (6, 11, 8, 14)[((i % n_top) * 5) % 4]
        edge += " Q%g,%g %g,0" % (xa + step / 2.0, h * 2, xa + step)
    td = edge + " L%g,-16 L%g,-16 Z" % (x0 + W + 2 * step, x0 - 2 * step)
    grass = d.lin([(0, "#9be35c"), (1, "#6cbc3c")], 0, 1, 0, 0)
    out.append('<path d="%s" fill="%s"/>' % (td, grass))
    out.append('<path d="%s" fill="none" stroke="#3e7a22" stroke-width="3" stroke-linejoin="round"/>'
               % edge)
    out.append('<path d="%s" fill="none" stroke="#c8f58e" stroke-width="2.5" opacity="0.8" '
               'transform="translate(0,-4)"/>' % edge)
    # little flowers and blades in the grass band (wrapped at the edges)
    for i in range(14):
        x = x0 + (i + rnd.uniform(0.1, 0.9)) * W / 14.0
        y = rnd.uniform(-22, -8)
        for dx in (0, -W, W):
            xx = x + dx
            if not left - 8 < xx < right + 8:
                continue
            if i % 3 == 0:
                col = ("#ffffff", "#ffe066", "#ff9ecb")[i % 3 if i % 2 else 1]
                for k in range(5):
                    a = TAU * k / 5
                    out.append('<circle cx="%.1f" cy="%.1f" r="2.6" fill="%s"/>' % (
                        xx + 3 * math.cos(a), y + 3 * math.sin(a), col))
                out.append('<circle cx="%.1f" cy="%.1f" r="1.8" fill="#f4a300"/>' % (xx, y))
            else:
                out.append('<path d="M%.1f,%.1f q2,6 6,9 M%.1f,%.1f q0,7 -2,11" fill="none" '
                           'stroke="#3e8a22" stroke-width="2" stroke-linecap="round"/>'
                           % (xx, y, xx + 3, y))
    reg.world("ground", d, "".join(out), (left, bottom_y, right, top_y),
              points={"surface_left": (x0, 0), "surface_right": (x0 + W, 0)},
              note="ground strip, tiles horizontally with a 1024 px period: place tiles 10.24 "
                   "units apart; 16 px on each side repeat the neighbours' picture, so tiles "
                   "overlap without a seam; pivot on the walking surface (place it at y = -2.5); "
                   "grass tufts rise up to 0.14 units above it; below the strip continue with "
                   "'soil'",
              extra={"fill_below": "#7e5230", "period": W})


def soil(reg):
    """Deep earth under the ground strip, tiling both ways."""
    d = Defs("so")
    rnd = random.Random(21)
    S = 512
    out = ['<rect x="0" y="0" width="%d" height="%d" fill="#7e5230"/>' % (S, S)]
    # soft darker and lighter patches, pebbles and small stones, all wrapped at the edges
    items = []
    for i in range(14):
        items.append(("patch", rnd.uniform(0, S), rnd.uniform(0, S), rnd.uniform(30, 70),
                      rnd.choice(("#74492a", "#87593a"))))
    for i in range(40):
        items.append(("pebble", rnd.uniform(0, S), rnd.uniform(0, S), rnd.uniform(2, 4.5),
                      "#5f3d22"))
    for i in range(9):
        items.append(("stone", rnd.uniform(0, S), rnd.uniform(0, S), rnd.uniform(7, 14), None))
    for (kind, x, y, r, col) in items:
        for dx in (0, -S, S):
            for dy in (0, -S, S):
                xx, yy = x + dx, y + dy
                if not (-r - 6 < xx < S + r + 6 and -r - 6 < yy < S + r + 6):
                    continue
                if kind == "patch":
                    out.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" '
                               'opacity="0.35"/>' % (xx, yy, r, r * 0.6, col))
                elif kind == "pebble":
                    out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" opacity="0.6"/>'
                               % (xx, yy, r, col))
                else:
                    out.append(shaded(d, ellipse_d(xx, yy, r, r * 0.7),
                                      dgrad(d, "#b9a58c", "#80705c"), width=2, stroke="#5e4327"))
    body = '<g transform="translate(%d,%d)">%s</g>' % (-S // 2, -S // 2, "".join(out))
    reg.world("soil", d, body, (-S // 2, -S // 2, S // 2, S // 2),
              note="deep earth under the ground strip; tiles both ways with a 512 px period; "
                   "pivot at the centre")


# --- decorations (pivot at the bottom centre, on the ground) ----------------------------

def bush(reg):
    d = Defs("bu")
    blobs = [(-40, 28, 28), (-8, 44, 36), (30, 34, 30), (52, 20, 20), (-58, 16, 18), (8, 22, 30)]
    shape_all = "".join('<circle cx="%g" cy="%g" r="%g"/>' % b for b in blobs)
    c = d.clip(shape_all)
    cut = d.clip('<rect x="-90" y="0" width="180" height="120"/>')
    out = ['<g clip-path="%s">' % cut,
           '<g fill="#3e8a3c" stroke="%s" stroke-width="6">%s</g>' % ("#2a5a26", shape_all),
           '<g fill="#4fa84a">%s</g>' % shape_all,
           '<g clip-path="%s">%s%s</g>' % (c, "".join(
               '<circle cx="%g" cy="%g" r="%g" fill="#7ccc64"/>' % (x - r * 0.25, y + r * 0.3, r * 0.62)
               for (x, y, r) in blobs), '<rect x="-90" y="0" width="180" height="14" fill="#2f6e2e" opacity="0.5"/>'),
           '</g>']
    for (x, y) in [(-20, 50), (18, 44), (-44, 30), (40, 30)]:
        out.append('<circle cx="%g" cy="%g" r="4" fill="#e8352b" stroke="%s" stroke-width="1.4"/>'
                   '<circle cx="%g" cy="%g" r="1.3" fill="#ffffff"/>' % (x, y, OUTLINE, x - 1.2, y + 1.2))
    reg.world("bush", d, "".join(out), (-90, -2, 90, 90), auto=True,
              note="a berry bush; pivot at the bottom centre")


def flowers(reg):
    d = Defs("fl")
    out = []
    for (x, h, col, lean) in [(-16, 30, "#ff6fa8", -6), (0, 40, "#ffd43b", 2), (15, 26, "#ffffff", 8),
                              (-4, 22, "#b48cff", -10)]:
        out.append(shape("M%g,0 Q%g,%g %g,%g" % (x, x + lean * 0.2, h * 0.5, x + lean, h), "none",
                         "#2e7d32", 3))
        cx, cy = x + lean, h
        for k in range(5):
            a = TAU * k / 5 + 0.3
            out.append('<ellipse cx="%.1f" cy="%.1f" rx="4.6" ry="3.2" fill="%s" stroke="%s" '
                       'stroke-width="1.2" transform="rotate(%.1f %.1f %.1f)"/>' % (
                           cx + 5 * math.cos(a), cy + 5 * math.sin(a), col, OUTLINE,
                           math.degrees(a), cx + 5 * math.cos(a), cy + 5 * math.sin(a)))
        out.append('<circle cx="%g" cy="%g" r="3.2" fill="#f59f00" stroke="%s" stroke-width="1.2"/>'
                   % (cx, cy, OUTLINE))
    for (x, a) in [(-24, -25), (-8, 15), (10, -10), (24, 30)]:
        out.append(shape("M%g,0 Q%g,10 %g,16 Q%g,8 %g,0 Z" % (x - 3, x + a * 0.2, x + a * 0.4,
                                                             x + 4, x + 3), "#5cb544", "#2e6b24", 1.5))
    reg.world("flowers", d, "".join(out), (-40, -2, 40, 60), auto=True,
              note="a clump of flowers; pivot at the bottom centre")


def target_stand(reg):
    d = Defs("ts")
    out = []
    wood = dgrad(d, "#b27a45", "#7a4c26")
    for leg in ("M-42,0 L-30,0 L-4,150 L-14,152 Z", "M42,0 L30,0 L4,150 L14,152 Z",
                "M-5,0 L5,0 L8,118 L-2,118 Z"):
        out.append(shape(leg, wood, OUTLINE, 2.5))
    cx, cy = 0, 120
    rings = [(52, "#f4e6c4"), (44, "#ffffff"), (36, "#3f8fe0"), (27, "#e8352b"), (17, "#ffd43b"),
             (8, "#ff9f1c")]
    out.append('<circle cx="%g" cy="%g" r="60" fill="%s" stroke="%s" stroke-width="3"/>'
               % (cx, cy, d.rad([(0, "#f0d08a"), (1, "#c99a4e")]), OUTLINE))
    for k in range(18):
        a = TAU * k / 18
        out.append('<path d="M%.1f,%.1f L%.1f,%.1f" stroke="#a87b35" stroke-width="1.5" opacity="0.6"/>'
                   % (cx + 53 * math.cos(a), cy + 53 * math.sin(a), cx + 59 * math.cos(a),
                      cy + 59 * math.sin(a)))
    for (r, col) in rings[1:]:
        out.append('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="2"/>'
                   % (cx, cy, r, col, OUTLINE))
    out.append('<ellipse cx="-20" cy="142" rx="14" ry="7" fill="#ffffff" opacity="0.35" '
               'transform="rotate(-30 -20 142)"/>')
    reg.world("target_stand", d, "".join(out), (-70, -2, 70, 190), auto=True,
              note="an archery target on a stand, for decoration; pivot at the bottom centre")


def tree(reg):
    d = Defs("tr")
    rnd = random.Random(17)
    # A deep blue-green, so the archer's green tunic never melts into a tree behind him.
    out = [_tree_round(d, 0, 0, 300, "#2f8a66", "#1f6b4e", "#5fbf95", rnd, outline=OUTLINE, w=3)]
    reg.world("tree_decor", d, "".join(out), (-150, -10, 150, 320), auto=True,
              note="a leafy tree, about 3 units tall; pivot at the bottom centre")


def scenery_assets(reg):
    sky(reg)
    hills(reg)
    ground(reg)
    soil(reg)
    bush(reg)
    flowers(reg)
    target_stand(reg)
    tree(reg)
