"""Interface pictures for a 1280x720 canvas, drawn at 2x (flat y-down SVG)."""

import math

from . import svg, props
from .svg import OUTLINE, Defs, rrect_d

UW = 6  # outline width at 2x
FONT = 'font-family="DejaVu Sans" font-weight="bold"'

BUTTON_COLOURS = {
    "orange": ("#ffd36b", "#ffa21f", "#f07c00", "#b85600"),
    "green": ("#b4f06a", "#6fcf3a", "#45a726", "#2c7418"),
}


# --- buttons -------------------------------------------------------------------------------

def _button(d, x, y, w, h, r, colours, edge=12):
    light, base, deep, edge_col = colours
    face = d.lin([(0, light), (0.55, base), (1, deep)], 0, 0, 0, 1)
    gloss = d.lin([(0, "#ffffff", 0.75), (1, "#ffffff", 0.08)], 0, 0, 0, 1)
    out = [
        # shadow under the button
        '<path d="%s" fill="#000000" opacity="0.18"/>' % rrect_d(x + 2, y + 6, w - 4, h - 6, r),
        # bottom edge and outline
        '<path d="%s" fill="%s" stroke="%s" stroke-width="%d"/>' % (rrect_d(x, y, w, h - 4, r),
                                                                   edge_col, OUTLINE, UW),
        # face
        '<path d="%s" fill="%s"/>' % (rrect_d(x + UW / 2.0, y + UW / 2.0, w - UW, h - 4 - UW - edge,
                                              r - UW / 2.0), face),
        # gloss band over the top half
        '<path d="%s" fill="%s"/>' % (rrect_d(x + r * 0.45, y + UW + 5, w - r * 0.9,
                                              (h - edge) * 0.36, (h - edge) * 0.18), gloss),
        # sparkle
        '<circle cx="%g" cy="%g" r="%g" fill="#ffffff" opacity="0.9"/>' % (
            x + r * 0.55, y + UW + 5 + (h - edge) * 0.18, max(3.5, h * 0.035)),
        # a soft lower rim light
        '<path d="%s" fill="none" stroke="#ffffff" stroke-width="3" opacity="0.25"/>' % rrect_d(
            x + UW + 3, y + UW + 3, w - 2 * UW - 6, h - 4 - 2 * UW - edge - 6, r - UW - 3),
    ]
    return "".join(out)


def buttons(reg):
    for name, cols in BUTTON_COLOURS.items():
        d = Defs("bp")
        reg.ui("button_pill_" + name, d, _button(d, 4, 4, 412, 122, 59, cols), 420, 130,
               border=[66, 64, 66, 64],
               note="pill button (%s); because of the thick bottom edge the face's centre is "
                    "face_offset (sprite pixels, y up) from the picture's centre: put labels "
                    "there" % name,
               extra={"face_offset": [0, 8]})
        d = Defs("br")
        reg.ui("button_round_" + name, d, _button(d, 4, 4, 142, 142, 71, cols), 150, 150,
               note="round icon button (%s); icons go on the face's centre, face_offset "
                    "(sprite pixels, y up) from the picture's centre" % name,
               extra={"face_offset": [0, 8]})


# --- white icons (100x100 at 2x), each with a soft shadow below --------------------------

def _star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def _poly(pts):
    return "M" + " L".join(svg.pt(p) for p in pts) + " Z"


def _glyph(name, d):
    """Icon content in white on a 100x100 box; cut-outs through masks. Returns markup."""
    W = "#ffffff"
    S = 'stroke-linejoin="round" stroke-linecap="round"'
    if name == "play":
        return '<path d="M38,26 L76,50 L38,74 Z" fill="%s" stroke="%s" stroke-width="12" %s/>' % (W, W, S)
    if name in ("sound_on", "sound_off"):
        spk = ('<path d="M18,40 L32,40 L50,24 L50,76 L32,60 L18,60 Z" fill="%s" stroke="%s" '
               'stroke-width="8" %s/>' % (W, W, S))
        if name == "sound_on":
            return spk + ('<path d="M62,38 Q70,50 62,62 M71,28 Q86,50 71,72" fill="none" '
                          'stroke="%s" stroke-width="8" %s/>' % (W, S))
        return spk + ('<path d="M62,38 L84,62 M84,38 L62,62" fill="none" stroke="%s" '
                      'stroke-width="9" %s/>' % (W, S))
    if name == "star":
        return '<path d="%s" fill="%s" stroke="%s" stroke-width="8" %s/>' % (
            _poly(_star_points(50, 53, 36, 16)), W, W, S)
    if name == "share":
        return ('<path d="M30,50 L70,28 M30,50 L70,72" stroke="%s" stroke-width="8" fill="none" %s/>'
                '<circle cx="30" cy="50" r="12" fill="%s"/><circle cx="70" cy="27" r="12" fill="%s"/>'
                '<circle cx="70" cy="73" r="12" fill="%s"/>' % (W, S, W, W, W))
    if name == "shield":
        m = d.uid("m")
        d.add('<mask id="%s"><rect width="100" height="100" fill="#fff"/>'
              '<path d="M36,50 L46,60 L66,38" fill="none" stroke="#000" stroke-width="9" %s/></mask>'
              % (m, S))
        return ('<path d="M50,16 L80,26 C80,54 70,72 50,84 C30,72 20,54 20,26 Z" fill="%s" '
                'stroke="%s" stroke-width="6" %s mask="url(#%s)"/>' % (W, W, S, m))
    if name == "trophy":
        return ('<path d="M30,20 L70,20 L70,40 C70,54 60,62 50,62 C40,62 30,54 30,40 Z" fill="%s" '
                'stroke="%s" stroke-width="6" %s/>'
                '<path d="M30,28 C16,28 16,48 32,50 M70,28 C84,28 84,48 68,50" fill="none" '
                'stroke="%s" stroke-width="7" %s/>'
                '<path d="M46,60 L54,60 L56,72 L44,72 Z" fill="%s" stroke="%s" stroke-width="4" %s/>'
                '<path d="M32,76 L68,76 L68,84 L32,84 Z" fill="%s" stroke="%s" stroke-width="6" %s/>'
                % (W, W, S, W, S, W, W, S, W, W, S))
    if name == "medal":
        m = d.uid("m")
        d.add('<mask id="%s"><rect width="100" height="100" fill="#fff"/>'
              '<path d="%s" fill="#000"/></mask>' % (m, _poly(_star_points(50, 64, 13, 6))))
        return ('<path d="M30,12 L44,12 L56,40 L44,46 Z M70,12 L56,12 L44,40 L56,46 Z" fill="%s" '
                'stroke="%s" stroke-width="5" %s/>'
                '<circle cx="50" cy="64" r="24" fill="%s" mask="url(#%s)"/>' % (W, W, S, W, m))
    if name == "more_games":
        return "".join('<rect x="%d" y="%d" width="30" height="30" rx="8" fill="%s"/>' % (x, y, W)
                       for x in (17, 53) for y in (17, 53))
    if name == "exit":
        return ('<path d="M54,30 L54,18 L22,18 L22,82 L54,82 L54,70" fill="none" stroke="%s" '
                'stroke-width="8" %s/>'
                '<path d="M38,50 L82,50 M68,35 L84,50 L68,65" fill="none" stroke="%s" '
                'stroke-width="10" %s/>' % (W, S, W, S))
    if name == "close":
        return ('<path d="M28,28 L72,72 M72,28 L28,72" fill="none" stroke="%s" '
                'stroke-width="13" %s/>' % (W, S))
    if name == "next":
        return ('<path d="M20,50 L72,50 M54,28 L78,50 L54,72" fill="none" stroke="%s" '
                'stroke-width="13" %s/>' % (W, S))
    if name == "retry":
        a0, a1, r = math.radians(-55), math.radians(215), 27
        x0, y0 = 50 + r * math.cos(a0), 52 + r * math.sin(a0)
        x1, y1 = 50 + r * math.cos(a1), 52 + r * math.sin(a1)
        dx, dy = math.sin(a0), -math.cos(a0)      # direction of travel at the arrow's end
        nx, ny = -dy, dx
        head = _poly([(x0 + dx * 16, y0 + dy * 16), (x0 + nx * 14 - dx * 4, y0 + ny * 14 - dy * 4),
                      (x0 - nx * 14 - dx * 4, y0 - ny * 14 - dy * 4)])
        return ('<path d="M%.1f,%.1f A%d,%d 0 1 0 %.1f,%.1f" fill="none" stroke="%s" '
                'stroke-width="11" %s/><path d="%s" fill="%s" stroke="%s" stroke-width="5" %s/>'
                % (x1, y1, r, r, x0, y0, W, S, head, W, W, S))
    if name == "home":
        m = d.uid("m")
        d.add('<mask id="%s"><rect width="100" height="100" fill="#fff"/>'
              '<rect x="43" y="58" width="14" height="24" rx="3" fill="#000"/></mask>' % m)
        return ('<path d="M50,16 L86,48 L76,48 L76,82 L24,82 L24,48 L14,48 Z" fill="%s" '
                'stroke="%s" stroke-width="6" %s mask="url(#%s)"/>' % (W, W, S, m))
    if name == "video":
        m = d.uid("m")
        d.add('<mask id="%s"><rect width="100" height="100" fill="#fff"/>'
              '<path d="M32,38 L50,50 L32,62 Z" fill="#000" stroke="#000" stroke-width="4" %s/>'
              '</mask>' % (m, S))
        return ('<g mask="url(#%s)"><rect x="12" y="26" width="54" height="48" rx="10" fill="%s"/>'
                '</g><path d="M70,44 L88,32 L88,68 L70,56 Z" fill="%s" stroke="%s" stroke-width="5" %s/>'
                % (m, W, W, W, S))
    raise KeyError(name)


ICONS = ["play", "sound_on", "sound_off", "star", "share", "shield", "trophy", "medal",
         "more_games", "exit", "close", "next", "retry", "home", "video"]
ICON_MEANING = {
    "play": "play", "sound_on": "sound on", "sound_off": "sound off", "star": "rate the game",
    "share": "share", "shield": "privacy", "trophy": "leaderboard", "medal": "achievements / rank",
    "more_games": "more games", "exit": "exit", "close": "close (an X)", "next": "next level",
    "retry": "retry / continue",
    "home": "back to the menu", "video": "watch a video for a free continue",
}


def icons(reg):
    for name in ICONS:
        d = Defs("ic")
        g = _glyph(name, d)
        shadow = '<g transform="translate(0,4)" opacity="0.28"><g filter="none">%s</g></g>' % (
            g.replace("#ffffff", "#3b1a00"))
        body = shadow + g
        reg.ui("icon_" + name, d, body, 100, 100,
               note="white icon: %s; draw centred on a round button's face" % ICON_MEANING[name])


# --- panel, ribbons, stars -----------------------------------------------------------------

def panel(reg):
    d = Defs("pn")
    w, h = 900, 640
    wood = d.lin([(0, "#c98a4e"), (0.5, "#a8693a"), (1, "#7d4a24")], 0, 0, 0, 1)
    paper = d.rad([(0, "#fffaf0"), (0.65, "#fbefd2"), (1, "#efd9a6")], cx=0.5, cy=0.42, r=0.75)
    out = ['<path d="%s" fill="#000" opacity="0.22"/>' % rrect_d(8, 16, w - 16, h - 20, 54),
           '<path d="%s" fill="%s" stroke="%s" stroke-width="%d"/>' % (rrect_d(4, 4, w - 8, h - 14, 54),
                                                                      wood, OUTLINE, UW),
           # darker lower lip of the frame
           '<path d="%s" fill="none" stroke="#5e3414" stroke-width="6" opacity="0.6"/>' % rrect_d(
               12, 14, w - 24, h - 34, 48)]
    # wood grain along the frame
    for i, yy in enumerate((22, 40, h - 52, h - 32)):
        out.append('<path d="M70,%d C250,%d 420,%d 600,%d S820,%d 840,%d" fill="none" '
                   'stroke="#6e3f1b" stroke-width="2.5" opacity="0.35"/>'
                   % (yy, yy - 4, yy + 5, yy - 2, yy + 4, yy))
    for xx in (22, 40, w - 42, w - 24):
        out.append('<path d="M%d,80 C%d,240 %d,380 %d,540" fill="none" stroke="#6e3f1b" '
                   'stroke-width="2.5" opacity="0.3"/>' % (xx, xx + 3, xx - 3, xx))
    out.append('<path d="%s" fill="none" stroke="#f0c085" stroke-width="3" opacity="0.6"/>'
               % rrect_d(10, 9, w - 20, h - 26, 50))
    # parchment
    out.append('<path d="%s" fill="%s" stroke="%s" stroke-width="4"/>' % (
        rrect_d(52, 52, w - 104, h - 118, 30), paper, "#6e3f1b"))
    out.append('<path d="%s" fill="none" stroke="#d9b77a" stroke-width="6" opacity="0.55"/>'
               % rrect_d(60, 60, w - 120, h - 134, 24))
    # studs in the frame's corners
    for (x, y) in ((30, 30), (w - 30, 30), (30, h - 40), (w - 30, h - 40)):
        out.append('<circle cx="%d" cy="%d" r="11" fill="%s" stroke="%s" stroke-width="3"/>'
                   '<circle cx="%d" cy="%d" r="4" fill="#fff7d0"/>'
                   % (x, y, d.rad([(0, "#ffe27a"), (1, "#d79b18")]), OUTLINE, x - 3, y - 3))
    reg.ui("panel", d, "".join(out), w, h, border=[80, 90, 80, 80],
           note="wood-framed parchment panel; the parchment lies inside content_margins "
                "([left, bottom, right, top] in sprite pixels)",
           extra={"content_margins": [52, 66, 52, 52]})


RIBBONS = {
    "perfect": ("PERFECT!", ("#7ee04e", "#45a726", "#2c7418", "#1f5a10")),
    "missed": ("MISSED!", ("#7cc0ff", "#3d8de0", "#2462b0", "#173f78")),
    "ouch": ("OUCH!", ("#ff7a6a", "#e8352b", "#b01f1a", "#7a120f")),
}


def ribbon(reg, key, folder="UI", spec=None, size=None):
    """spec: (text, colours) for a ribbon that is not one of RIBBONS; size: of the title."""
    text, (light, base, deep, fold) = spec or RIBBONS[key]
    d = Defs("rb")
    w, h = 760, 200
    face = d.lin([(0, light), (0.5, base), (1, deep)], 0, 0, 0, 1)
    tail = d.lin([(0, base), (1, deep)], 0, 0, 0, 1)
    out = []
    # tails behind
    for side in (-1, 1):
        def X(x):
            return x if side < 0 else w - x
        tl = "M%g,76 L%g,76 L%g,176 L%g,176 L%g,126 Z" % (X(150), X(8), X(8), X(150), X(40))
        tl = "M%g,70 L%g,70 L%g,122 L%g,174 L%g,174 Z" % (X(150), X(10), X(46), X(10), X(150))
        out.append('<path d="%s" fill="%s" stroke="%s" stroke-width="%d" stroke-linejoin="round"/>'
                   % (tl, tail, OUTLINE, UW))
        fd = "M%g,150 L%g,174 L%g,150 Z" % (X(96), X(150), X(150))
        out.append('<path d="%s" fill="%s" stroke="%s" stroke-width="%d" stroke-linejoin="round"/>'
                   % (fd, fold, OUTLINE, UW - 2))
    # the main band, gently arched
    band = "M96,38 Q380,8 664,38 L664,150 Q380,120 96,150 Z"
    out.append('<path d="%s" fill="#000" opacity="0.2" transform="translate(0,8)"/>' % band)
    out.append('<path d="%s" fill="%s" stroke="%s" stroke-width="%d" stroke-linejoin="round"/>'
               % (band, face, OUTLINE, UW))
    out.append('<path d="M112,52 Q380,24 648,52" fill="none" stroke="#ffffff" stroke-width="5" '
               'opacity="0.45" stroke-linecap="round"/>')
    out.append('<path d="M112,136 Q380,108 648,136" fill="none" stroke="%s" stroke-width="4" '
               'opacity="0.5" stroke-linecap="round" stroke-dasharray="14 10"/>' % fold)
    out.append('<path d="M112,58 Q380,30 648,58" fill="none" stroke="%s" stroke-width="3" '
               'opacity="0.35" stroke-linecap="round" stroke-dasharray="14 10"/>' % fold)
    # the title
    ty = 116
    size = size or (78 if len(text) > 6 else 84)
    common = '%s font-size="%d" text-anchor="middle" x="380" y="%d" letter-spacing="2"' % (FONT, size, ty)
    out.append('<text %s fill="%s" stroke="%s" stroke-width="14" stroke-linejoin="round" '
               'transform="translate(0,6)">%s</text>' % (common, OUTLINE, OUTLINE, text))
    out.append('<text %s fill="#ffffff" stroke="%s" stroke-width="12" stroke-linejoin="round" '
               'paint-order="stroke">%s</text>' % (common, OUTLINE, text))
    tg = d.lin([(0, "#ffffff"), (1, "#fff1b8")], 0, 0, 0, 1)
    out.append('<text %s fill="%s">%s</text>' % (common, tg, text))
    reg.ui("ribbon_" + key, d, "".join(out), w, h, folder=folder,
           note="title ribbon '%s'; sits across the top edge of the panel" % text)


def _star(d, cx, cy, ro, full):
    pts = _star_points(cx, cy, ro, ro * 0.5)
    dd = _poly(pts)
    if full:
        fill = d.rad([(0, "#fff6b0"), (0.5, "#ffd23f"), (1, "#f59a00")], cx=0.42, cy=0.35, r=0.7)
        edge = "#c06a00"
    else:
        fill = d.lin([(0, "#8d7a66"), (1, "#5e4d3e")], 0, 0, 0, 1)
        edge = "#3b2e24"
    out = ['<path d="%s" fill="#000" opacity="0.2" transform="translate(0,7)" stroke="#000" '
           'stroke-width="%d" stroke-linejoin="round"/>' % (dd, UW + 4),
           '<path d="%s" fill="%s" stroke="%s" stroke-width="%d" stroke-linejoin="round"/>'
           % (dd, fill, OUTLINE, UW + 4),
           '<path d="%s" fill="none" stroke="%s" stroke-width="3" stroke-linejoin="round" '
           'opacity="0.6" transform="translate(%g,%g) scale(0.8) translate(%g,%g)"/>'
           % (dd, edge, cx, cy, -cx, -cy)]
    if full:
        out.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#ffffff" opacity="0.6" '
                   'transform="rotate(-35 %g %g)"/>' % (cx - ro * 0.22, cy - ro * 0.3, ro * 0.1,
                                                        ro * 0.2, cx - ro * 0.22, cy - ro * 0.3))
        out.append('<circle cx="%g" cy="%g" r="%g" fill="#ffffff" opacity="0.8"/>'
                   % (cx - ro * 0.34, cy - ro * 0.02, ro * 0.05))
    else:
        out.append('<path d="%s" fill="#000" opacity="0.18" transform="translate(%g,%g) '
                   'scale(0.7) translate(%g,%g)"/>' % (dd, cx, cy + 3, -cx, -cy))
    return "".join(out)


def stars(reg):
    for full in (True, False):
        d = Defs("st")
        reg.ui("star_full" if full else "star_empty", d, _star(d, 70, 72, 62, full), 140, 140,
               note=("gold star for the win panel" if full else "empty star slot"))


# --- logo -----------------------------------------------------------------------------------

def logo(reg):
    d = Defs("lg")
    w, h = 1200, 420
    out = []
    # the arrow across the top, through the apple
    ax0, ax1, ay = 80, 1140, 132
    shaft = d.lin([(0, "#f7d9a0"), (0.5, "#dba45c"), (1, "#a06a32")], 0, 0, 0, 1)
    steel = d.lin([(0, "#ffffff"), (0.5, "#c9d3de"), (1, "#6d7b8c")], 0, 0, 0, 1)
    feather = d.lin([(0, "#ff7b6b"), (1, "#c62a22")], 0, 0, 0, 1)
    tilt = -5
    arrow = []
    arrow.append('<path d="M%d,%d L%d,%d L%d,%d L%d,%d Z" fill="%s" stroke="%s" stroke-width="%d" '
                 'stroke-linejoin="round"/>' % (ax0 + 20, ay - 9, ax1 - 80, ay - 9, ax1 - 80, ay + 9,
                                               ax0 + 20, ay + 9, shaft, OUTLINE, UW))
    for sgn in (-1, 1):
        fy = ay + sgn * 9
        arrow.append('<path d="M%d,%d L%d,%d L%d,%d L%d,%d Z" fill="%s" stroke="%s" stroke-width="%d" '
                     'stroke-linejoin="round"/>' % (ax0 + 26, fy, ax0 + 6, fy + sgn * 40,
                                                    ax0 + 96, fy + sgn * 40, ax0 + 150, fy, feather,
                                                    OUTLINE, UW))
        for k in (0, 1, 2):
            x = ax0 + 50 + k * 26
            arrow.append('<path d="M%d,%d L%d,%d" stroke="#ffffff" stroke-width="3" opacity="0.55" '
                         'stroke-linecap="round"/>' % (x, fy + sgn * 4, x + 14, fy + sgn * 32))
    arrow.append('<path d="M%d,%d L%d,%d L%d,%d L%d,%d L%d,%d L%d,%d Z" fill="%s" stroke="%s" '
                 'stroke-width="%d" stroke-linejoin="round"/>' % (
                     ax1 - 90, ay - 26, ax1 - 66, ay - 12, ax1, ay, ax1 - 66, ay + 12, ax1 - 90, ay + 26,
                     ax1 - 78, ay, steel, OUTLINE, UW))
    arrow.append('<path d="M%d,%d L%d,%d" stroke="#ffffff" stroke-width="4" opacity="0.8" '
                 'stroke-linecap="round"/>' % (ax1 - 66, ay - 4, ax1 - 14, ay - 1))
    arrow.append('<rect x="%d" y="%d" width="16" height="26" rx="4" fill="#5d6b7a" stroke="%s" '
                 'stroke-width="4"/>' % (ax1 - 98, ay - 13, OUTLINE))
    out.append('<g transform="rotate(%g 600 %d)">%s' % (tilt, ay, "".join(arrow)))
    # the apple, pierced by the arrow
    ad = Defs("lga")
    apple = props.draw_apple(ad)
    d.items.extend(ad.items)
    out.append('<g transform="translate(900,%d) scale(2.9,-2.9)">%s</g>' % (ay + 4, apple))
    # juice drops at the exit wound
    for (x, y, r) in ((982, ay - 16, 8), (1004, ay - 34, 5), (978, ay + 28, 6), (1014, ay + 12, 4)):
        out.append('<circle cx="%d" cy="%d" r="%d" fill="#ff5a4e" stroke="%s" stroke-width="4"/>'
                   '<circle cx="%d" cy="%d" r="%g" fill="#ffffff" opacity="0.7"/>'
                   % (x, y, r, OUTLINE, x - r * 0.3, y - r * 0.3, r * 0.3))
    out.append('</g>')
    # the word
    size = 212
    ty = 368
    common = '%s font-size="%d" text-anchor="middle" x="600" y="%d" letter-spacing="6"' % (FONT, size, ty)
    word = "ARROW"
    grad = d.lin([(0, "#fff7a8"), (0.45, "#ffcc33"), (1, "#ff7a00")], 0, 0, 0, 1)
    out_text = [
        '<text %s fill="#7a3500" stroke="%s" stroke-width="30" stroke-linejoin="round" '
        'transform="translate(0,16)">%s</text>' % (common, OUTLINE, word),
        '<text %s fill="%s" stroke="%s" stroke-width="30" stroke-linejoin="round">%s</text>'
        % (common, OUTLINE, OUTLINE, word),
        '<text %s fill="#ffffff" stroke="#fff4d6" stroke-width="12" stroke-linejoin="round">%s</text>'
        % (common, word),
        '<text %s fill="%s">%s</text>' % (common, grad, word),
    ]
    c = d.clip('<text %s>%s</text>' % (common, word))
    gloss = d.lin([(0, "#ffffff", 0.65), (1, "#ffffff", 0.05)], 0, 0, 0, 1)
    out_text.append('<g clip-path="%s"><path d="M0,%d L1200,%d L1200,%d Q600,%d 0,%d Z" '
                    'fill="%s"/></g>' % (c, ty - 160, ty - 160, ty - 92, ty - 70, ty - 92, gloss))
    out = out_text + out
    reg.ui("logo", d, "".join(out), w, h, note="menu logo: the word ARROW with an arrow "
                                                "through an apple")


# --- HUD, loading, generic shapes -----------------------------------------------------------

def hud(reg):
    d = Defs("hu")
    w, h = 360, 110
    fill = d.lin([(0, "#34455c", 0.92), (1, "#17212e", 0.92)], 0, 0, 0, 1)
    out = ['<path d="%s" fill="#000" opacity="0.2"/>' % rrect_d(4, 10, w - 8, h - 12, 40),
           '<path d="%s" fill="%s" stroke="#0d141c" stroke-width="5"/>' % (rrect_d(4, 4, w - 8, h - 12, 40), fill),
           '<path d="%s" fill="none" stroke="#ffffff" stroke-width="3" opacity="0.35"/>'
           % rrect_d(10, 10, w - 20, h - 24, 34),
           '<path d="%s" fill="#ffffff" opacity="0.08"/>' % rrect_d(14, 12, w - 28, (h - 24) * 0.42, 20)]
    reg.ui("hud_label", d, "".join(out), w, h, border=[46, 50, 46, 46],
           note="dark rounded label for the level and distance texts (white text reads well)")


def spinner(reg):
    d = Defs("sp")
    s = 128
    c, r = 64, 46
    out = []
    n = 36
    span = 300.0
    for i in range(n):
        a0 = math.radians(-90 + span * i / n)
        a1 = math.radians(-90 + span * (i + 1) / n + 0.8)
        op = 0.08 + 0.92 * (i / float(n - 1)) ** 1.6
        out.append('<path d="M%.2f,%.2f A%d,%d 0 0 1 %.2f,%.2f" fill="none" stroke="#ffffff" '
                   'stroke-width="14" opacity="%.3f"/>' % (c + r * math.cos(a0), c + r * math.sin(a0),
                                                           r, r, c + r * math.cos(a1), c + r * math.sin(a1), op))
    a = math.radians(-90 + span)
    out.append('<circle cx="%.2f" cy="%.2f" r="9" fill="#ffffff"/>' % (c + r * math.cos(a), c + r * math.sin(a)))
    reg.ui("spinner", d, "".join(out), s, s,
           note="white loading ring (tintable); rotate it about its centre; also for the SDK's "
                "loading overlay")


def loading_card(reg):
    d = Defs("lc")
    w, h = 400, 260
    fill = d.lin([(0, "#2c3a4e", 0.94), (1, "#141c27", 0.94)], 0, 0, 0, 1)
    out = ['<path d="%s" fill="#000" opacity="0.25"/>' % rrect_d(6, 12, w - 12, h - 14, 36),
           '<path d="%s" fill="%s" stroke="#0b1118" stroke-width="5"/>' % (rrect_d(5, 5, w - 10, h - 14, 36), fill),
           '<path d="%s" fill="none" stroke="#ffffff" stroke-width="3" opacity="0.25"/>'
           % rrect_d(12, 12, w - 24, h - 28, 30)]
    reg.ui("loading_card", d, "".join(out), w, h, border=[44, 48, 44, 44],
           note="small dark rounded card behind the spinner and a 'Loading...' text")


def generic(reg):
    d = Defs("gn")
    reg.ui("rounded_rect_white", d, '<path d="%s" fill="#ffffff"/>' % rrect_d(0, 0, 64, 64, 20),
           64, 64, border=[24, 24, 24, 24], note="white 9-slice rounded rectangle (tint it)")
    d = Defs("px")
    reg.ui("pixel_white", d, '<rect width="1" height="1" fill="#ffffff"/>', 1, 1, scale=1,
           note="1x1 white pixel for tinted shapes")


def ui_assets(reg):
    buttons(reg)
    icons(reg)
    panel(reg)
    for key in RIBBONS:
        ribbon(reg, key)
    stars(reg)
    logo(reg)
    hud(reg)
    spinner(reg)
    loading_card(reg)
    generic(reg)
