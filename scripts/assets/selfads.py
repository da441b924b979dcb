"""Self-promotion pictures: an icon and a large picture for each of the maker's other games in
the shipped catalogue, the three fallbacks, and the parts of the self-ad panels (close button,
count-down ring, frames). Flat y-down SVG like the rest of the interface."""

import math

from . import props, selfads_layouts, ui
from .svg import OUTLINE, Defs, rrect_d
from .ui import FONT, UW

FOLDER = "SelfAds/Image"

# name, title lines, background colours (top, bottom), accent
GAMES = [
    ("orchard_dash", ("ORCHARD", "DASH"), ("#9be15d", "#2f9e44"), "#ffe066"),
    ("lantern_keep", ("LANTERN", "KEEP"), ("#5a4fcf", "#1b1446"), "#ffd43b"),
    ("puddle_hop", ("PUDDLE", "HOP"), ("#63e6be", "#0c8599"), "#b2f2bb"),
    ("kite_harbor", ("KITE", "HARBOR"), ("#74c0fc", "#1971c2"), "#ff922b"),
    ("comet_chef", ("COMET", "CHEF"), ("#ffa94d", "#d9480f"), "#fff3bf"),
    ("pebble_pirates", ("PEBBLE", "PIRATES"), ("#4dabf7", "#0b3d6e"), "#f8f0e3"),
]

# pictures drawn to their edges (backgrounds); the edge check leaves them out
FULL_BLEED = {g[0] + "_image" for g in GAMES} | {"DefaultImage1", "DefaultImage2", "sa_dim"}


# --- motifs: drawn in a 200 x 200 box, centre (100, 100) -----------------------------------

def _s(d, fill, width=UW, extra=""):
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" ' \
           'stroke-linecap="round" %s/>' % (d, fill, OUTLINE, width, extra)


def _apple(d):
    ad = Defs("saa")
    body = props.draw_apple(ad)
    d.items.extend(ad.items)
    lines = "".join('<path d="M%d,%d L%d,%d" stroke="#ffffff" stroke-width="9" opacity="0.75" '
                    'stroke-linecap="round"/>' % (x, y, x + 34, y) for x, y in
                    ((14, 78), (4, 104), (16, 130)))
    return lines + '<g transform="translate(112,104) scale(2.7,-2.7)">%s</g>' % body


def _lantern(d):
    stone = d.lin([(0, "#d0c4b0"), (1, "#8a7e6c")], 0, 0, 1, 0)
    glow = d.rad([(0, "#fff9db"), (0.5, "#ffd43b", 0.9), (1, "#ffd43b", 0)])
    out = ['<circle cx="148" cy="48" r="20" fill="#fff4c4" stroke="%s" stroke-width="5"/>' % OUTLINE,
           '<circle cx="156" cy="42" r="17" fill="#3b2a8a"/>']
    tower = "M62,176 L62,74 L56,74 L56,50 L70,50 L70,60 L82,60 L82,50 L96,50 L96,60 L108,60 " \
            "L108,50 L122,50 L122,60 L134,60 L134,50 L146,50 L146,74 L140,74 L140,176 Z"
    out.append(_s(tower, stone))
    out.append('<circle cx="101" cy="112" r="40" fill="%s"/>' % glow)
    out.append(_s(rrect_d(86, 92, 30, 42, 14), "#ffd43b", 5))
    out.append('<path d="M101,94 L101,132 M88,112 L114,112" stroke="%s" stroke-width="4"/>' % OUTLINE)
    out.append(_s("M86,176 L86,154 Q101,138 116,154 L116,176 Z", "#6b4226", 5))
    return "".join(out)


def _frog(d):
    skin = d.rad([(0, "#b2f2bb"), (0.6, "#51cf66"), (1, "#2b8a3e")], cx=0.45, cy=0.35, r=0.7)
    pad = d.lin([(0, "#69db7c"), (1, "#2f9e44")], 0, 0, 0, 1)
    out = [_s("M18,150 A82,30 0 1 0 182,150 A82,30 0 1 0 18,150 Z M100,150 L176,134 L170,158 Z",
              pad, 5),
           _s("M40,136 C36,96 64,74 100,74 C136,74 164,96 160,136 C150,156 50,156 40,136 Z", skin),
           _s("M52,84 A20,20 0 1 1 92,84 A20,20 0 1 1 52,84 Z", skin),
           _s("M108,84 A20,20 0 1 1 148,84 A20,20 0 1 1 108,84 Z", skin)]
    for cx in (72, 128):
        out.append('<circle cx="%d" cy="84" r="12" fill="#ffffff" stroke="%s" stroke-width="3"/>'
                   '<circle cx="%d" cy="86" r="6.5" fill="%s"/><circle cx="%d" cy="82" r="2.5" '
                   'fill="#ffffff"/>' % (cx, OUTLINE, cx + 2, OUTLINE, cx))
    out.append('<path d="M68,118 Q100,138 132,118" fill="none" stroke="%s" stroke-width="5" '
               'stroke-linecap="round"/>' % OUTLINE)
    out.append('<circle cx="60" cy="118" r="7" fill="#ff8787" opacity="0.7"/>'
               '<circle cx="140" cy="118" r="7" fill="#ff8787" opacity="0.7"/>')
    return "".join(out)


def _kite(d):
    a = d.lin([(0, "#ffd8a8"), (1, "#ff922b")], 0, 0, 1, 1)
    b = d.lin([(0, "#ff8787"), (1, "#e03131")], 0, 0, 1, 1)
    out = ['<path d="M100,112 C110,140 84,150 96,176 C104,192 124,186 132,196" fill="none" '
           'stroke="%s" stroke-width="4"/>' % OUTLINE]
    for x, y, r in ((100, 146, 7), (104, 170, 7)):
        out.append(_s("M%d,%d l-%d,-%d l%d,-%d l%d,%d Z" % (x, y, r * 2, r, r * 2, r, r * 2, r),
                      "#ffe066", 3))
    out.append(_s("M100,18 L150,68 L100,112 L50,68 Z", a))
    out.append(_s("M100,18 L150,68 L100,68 Z", b, 4))
    out.append(_s("M100,68 L100,112 L50,68 Z", b, 4))
    out.append('<path d="M100,18 L100,112 M50,68 L150,68" stroke="%s" stroke-width="4"/>' % OUTLINE)
    return "".join(out)


def _chef(d):
    hat = d.lin([(0, "#ffffff"), (1, "#dee2e6")], 0, 0, 0, 1)
    tail = d.lin([(0, "#fff3bf", 0), (1, "#ffd43b")], 0, 0, 1, 0)
    out = ['<path d="M8,60 Q70,40 128,46 L132,74 Q70,72 8,60 Z" fill="%s"/>' % tail,
           _s("M116,60 l10,-24 l10,24 l24,4 l-18,16 l6,24 l-22,-12 l-22,12 l6,-24 l-18,-16 Z",
              "#ffd43b", 5),
           _s("M56,176 L56,132 C28,128 22,92 48,84 C50,58 86,52 96,72 C108,52 146,60 142,90 "
              "C164,98 158,132 134,132 L134,176 Z", hat),
           _s(rrect_d(52, 150, 86, 28, 8), "#f1f3f5", 5),
           '<path d="M74,134 L74,150 M96,130 L96,150 M118,134 L118,150" stroke="#adb5bd" '
           'stroke-width="4" stroke-linecap="round"/>']
    return "".join(out)


def _pirates(d):
    hull = d.lin([(0, "#a0522d"), (1, "#5c2e12")], 0, 0, 0, 1)
    sail = d.lin([(0, "#ffffff"), (1, "#e9dcc3")], 0, 0, 1, 0)
    out = ['<path d="M100,26 L100,150" stroke="%s" stroke-width="7" stroke-linecap="round"/>' % OUTLINE,
           _s("M104,34 Q150,66 104,120 Z", sail),
           _s("M96,44 Q56,78 96,120 Z", sail),
           _s("M100,26 L132,34 L100,42 Z", "#e03131", 4),
           _s("M28,130 L172,130 Q160,170 118,172 L82,172 Q40,170 28,130 Z", hull)]
    for x in (62, 100, 138):
        out.append('<circle cx="%d" cy="146" r="7" fill="#c7b299" stroke="%s" stroke-width="3"/>'
                   % (x, OUTLINE))
    out.append('<circle cx="112" cy="78" r="8" fill="#868e96" stroke="%s" stroke-width="3"/>' % OUTLINE)
    return "".join(out)


def _more(d):
    cols = ("#ff922b", "#51cf66", "#4dabf7", "#ffd43b")
    out = []
    for i, (x, y) in enumerate(((46, 46), (106, 46), (46, 106), (106, 106))):
        out.append(_s(rrect_d(x, y, 48, 48, 12), cols[i], 5))
        out.append('<path d="%s" fill="#ffffff" opacity="0.4"/>' % rrect_d(x + 8, y + 6, 32, 12, 6))
    return "".join(out)


# motifs that stand on water: waves across the bottom of their picture
ON_WATER = {"kite_harbor", "pebble_pirates"}


def _waves(y, width, step=50, opacity=0.5):
    path = "M0,%d" % y
    for x in range(0, width, step):
        path += " Q%d,%d %d,%d" % (x + step / 2, y - 12, x + step, y)
    return '<path d="%s L%d,%d L0,%d Z" fill="#ffffff" opacity="%g"/>' % (
        path, width, y + 400, y + 400, opacity)


MOTIFS = {"orchard_dash": _apple, "lantern_keep": _lantern, "puddle_hop": _frog,
          "kite_harbor": _kite, "comet_chef": _chef, "pebble_pirates": _pirates, "more": _more}


# --- icons and pictures ------------------------------------------------------------------

def _icon(reg, name, motif, colours, note):
    d = Defs("si")
    s = 200
    top, bottom = colours
    bg = d.lin([(0, top), (1, bottom)], 0, 0, 0, 1)
    clip = d.clip('<path d="%s"/>' % rrect_d(10, 8, s - 20, s - 22, 40))
    gloss = d.lin([(0, "#ffffff", 0.55), (1, "#ffffff", 0.0)], 0, 0, 0, 1)
    out = ['<path d="%s" fill="#000" opacity="0.22"/>' % rrect_d(10, 16, s - 20, s - 22, 40),
           '<path d="%s" fill="%s"/>' % (rrect_d(10, 8, s - 20, s - 22, 40), bg),
           '<g clip-path="%s">%s<g transform="translate(22,20) scale(0.78)">%s</g>'
           '<path d="M0,0 L200,0 L200,60 Q100,82 0,60 Z" fill="%s"/></g>'
           % (clip, _waves(162, 200) if motif in ON_WATER else "", MOTIFS[motif](d), gloss),
           '<path d="%s" fill="none" stroke="%s" stroke-width="%d"/>'
           % (rrect_d(10, 8, s - 20, s - 22, 40), OUTLINE, UW)]
    reg.ui(name, d, "".join(out), s, s, folder=FOLDER, note=note)


def _title(lines, x, y, size, fill_grad):
    out = []
    for i, line in enumerate(lines):
        common = '%s font-size="%d" text-anchor="middle" x="%d" y="%d" letter-spacing="2"' % (
            FONT, size, x, y + i * (size + 6))
        out.append('<text %s fill="%s" stroke="%s" stroke-width="16" stroke-linejoin="round" '
                   'transform="translate(0,6)">%s</text>' % (common, OUTLINE, OUTLINE, line))
        out.append('<text %s fill="#ffffff" stroke="%s" stroke-width="12" stroke-linejoin="round" '
                   'paint-order="stroke">%s</text>' % (common, OUTLINE, line))
        out.append('<text %s fill="%s">%s</text>' % (common, fill_grad, line))
    return "".join(out)


def _picture(reg, name, motif, lines, colours, accent, note):
    d = Defs("sp")
    w, h = 640, 360
    top, bottom = colours
    bg = d.lin([(0, top), (1, bottom)], 0, 0, 0, 1)
    sun = d.rad([(0, "#ffffff", 0.7), (1, "#ffffff", 0)])
    out = ['<rect width="%d" height="%d" fill="%s"/>' % (w, h, bg),
           '<circle cx="150" cy="120" r="190" fill="%s"/>' % sun]
    # soft rays behind the motif
    for i in range(12):
        a0 = math.radians(i * 30)
        a1 = math.radians(i * 30 + 12)
        out.append('<path d="M170,190 L%.1f,%.1f L%.1f,%.1f Z" fill="#ffffff" opacity="0.08"/>'
                   % (170 + 500 * math.cos(a0), 190 + 500 * math.sin(a0),
                      170 + 500 * math.cos(a1), 190 + 500 * math.sin(a1)))
    if motif in ON_WATER:
        out.append(_waves(300, w, 80, 0.45))
    out.append('<g transform="translate(40,50) scale(1.35)">%s</g>' % MOTIFS[motif](d))
    grad = d.lin([(0, "#ffffff"), (1, accent)], 0, 0, 0, 1)
    size = 64 if max(len(l) for l in lines) <= 6 else 50
    out.append(_title(lines, 468, 150, size, grad))
    # a "free" tag under the title
    out.append('<path d="%s" fill="#ffffff" opacity="0.9" stroke="%s" stroke-width="4"/>'
               % (rrect_d(383, 254, 170, 46, 23), OUTLINE))
    out.append('<text %s font-size="22" text-anchor="middle" x="468" y="285" fill="%s">'
               'FREE GAME</text>' % (FONT, OUTLINE))
    reg.ui(name, d, "".join(out), w, h, scale=1, folder=FOLDER, note=note)


def games(reg):
    for name, lines, colours, accent in GAMES:
        title = " ".join(l.capitalize() for l in lines)
        _icon(reg, name + "_icon", name, colours, "self-ad icon of '%s'" % title)
        _picture(reg, name + "_image", name, lines, colours, accent,
                 "self-ad picture of '%s'" % title)


def fallbacks(reg):
    _icon(reg, "DefaultIcon", "more", ("#ffd36b", "#f07c00"),
          "self-ad icon shown while a game's own is missing")
    _picture(reg, "DefaultImage1", "more", ("MORE", "GAMES"), ("#b4f06a", "#2c7418"), "#fff1b8",
             "self-ad picture (first slot) shown while a game's own is missing")
    _picture(reg, "DefaultImage2", "more", ("MORE", "GAMES"), ("#7cc0ff", "#173f78"), "#fff1b8",
             "self-ad picture (second slot) shown while a game's own is missing")


# --- panel parts -----------------------------------------------------------------------------

def close_button(reg):
    d = Defs("sc")
    s = 120
    face = d.lin([(0, "#ff8a7a"), (0.55, "#e8352b"), (1, "#a51d1a")], 0, 0, 0, 1)
    out = ['<circle cx="60" cy="64" r="52" fill="#000" opacity="0.2"/>',
           '<circle cx="60" cy="58" r="52" fill="%s" stroke="%s" stroke-width="%d"/>'
           % (face, OUTLINE, UW),
           '<ellipse cx="60" cy="34" rx="34" ry="16" fill="#ffffff" opacity="0.35"/>',
           '<path d="M40,38 L80,78 M80,38 L40,78" stroke="%s" stroke-width="18" '
           'stroke-linecap="round" transform="translate(0,3)" opacity="0.35"/>' % OUTLINE,
           '<path d="M40,38 L80,78 M80,38 L40,78" stroke="#ffffff" stroke-width="14" '
           'stroke-linecap="round"/>']
    reg.ui("sa_close", d, "".join(out), s, s, folder=FOLDER,
           note="round red close button of the self-ad panels")


def countdown(reg):
    d = Defs("sd")
    s = 120
    out = ['<circle cx="60" cy="60" r="54" fill="#141c27" opacity="0.85" stroke="%s" '
           'stroke-width="5"/>' % OUTLINE,
           '<circle cx="60" cy="60" r="40" fill="none" stroke="#ffffff" stroke-width="10" '
           'opacity="0.18"/>']
    reg.ui("sa_countdown_bg", d, "".join(out), s, s, folder=FOLDER,
           note="dark disc behind the self-ad count-down")
    d = Defs("sr")
    out = ['<circle cx="60" cy="60" r="40" fill="none" stroke="#ffd23f" stroke-width="10"/>']
    reg.ui("sa_countdown_ring", d, "".join(out), s, s, folder=FOLDER,
           note="count-down ring (drawn radially filled over the disc)")


def frame(reg):
    d = Defs("sf")
    w, h = 120, 120
    out = ['<path d="%s" fill="#000" opacity="0.2"/>' % rrect_d(6, 10, w - 12, h - 14, 26),
           '<path d="%s" fill="#fffaf0" stroke="%s" stroke-width="%d"/>'
           % (rrect_d(5, 5, w - 10, h - 14, 26), OUTLINE, UW)]
    reg.ui("sa_frame", d, "".join(out), w, h, folder=FOLDER, border=[36, 40, 36, 36],
           note="light rounded frame around a game's picture (9-slice)")
    d = Defs("sm")
    reg.ui("sa_dim", d, '<rect width="4" height="4" fill="#0b1118"/>', 4, 4, scale=1,
           folder=FOLDER, note="dark fill for the dimmed backdrop of full-screen self ads")


def ribbons(reg):
    for key, text, colours in (
            ("more_games", "MORE GAMES", ("#ffc46b", "#ff9a1f", "#e07000", "#a04c00")),
            ("try_games", "TRY THESE!", ("#7ee04e", "#45a726", "#2c7418", "#1f5a10"))):
        ui.ribbon(reg, key, folder=FOLDER, spec=(text, colours))


def selfads_assets(reg):
    ribbons(reg)
    games(reg)
    fallbacks(reg)
    close_button(reg)
    countdown(reg)
    frame(reg)
    selfads_layouts.write_layouts(reg.resources)
