"""Pictures and sounds of the shot's feedback: the result ribbons beyond the three first ones,
the achievement medals (one per achievement, and the locked look), the toast's card, and the
sounds of a landing star and of an unlocked achievement."""

import math

from . import props, sounds
from .svg import OUTLINE, Defs, rrect_d
from .ui import FONT, UW, _glyph, _poly, _star_points, ribbon

# Titles of the result panels, by the kind of result (win, miss, defeat colours as the first
# ribbons).
WIN = ("#7ee04e", "#45a726", "#2c7418", "#1f5a10")
MISS = ("#7cc0ff", "#3d8de0", "#2462b0", "#173f78")
HURT = ("#ff7a6a", "#e8352b", "#b01f1a", "#7a120f")
RESULT_RIBBONS = {
    "great": ("GREAT!", WIN),
    "nice": ("NICE!", WIN),
    "close": ("SO CLOSE!", MISS),
    "high": ("TOO HIGH!", MISS),
    "short": ("TOO SHORT!", MISS),
    "oof": ("OOF!", HURT),
    "yikes": ("YIKES!", HURT),
}


def result_ribbons(reg):
    for key, spec in RESULT_RIBBONS.items():
        ribbon(reg, key, spec=spec, size=66 if len(spec[0]) > 8 else None)


# --- achievement medals (160x160 at 2x) ----------------------------------------------------

# key: (face colours light/dark, what the glyph shows)
ACHIEVEMENTS = {
    "first_win": (("#ffb3a6", "#d9402f"), "apple"),
    "first_perfect": (("#fff2a0", "#e0a000"), "stars"),
    "level5": (("#e8c39a", "#9a6236"), "5"),
    "level10": (("#e6eef5", "#8a9aab"), "10"),
    "level20": (("#fff0a0", "#d69a10"), "20"),
    "level30": (("#ffb0d8", "#b0206a"), "30"),
    "hat_trick": (("#b9e2ff", "#2f7fd0"), "arrows"),
    "ten_in_a_row": (("#ffd08a", "#e05a10"), "flame"),
    "comeback": (("#c6f3a8", "#3f9e2a"), "retry"),
    "close_call": (("#d7c8ff", "#6a4ad0"), "near"),
    "arrows100": (("#d8f0e8", "#3a8a78"), "100"),
    "apples50": (("#ffc8c0", "#c0302a"), "50"),
}


def _medal(d, light, dark, locked=False):
    rim = d.lin([(0, "#fff0a8"), (0.5, "#e3a92a"), (1, "#9a6410")], 0, 0, 0, 1)
    if locked:
        rim = d.lin([(0, "#d8d8d8"), (0.5, "#9a9a9a"), (1, "#666666")], 0, 0, 0, 1)
    face = d.rad([(0, light), (1, dark)], cx=0.4, cy=0.35, r=0.75)
    return ('<circle cx="80" cy="86" r="70" fill="#000" opacity="0.22"/>'
            '<circle cx="80" cy="80" r="70" fill="%s" stroke="%s" stroke-width="%d"/>'
            '<circle cx="80" cy="80" r="54" fill="%s" stroke="%s" stroke-width="4"/>'
            '<path d="M38,58 A50,50 0 0 1 104,32" fill="none" stroke="#ffffff" stroke-width="6" '
            'opacity="0.45" stroke-linecap="round"/>' % (rim, OUTLINE, UW, face, OUTLINE))


def _outlined_text(text, size, y=104):
    common = '%s font-size="%d" text-anchor="middle" x="80" y="%d"' % (FONT, size, y)
    return ('<text %s fill="#ffffff" stroke="%s" stroke-width="10" stroke-linejoin="round" '
            'paint-order="stroke">%s</text>' % (common, OUTLINE, text))


def _arrow(x0, y0, x1, y1, width=7):
    a = math.atan2(y1 - y0, x1 - x0)
    dx, dy, nx, ny = math.cos(a), math.sin(a), -math.sin(a), math.cos(a)
    head = _poly([(x1 + dx * 10, y1 + dy * 10), (x1 + nx * 9, y1 + ny * 9),
                  (x1 - nx * 9, y1 - ny * 9)])
    fl = [(x0 + nx * 8 - dx * 6, y0 + ny * 8 - dy * 6), (x0 + dx * 10, y0 + dy * 10),
          (x0 - nx * 8 - dx * 6, y0 - ny * 8 - dy * 6)]
    return ('<path d="M%g,%g L%g,%g" stroke="%s" stroke-width="%d" stroke-linecap="round"/>'
            '<path d="M%g,%g L%g,%g" stroke="#ffffff" stroke-width="%d" stroke-linecap="round"/>'
            '<path d="%s" fill="#ffffff" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
            '<path d="%s" fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>'
            % (x0, y0, x1, y1, OUTLINE, width + 6, x0, y0, x1, y1, width, head, OUTLINE,
               "M%g,%g L%g,%g L%g,%g" % (fl[0] + fl[1] + fl[2])))


def _apple(d, cx, cy, k):
    return '<g transform="translate(%g,%g) scale(%g,%g)">%s</g>' % (cx, cy, k, -k,
                                                                   props.draw_apple(d))


def _glyph_of(d, what):
    if what == "apple":
        return _apple(d, 80, 84, 1.45)
    if what == "stars":
        out = []
        for cx, cy, r in ((48, 92, 18), (112, 92, 18), (80, 70, 24)):
            out.append('<path d="%s" fill="#ffe04a" stroke="%s" stroke-width="5" '
                       'stroke-linejoin="round"/>' % (_poly(_star_points(cx, cy, r, r * 0.48)),
                                                      OUTLINE))
        return "".join(out)
    if what == "arrows":
        return "".join(_arrow(38, 122 - k * 14, 118, 50 + k * 8) for k in range(3))
    if what == "flame":
        fire = d.lin([(0, "#fff27a"), (0.6, "#ffa020"), (1, "#e0400a")], 0, 1, 0, 0)
        return ('<path d="M80,30 C98,54 116,70 110,98 C106,118 92,128 80,128 C64,128 50,118 48,98 '
                'C46,80 58,70 62,56 C70,66 72,72 74,80 C80,64 84,50 80,30 Z" fill="%s" stroke="%s" '
                'stroke-width="5" stroke-linejoin="round"/>'
                '<path d="M80,84 C90,96 96,104 92,114 C88,122 72,122 68,112 C66,104 74,98 80,84 Z" '
                'fill="#fff6c0"/>' % (fire, OUTLINE))
    if what == "retry":
        g = _glyph("retry", d)
        shadow = g.replace("#ffffff", OUTLINE)
        return ('<g transform="translate(20,20) scale(1.2)"><g transform="translate(0,3)" '
                'opacity="0.6">%s</g>%s</g>' % (shadow, g))
    if what == "near":
        return _apple(d, 80, 100, 1.05) + _arrow(34, 62, 124, 52)
    # a number
    size = 64 if len(what) <= 2 else 48
    return _outlined_text(what, size, 80 + size * 0.36)


def _padlock():
    return ('<path d="M62,76 L62,62 C62,40 98,40 98,62 L98,76" fill="none" stroke="%s" '
            'stroke-width="16" stroke-linecap="round"/>'
            '<path d="M62,76 L62,62 C62,40 98,40 98,62 L98,76" fill="none" stroke="#eeeeee" '
            'stroke-width="8" stroke-linecap="round"/>'
            '<path d="%s" fill="#dddddd" stroke="%s" stroke-width="5"/>'
            '<circle cx="80" cy="96" r="7" fill="%s"/><rect x="77" y="98" width="6" height="14" '
            'rx="2" fill="%s"/>' % (OUTLINE, rrect_d(50, 74, 60, 48, 10), OUTLINE, OUTLINE,
                                    OUTLINE))


def achievement_medals(reg):
    for key, ((light, dark), what) in ACHIEVEMENTS.items():
        d = Defs("ac")
        reg.ui("ach_" + key, d, _medal(d, light, dark) + _glyph_of(d, what), 160, 160,
               note="achievement medal '%s' (unlocked)" % key)
    d = Defs("al")
    reg.ui("ach_locked", d, _medal(d, "#b8b8b8", "#6a6a6a", locked=True) + _padlock(), 160, 160,
           note="a locked achievement: grey medal with a padlock")


def toast_card(reg):
    d = Defs("to")
    w, h = 240, 120
    face = d.lin([(0, "#4a3424"), (1, "#2a1c12")], 0, 0, 0, 1)
    body = ('<path d="%s" fill="#000" opacity="0.25"/>'
            '<path d="%s" fill="%s" stroke="#e3a92a" stroke-width="5"/>'
            '<path d="%s" fill="none" stroke="#ffffff" stroke-width="2" opacity="0.18"/>'
            % (rrect_d(6, 10, w - 12, h - 14, 36), rrect_d(4, 4, w - 8, h - 14, 36), face,
               rrect_d(12, 12, w - 24, h - 30, 28)))
    reg.ui("toast", d, body, w, h, border=[48, 48, 48, 48],
           note="dark 9-slice card with a gold edge for the achievement toast")


# --- sounds --------------------------------------------------------------------------------

def _star_sound(k):
    n = sounds._n(0.45)
    x = [0.0] * n
    base = (659.25, 783.99, 987.77)[k]
    sounds._bell(x, 0.0, base, 0.45, 0.6, 0.12)
    sounds._bell(x, 0.03, base * 2, 0.3, 0.25, 0.06)
    # a soft thump as the star lands
    for i in range(sounds._n(0.06)):
        t = i / float(sounds.RATE)
        x[i] += 0.5 * math.sin(sounds.TAU * (140 - 600 * t) * t) * math.exp(-t / 0.02)
    return sounds._fade(x, 0.001, 0.08)


def _unlock_sound():
    n = sounds._n(0.9)
    x = [0.0] * n
    for k, f in enumerate((783.99, 1046.5, 1318.5, 1568.0)):
        sounds._bell(x, 0.07 * k, f, 0.7, 0.45, 0.22)
    return sounds._fade(x, 0.002, 0.15)


def feedback_sounds(reg):
    made = [("star%d" % (k + 1), _star_sound(k), "a star lands on the win panel (%s)" %
             ("low", "middle", "high")[k]) for k in range(3)]
    made.append(("achievement", _unlock_sound(), "a bright chime: an achievement is unlocked"))
    for name, x, what in made:
        x = sounds._normalise(x)
        rel = "Sounds/%s.wav" % name
        sounds._write(reg.path(rel), x)
        reg.sounds[name] = {"file": rel, "seconds": round(len(x) / float(sounds.RATE), 3),
                            "what": what}


def feedback_assets(reg):
    result_ribbons(reg)
    achievement_medals(reg)
    toast_card(reg)
    feedback_sounds(reg)
