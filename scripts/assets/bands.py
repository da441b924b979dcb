"""Scenery of the later level bands: autumn forest, desert at dusk, snow at night.

The meadow (the first band) is scenery.py's sky, hills, ground, soil, tree_decor, bush and
flowers. Every other band draws a picture of the same name with its band as a suffix
("sky_autumn"), of the same size in world units and with the same pivot, so the game swaps a
picture for its band's without moving anything. Backdrop pictures are rendered at about the size
they are drawn on the largest screens; their pixels per unit say how large they are in the world.
"""

import math
import random

from . import svg
from .scenery import _cloud, _tree_pine, _tree_round, _wave
from .svg import OUTLINE, Defs, dgrad, ellipse_d, pt, shape, shaded

TAU = 2 * math.pi
BANDS = ("autumn", "dusk", "snow")

# Pixels per drawing unit, from the sizes the backdrop is drawn at: the sky covers the view
# (about 1610x800 px at 1280x720, 2450x1225 at 2400x1080), the hills span about 1353x169 px at
# 1280x720 and 2030x254 at 2400x1080.
SKY_SCALE = 1.0  # 2048x1024 px, like the meadow's sky
HILLS_SCALE = 0.5  # 2048x256 px

FULL_BLEED = {"%s_%s" % (base, band) for base in ("sky", "hills", "ground", "soil")
              for band in BANDS}

PALETTES = {
    "autumn": {
        "sky": ("#5f9fd6", "#fbe3bd", "#b9d3e3"), "sun": ("#fff4cf", -240, -150),
        "far": ("#e2b07a", "#c98f55", "#f0cc9c"), "near": ("#c7843f", "#9c5f2a", "#e3a860"),
        "far_trees": ("#d98a4a", "#bf6d34", "#eeb478", "#b47344"),
        "near_trees": [("#e0782e", "#b9521f", "#f6b04a"), ("#d0482a", "#a2321d", "#ee7d52"),
                       ("#e8b33c", "#c48a22", "#f8d77a")],
        "pine": ("#3f7a4a", "#2e5e3a", "#5f9a62"), "tree_outline": "#6b3e1e",
        "top": ("#e59a3c", "#c06d26"), "under": ("#b35e22", "#8c4619"), "edge": "#6b3416",
        "edge_light": "#f7c77a",
        "earth": ("#b07a48", "#976435", "#6e4527"), "strata": "#7d5130",
        "stone": ("#c9b9a3", "#8f7d68"), "soil": "#6e4527", "soil_patch": ("#65401f", "#7b5030"),
    },
    "dusk": {
        "sky": ("#3a2a6e", "#ffb36b", "#e0657f"), "sun": ("#ffd27a", 430, -330),
        "far": ("#a35a7a", "#7e4466", "#c47a93"), "near": ("#e8a05e", "#c2733e", "#f6c387"),
        "top": ("#f3cf8a", "#dca25e"), "under": ("#d9984f", "#b97a3b"), "edge": "#8a5428",
        "edge_light": "#fff0c4",
        "earth": ("#d49a5c", "#bf8148", "#935c30"), "strata": "#a66c3a",
        "stone": ("#d8a883", "#a2694a"), "soil": "#935c30", "soil_patch": ("#86532b", "#a06a3c"),
    },
    "snow": {
        "sky": ("#0b1637", "#4a5f9c", "#22336a"), "sun": ("#f4f6ff", -560, 280),
        "far": ("#6b7fb3", "#52659a", "#c8d6f2"), "near": ("#e6eefb", "#b9c8e2", "#ffffff"),
        "pine": ("#2d5a5e", "#1f4246", "#4b7e7c"), "tree_outline": "#1c2f40",
        "top": ("#f7faff", "#d5e1f3"), "under": ("#c3d2ea", "#a6b8d8"), "edge": "#4c5f85",
        "edge_light": "#ffffff",
        "earth": ("#6f5d62", "#5c4c52", "#40343b"), "strata": "#4c3f45",
        "stone": ("#a9a6b5", "#6f6b7e"), "soil": "#40343b", "soil_patch": ("#3a2f36", "#4c4047"),
    },
}


def _world_scaled(reg, name, defs, body, box, scale, note, extra=None, points=None):
    """Renders a y-up drawing at `scale` pixels per drawing unit; the world size stays that of
    the drawing at 100 ppu."""
    rel = "Sprites/%s.png" % name
    xmin, ymin, xmax, ymax = box
    svg.render(svg.world_svg(defs, body, box, scale), reg.path(rel))
    w, h = int(round((xmax - xmin) * scale)), int(round((ymax - ymin) * scale))
    entry = {"file": rel, "size": [w, h], "pivot": [round(-xmin / float(xmax - xmin), 6),
                                                    round(-ymin / float(ymax - ymin), 6)],
             "ppu": round(100 * scale, 6)}
    if points:
        entry["points"] = {k: [round((x - xmin) * scale, 2), round((y - ymin) * scale, 2)]
                           for k, (x, y) in points.items()}
    return reg._record(name, entry, note, extra)


# --- skies ------------------------------------------------------------------------------

def _stars(rnd, W, H, n):
    out = []
    for _ in range(n):
        x, y = rnd.uniform(-W / 2, W / 2), rnd.uniform(-H / 2 + 260, H / 2)
        r = rnd.choice((1.4, 1.8, 2.2, 3.0))
        out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ffffff" opacity="%.2f"/>'
                   % (x, y, r, rnd.uniform(0.45, 0.95)))
        if r >= 3.0:  # a few twinkles
            out.append('<path d="M%.1f,%.1f h%.1f M%.1f,%.1f v%.1f" stroke="#ffffff" '
                       'stroke-width="1.2" opacity="0.7"/>' % (x - 7, y, 14, x, y - 7, 14))
    return "".join(out)


def _dusk_cloud(x, y, w, col, lit):
    return ('<g><ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" opacity="0.85"/>'
            '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" opacity="0.9"/></g>'
            % (x, y, w, w * 0.09, col, x - w * 0.1, y - w * 0.04, w * 0.8, w * 0.045, lit))


def band_sky(reg, band):
    p = PALETTES[band]
    d = Defs("bs" + band[0])
    rnd = random.Random(31 + len(band))
    W, H = 2048, 1024
    top, bottom, mid = p["sky"]
    g = svg.vgrad(d, top, bottom, mid=mid)
    out = ['<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (-W // 2, -H // 2, W, H, g)]
    col, sx, sy = p["sun"]
    if band == "snow":
        out.append(_stars(rnd, W, H, 170))
        glow = d.rad([(0, "#dfe8ff", 0.55), (0.4, "#9fb4ea", 0.2), (1, "#6f86c8", 0)], cx=sx, cy=sy,
                     r=300, user=True)
        out.append('<circle cx="%d" cy="%d" r="300" fill="%s"/>' % (sx, sy, glow))
        out.append('<circle cx="%d" cy="%d" r="62" fill="%s" stroke="#c9d3f0" stroke-width="3"/>'
                   % (sx, sy, col))
        for (dx, dy, r) in [(-18, 14, 12), (20, -10, 9), (8, 26, 6), (-10, -24, 7)]:
            out.append('<circle cx="%d" cy="%d" r="%d" fill="#d6ddf2"/>' % (sx + dx, sy + dy, r))
        # a faint band of mist low on the horizon
        mist = d.lin([(0, "#8ea3dc", 0.0), (1, "#8ea3dc", 0.35)], 0, 1, 0, 0)
        out.append('<rect x="%d" y="%d" width="%d" height="260" fill="%s"/>' % (-W // 2, -H // 2, W,
                                                                                  mist))
    elif band == "dusk":
        for _ in range(45):  # the first stars, only in the high purple
            x, y = rnd.uniform(-W / 2, W / 2), rnd.uniform(250, H / 2)
            out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#fff6e0" opacity="%.2f"/>'
                       % (x, y, rnd.choice((1.3, 1.8, 2.4)), rnd.uniform(0.3, 0.8)))
        glow = d.rad([(0, "#fff0b0", 0.95), (0.2, "#ffc46b", 0.6), (1, "#ff8a5c", 0)], cx=sx,
                     cy=sy, r=700, user=True)
        out.append('<circle cx="%d" cy="%d" r="700" fill="%s"/>' % (sx, sy, glow))
        out.append('<circle cx="%d" cy="%d" r="120" fill="%s"/>' % (sx, sy, col))
        for (x, y, w) in [(-620, 120, 320), (-150, 40, 240), (260, 170, 380), (760, 60, 260),
                          (-820, -60, 200), (520, -120, 220)]:
            out.append(_dusk_cloud(x, y, w, "#b45a86", "#ffb27a"))
    else:
        # a low afternoon sun, its glow warming the haze near the horizon
        glow = d.rad([(0, "#fff3c8", 0.95), (0.25, "#ffd98f", 0.5), (1, "#ffc870", 0)], cx=sx,
                     cy=sy, r=520, user=True)
        out.append('<circle cx="%d" cy="%d" r="520" fill="%s"/>' % (sx, sy, glow))
        out.append('<circle cx="%d" cy="%d" r="70" fill="%s" opacity="0.9"/>' % (sx, sy, col))
        for (x, y, k) in [(-720, 280, 1.3), (-200, 360, 0.95), (300, 300, 1.15), (820, 140, 0.85),
                          (-520, 60, 0.7), (60, 120, 0.55)]:
            out.append(_cloud(d, x, y, k, rnd).replace("#d6e9f6", "#fbeedd")
                       .replace("#a9cfe8", "#e9c9a6"))
    names = {"autumn": "a warm autumn afternoon", "dusk": "a desert sunset",
             "snow": "a winter night with stars and the moon"}
    _world_scaled(reg, "sky_" + band, d, "".join(out), (-W // 2, -H // 2, W // 2, H // 2),
                  SKY_SCALE, note="sky of %s; same world size and pivot as 'sky'" % names[band])


# --- hills ------------------------------------------------------------------------------

def _cactus(x, y, h, col="#4f8f4a", outline=OUTLINE, w=2.5):
    tw = h * 0.1
    body = svg.rrect_d(x - tw, y - 4, 2 * tw, h, tw)
    arms = [svg.rrect_d(x - tw * 3.2, y + h * 0.35, tw * 1.4, h * 0.38, tw * 0.7),
            svg.rrect_d(x - tw * 3.2, y + h * 0.35, tw * 2.6, tw * 1.3, tw * 0.65),
            svg.rrect_d(x + tw * 1.8, y + h * 0.48, tw * 1.4, h * 0.3, tw * 0.7),
            svg.rrect_d(x + tw * 0.6, y + h * 0.48, tw * 2.6, tw * 1.3, tw * 0.65)]
    out = [shape(a, col, outline, w) for a in arms]
    out.append(shape(body, col, outline, w))
    out += ['<path d="%s" fill="%s"/>' % (a, col) for a in arms]
    out.append('<path d="M%.1f,%.1f V%.1f" stroke="#ffffff" stroke-width="%.1f" opacity="0.25" '
               'stroke-linecap="round"/>' % (x - tw * 0.35, y + 4, y + h - tw, tw * 0.5))
    return "".join(out)


def _snowy_pine(defs, x, y, h, col, dark, light, outline, w):
    out = [_tree_pine(defs, x, y, h, col, dark, light, outline=outline, w=w)]
    for (b, t, hw) in [(0.18, 0.62, 0.34), (0.4, 0.82, 0.27), (0.6, 1.0, 0.2)]:
        # snow on the upper part of each tier
        yt, yb = y + h * t, y + h * (b + (t - b) * 0.45)
        hx = h * hw * (t - (b + (t - b) * 0.45)) / (t - b)
        out.append('<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" fill="#f4f8ff"/>'
                   % (x - hx, yb, x, yb + h * 0.05, x + hx, yb, x + hx * 0.3, yt - h * 0.05, x, yt))
    return "".join(out)


def band_hills(reg, band):
    p = PALETTES[band]
    d = Defs("bh" + band[0])
    rnd = random.Random(41 + len(band))
    W, H = 4096, 512
    x0 = -W // 2
    far_terms = [(60, 2, 1.1), (36, 5, 0.2), (18, 9, 2.6), (8, 17, 1.4)]
    near_terms = [(42, 3, 0.7), (28, 6, 2.2), (12, 11, 0.3), (5, 21, 1.9)]
    if band == "snow":  # sharper, taller peaks far away
        far_terms = [(70, 3, 0.4), (45, 7, 1.7), (25, 13, 0.9), (10, 29, 2.2)]

    def far_y(x):
        v = 290 + _wave(x - x0, far_terms, W)
        if band == "dusk":  # mesas: flat tops and steep sides
            v = min(v, 330) + 0.25 * max(0.0, v - 330)
        return v

    def near_y(x):
        return 140 + _wave(x - x0, near_terms, W)

    def layer(fn, fill, rim, rim_w, step=16):
        pts = [(x, fn(x)) for x in range(x0, x0 + W + 1, step)]
        top = " L".join(pt(q) for q in pts)
        body = "M%d,-4 L%s L%d,-4 Z" % (x0, top, x0 + W)
        return ('<path d="%s" fill="%s"/>' % (body, fill) +
                '<path d="M%s" fill="none" stroke="%s" stroke-width="%g" stroke-linejoin="round"/>'
                % (top, rim, rim_w))

    def wrapped(x, margin):
        return [x + dx for dx in (0, -W, W) if x0 - margin < x + dx < x0 + W + margin]

    out = []
    fa, fb, frim = p["far"]
    out.append(layer(far_y, d.lin([(0, fa), (1, fb)], 0, 1, 0, 0), frim, 5 if band == "snow" else 4))
    if band == "snow":
        # snow caps on the far peaks, thickest on the highest ones
        top, low = [], []
        for x in range(x0, x0 + W + 1, 16):
            y = far_y(x)
            c = max(0.0, min(1.0, (y - 300) / 60.0))
            top.append((x, y))
            low.append((x, y - c * (40 + 8 * math.sin(x * 0.05))))
        cap = "M%s L%s Z" % (" L".join(pt(q) for q in top), " L".join(pt(q) for q in reversed(low)))
        out.append('<path d="%s" fill="#e8eefb"/>' % cap)
    if band == "autumn":
        a, b, c, outline = p["far_trees"]
        for i in range(28):
            x = x0 + (i + rnd.uniform(0.1, 0.9)) * W / 28.0
            h = rnd.uniform(34, 56)
            for xx in wrapped(x, 80):
                out.append(_tree_round(d, xx, far_y(xx) - 6, h, a, b, c, rnd, outline=outline, w=1.6))
    elif band == "snow":
        for i in range(30):
            x = x0 + (i + rnd.uniform(0.1, 0.9)) * W / 30.0
            h = rnd.uniform(40, 64)
            for xx in wrapped(x, 80):
                out.append(_snowy_pine(d, xx, far_y(xx) - 6, h, "#4a6b86", "#3b5670", "#6585a0",
                                       "#34506a", 1.6))
    na, nb, nrim = p["near"]
    out.append(layer(near_y, d.lin([(0, na), (1, nb)], 0, 1, 0, 0), nrim, 5))
    for i in range(18):
        x = x0 + (i + rnd.uniform(0.15, 0.85)) * W / 18.0
        h = rnd.uniform(70, 120)
        kind = rnd.random()
        for xx in wrapped(x, 120):
            y = near_y(xx) - 8
            if band == "autumn":
                if kind < 0.3:
                    out.append(_tree_pine(d, xx, y, h * 1.25, *p["pine"], outline=p["tree_outline"]))
                else:
                    col = p["near_trees"][int(kind * 10) % 3]
                    out.append(_tree_round(d, xx, y, h, col[0], col[1], col[2], rnd,
                                           outline=p["tree_outline"]))
            elif band == "dusk":
                if kind < 0.55:
                    out.append(_cactus(xx, y, h * 0.9, col="#5d8a4c", outline="#4a2e24"))
                else:  # a low rock
                    r = h * 0.28
                    out.append(shaded(d, ellipse_d(xx, y + r * 0.5, r * 1.4, r),
                                      dgrad(d, "#d9906a", "#a85d45"), width=2.5, stroke="#4a2e24"))
            else:
                out.append(_snowy_pine(d, xx, y, h * 1.3, p["pine"][0], p["pine"][1], p["pine"][2],
                                       p["tree_outline"], 2.5))
    names = {"autumn": "hills with autumn trees", "dusk": "mesas and dunes with cacti at dusk",
             "snow": "snowy mountains and pines at night"}
    _world_scaled(reg, "hills_" + band, d, "".join(out), (x0, 0, x0 + W, H), HILLS_SCALE,
                  note="%s; tiles horizontally like 'hills' (same world size and pivot)"
                       % names[band])


# --- ground and soil --------------------------------------------------------------------

def band_ground(reg, band):
    """The walking strip: the same shape as the meadow's (1024 px period, 16 px repeated on each
    side, surface at y = 0), in the band's materials."""
    p = PALETTES[band]
    d = Defs("bg" + band[0])
    rnd = random.Random(51 + len(band))
    W, M = 1024, 16
    x0 = -W // 2
    left, right = x0 - M, x0 + W + M
    top_y, bottom_y = 20, -236
    ea, eb, ec = p["earth"]
    out = ['<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (
        left, bottom_y, right - left, 1 - bottom_y, d.lin([(0, ea), (0.35, eb), (1, ec)], 0, 1, 0, 0))]
    for (yy, a, f) in [(-110, 5, 3), (-170, 6, 2), (-215, 4, 5)]:
        pts = [(x, yy + a * math.sin(TAU * f * (x - x0) / W)) for x in range(left, right + 1, 16)]
        out.append('<path d="M%s" fill="none" stroke="%s" stroke-width="3" opacity="0.45"/>'
                   % (" L".join(pt(q) for q in pts), p["strata"]))
    stones = [(x0 + (i + rnd.uniform(0.1, 0.9)) * W / 14.0, rnd.uniform(-215, -60),
               rnd.uniform(7, 15), rnd.uniform(0.6, 0.85)) for i in range(14)]
    stones += [(x0 + rnd.uniform(0, W), rnd.uniform(-225, -50), rnd.uniform(2, 4), 1.0)
               for _ in range(26)]
    sl, sd = p["stone"]
    for (x, y, r, sq) in stones:
        for dx in (0, -W, W):
            xx = x + dx
            if not left - r - 4 < xx < right + r + 4:
                continue
            if r > 5:
                out.append(shaded(d, ellipse_d(xx, y, r, r * sq), dgrad(d, sl, sd), width=2.2,
                                  stroke=OUTLINE))
            else:
                out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" opacity="0.7"/>'
                           % (xx, y, r, p["strata"]))
    # the top layer hanging over the earth (leaf litter, sand or snow), scalloped underneath
    n_under = 32
    under = [(x0 + i * W / float(n_under), -30 - 6 * (((i % n_under) * 7) % 3))
             for i in range(-1, n_under + 2)]
    ud = "M%g,0 L%g,%g" % (under[0][0], under[0][0], under[0][1])
    for a, b in zip(under, under[1:]):
        ud += " Q%g,%g %g,%g" % ((a[0] + b[0]) / 2.0, min(a[1], b[1]) - 14, b[0], b[1])
    ud += " L%g,0 Z" % under[-1][0]
    ua, ub = p["under"]
    out.append('<path d="%s" fill="%s" transform="translate(0,-5)" opacity="0.45"/>' % (ud, p["edge"]))
    out.append('<path d="%s" fill="%s"/>' % (ud, d.lin([(0, ua), (1, ub)], 0, 1, 0, 0)))
    # the surface: tufts of leaves, low sand ripples or round drifts of snow
    n_top = {"autumn": 64, "dusk": 32, "snow": 40}[band]
    heights = {"autumn": (6, 11, 8, 14), "dusk": (3, 5, 4, 6), "snow": (8, 12, 10, 14)}[band]
    step = W / float(n_top)
    edge = "M%g,0" % (x0 - 2 * step)
    for i in range(-2, n_top + 2):
        xa = x0 + i * step
        edge += " Q%g,%g %g,0" % (xa + step / 2.0, heights[((i % n_top) * 5) % 4] * 2, xa + step)
    ta, tb = p["top"]
    out.append('<path d="%s L%g,-16 L%g,-16 Z" fill="%s"/>' % (
        edge, x0 + W + 2 * step, x0 - 2 * step, d.lin([(0, ta), (1, tb)], 0, 1, 0, 0)))
    out.append('<path d="%s" fill="none" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
               % (edge, p["edge"]))
    out.append('<path d="%s" fill="none" stroke="%s" stroke-width="2.5" opacity="0.8" '
               'transform="translate(0,-4)"/>' % (edge, p["edge_light"]))
    # small things on the surface band, wrapped at the edges
    for i in range(16):
        x = x0 + (i + rnd.uniform(0.1, 0.9)) * W / 16.0
        y = rnd.uniform(-22, -8)
        for dx in (0, -W, W):
            xx = x + dx
            if not left - 8 < xx < right + 8:
                continue
            if band == "autumn":
                col = ("#d0482a", "#e8b33c", "#a2321d", "#f08a3c")[i % 4]
                out.append('<ellipse cx="%.1f" cy="%.1f" rx="5" ry="2.6" fill="%s" '
                           'transform="rotate(%d %.1f %.1f)"/>' % (xx, y, col, (i * 47) % 180, xx, y))
            elif band == "dusk":
                out.append('<path d="M%.1f,%.1f q6,3 12,0" fill="none" stroke="#c48a4c" '
                           'stroke-width="2" stroke-linecap="round" opacity="0.7"/>' % (xx - 6, y))
            else:
                out.append('<circle cx="%.1f" cy="%.1f" r="1.6" fill="#ffffff"/>' % (xx, y + 8))
                out.append('<circle cx="%.1f" cy="%.1f" r="1.2" fill="#9fb4dc"/>' % (xx + 9, y))
    names = {"autumn": "leaf litter over the earth", "dusk": "sand over sandstone",
             "snow": "snow over frozen earth"}
    reg.world("ground_" + band, d, "".join(out), (left, bottom_y, right, top_y),
              points={"surface_left": (x0, 0), "surface_right": (x0 + W, 0)},
              note="ground strip of %s; placed and tiled like 'ground'" % names[band],
              extra={"fill_below": p["soil"], "period": W})


def band_soil(reg, band):
    p = PALETTES[band]
    d = Defs("bo" + band[0])
    rnd = random.Random(61 + len(band))
    S = 512
    out = ['<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (S, S, p["soil"])]
    items = [("patch", rnd.uniform(0, S), rnd.uniform(0, S), rnd.uniform(30, 70),
              rnd.choice(p["soil_patch"])) for _ in range(14)]
    items += [("pebble", rnd.uniform(0, S), rnd.uniform(0, S), rnd.uniform(2, 4.5), p["strata"])
              for _ in range(36)]
    items += [("stone", rnd.uniform(0, S), rnd.uniform(0, S), rnd.uniform(7, 13), None)
              for _ in range(8)]
    sl, sd = p["stone"]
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
                    out.append(shaded(d, ellipse_d(xx, yy, r, r * 0.7), dgrad(d, sl, sd), width=2,
                                      stroke=OUTLINE))
    body = '<g transform="translate(%d,%d)">%s</g>' % (-S // 2, -S // 2, "".join(out))
    reg.world("soil_" + band, d, body, (-S // 2, -S // 2, S // 2, S // 2),
              note="deep earth under 'ground_%s'; tiles like 'soil'" % band,
              extra={"fill": p["soil"]})


# --- decorations: tree_decor, bush and flowers of each band -------------------------------

def _blob_bush(d, blobs, base, dark, light, outline, berries=None):
    shape_all = "".join('<circle cx="%g" cy="%g" r="%g"/>' % b for b in blobs)
    c = d.clip(shape_all)
    cut = d.clip('<rect x="-90" y="0" width="180" height="120"/>')
    out = ['<g clip-path="%s">' % cut,
           '<g fill="%s" stroke="%s" stroke-width="6">%s</g>' % (dark, outline, shape_all),
           '<g fill="%s">%s</g>' % (base, shape_all),
           '<g clip-path="%s">%s</g>' % (c, "".join(
               '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (x - r * 0.25, y + r * 0.3, r * 0.62,
                                                               light) for (x, y, r) in blobs)),
           '</g>']
    for (x, y, col) in berries or ():
        out.append('<circle cx="%g" cy="%g" r="4" fill="%s" stroke="%s" stroke-width="1.4"/>'
                   % (x, y, col, OUTLINE))
    return "".join(out)


BUSH_BLOBS = [(-40, 28, 28), (-8, 44, 36), (30, 34, 30), (52, 20, 20), (-58, 16, 18), (8, 22, 30)]


def band_decor(reg, band):
    rnd = random.Random(71 + len(band))
    d = Defs("dt" + band[0])
    if band == "autumn":
        # golden rather than orange, so the archer's brown leather stands out against it
        tree = _tree_round(d, 0, 0, 300, "#f0b73a", "#d08a1e", "#fbd978", rnd, outline=OUTLINE, w=3)
    elif band == "dusk":
        tree = _cactus(0, 0, 260, col="#5f9e4f", outline=OUTLINE, w=3)
    else:
        # slate blue, so the archer's green never melts into a pine behind him
        tree = _snowy_pine(d, 0, 0, 320, "#34587e", "#243f5e", "#5a7fa6", OUTLINE, 3)
    reg.world("tree_decor_" + band, d, tree, (-170, -10, 170, 340), auto=True,
              note="the band's tree, about 3 units tall; pivot at the bottom centre")

    d = Defs("db" + band[0])
    if band == "autumn":
        bush = _blob_bush(d, BUSH_BLOBS, "#c9502c", "#9c3a1f", "#ee8a52", "#6b2a16",
                          berries=[(-20, 50, "#ffd43b"), (18, 44, "#ffd43b"), (40, 30, "#ffd43b")])
    elif band == "dusk":  # a heap of sandstone boulders
        parts = []
        for (x, y, rx, ry) in [(-36, 22, 34, 24), (24, 30, 40, 30), (-4, 14, 30, 16), (56, 14, 22, 14)]:
            parts.append(shaded(d, ellipse_d(x, y, rx, ry), dgrad(d, "#e2a077", "#a85d45"),
                                width=3, stroke=OUTLINE, light="#f4c39c",
                                light_d=ellipse_d(x - rx * 0.3, y + ry * 0.35, rx * 0.4, ry * 0.3)))
        cut = d.clip('<rect x="-90" y="0" width="180" height="120"/>')
        bush = '<g clip-path="%s">%s</g>' % (cut, "".join(parts))
    else:
        bush = _blob_bush(d, BUSH_BLOBS, "#eef4ff", "#b7c6e2", "#ffffff", "#4c5f85",
                          berries=[(-20, 50, "#d8343a"), (18, 44, "#d8343a")])
    reg.world("bush_" + band, d, bush, (-90, -2, 90, 90), auto=True,
              note="the band's bush; pivot at the bottom centre")

    d = Defs("df" + band[0])
    out = []
    if band == "autumn":  # toadstools
        for (x, h, r) in [(-14, 26, 15), (10, 18, 11), (24, 12, 7)]:
            out.append(shape(svg.rrect_d(x - r * 0.3, 0, r * 0.6, h, r * 0.25), "#f4ead8", OUTLINE, 2))
            cap = "M%g,%g Q%g,%g %g,%g Z" % (x - r, h - 2, x, h + r * 1.5, x + r, h - 2)
            out.append(shape(cap, "#d8343a", OUTLINE, 2))
            for (dx, dy) in [(-0.4, 0.35), (0.25, 0.5), (0.05, 0.2)]:
                out.append('<circle cx="%g" cy="%g" r="%g" fill="#ffffff"/>' % (
                    x + dx * r, h + dy * r, r * 0.14))
    elif band == "dusk":  # a prickly pear in flower
        for (x, y, rx, ry, a) in [(0, 18, 13, 18, 0), (-15, 40, 10, 14, -25), (14, 42, 10, 13, 25)]:
            out.append('<g transform="rotate(%d %g %g)">%s</g>' % (-a, x, y, shaded(
                d, ellipse_d(x, y, rx, ry), dgrad(d, "#7fbf5f", "#4f8f3f"), width=2)))
        for (x, y) in [(-19, 55), (18, 56), (3, 37)]:
            out.append('<circle cx="%g" cy="%g" r="4.5" fill="#ff6fa8" stroke="%s" '
                       'stroke-width="1.3"/>' % (x, y, OUTLINE))
    else:  # a small snowman with a scarf
        out.append(shaded(d, ellipse_d(0, 17, 19, 17), dgrad(d, "#ffffff", "#c7d4ea"), width=2.5))
        out.append(shaded(d, ellipse_d(0, 44, 13, 12), dgrad(d, "#ffffff", "#c7d4ea"), width=2.5))
        out.append(shape("M-11,35 Q0,31 11,35 L12,39 Q0,35 -12,39 Z M6,36 L10,24 L14,25 L10,37 Z",
                         "#e8352b", OUTLINE, 1.8))
        out.append('<circle cx="-4" cy="47" r="1.8" fill="%s"/><circle cx="4" cy="47" r="1.8" '
                   'fill="%s"/>' % (OUTLINE, OUTLINE))
        out.append(shape("M0,43 L9,41 L0,40 Z", "#ff9f1c", OUTLINE, 1.2))
    reg.world("flowers_" + band, d, "".join(out), (-40, -2, 40, 70), auto=True,
              note="the band's small ground decoration; pivot at the bottom centre")


def band_assets(reg):
    for band in BANDS:
        band_sky(reg, band)
        band_hills(reg, band)
        band_ground(reg, band)
        band_soil(reg, band)
        band_decor(reg, band)
