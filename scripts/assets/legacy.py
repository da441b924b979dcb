"""Pictures of the legacy cross-promotion layer, and the demo promotions the development server
hosts.

In the game (assets/Resources/UI/): the placeholder of a promotion button whose picture has not
arrived yet (a 60 x 60 square on the 800-wide reference screen) and the close button of a
full-screen promotion (45 x 46), both drawn in the style of the game's round buttons.

For tools/devserver/pictures/ (not game assets): small promotion buttons and a full-screen
promotion for the cross-promotion catalogue, and icons and images of the self-ads catalogue.
"""

import os

from . import svg
from .svg import OUTLINE, Defs, rrect_d
from .ui import BUTTON_COLOURS, FONT, UW, _button, _glyph

RED = ("#ff9a8a", "#f2503f", "#cc2e22", "#8c1a12")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEVSERVER_PICTURES = os.path.join(ROOT, "tools", "devserver", "pictures")

# Promoted games of the demo catalogues: name, file stem, two colours, glyph.
GAMES = [
    ("Orchard Dash", "orchard_dash", "#7ed957", "#2f8f2a", "apple"),
    ("Lantern Keep", "lantern_keep", "#ffcf5a", "#c7681c", "lantern"),
    ("Puddle Hop", "puddle_hop", "#7fd3ff", "#2a6fc2", "drop"),
    ("Kite Harbor", "kite_harbor", "#ff9ad1", "#b8326f", "kite"),
]


def _glyph_of(kind, cx, cy, s):
    """A simple white emblem of a promoted game, centred on (cx, cy), about s wide."""
    W = "#ffffff"
    if kind == "apple":
        return ('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="%g"/>'
                '<path d="M%g,%g q%g,%g %g,%g" fill="none" stroke="%s" stroke-width="%g" '
                'stroke-linecap="round"/>' % (cx, cy + s * 0.06, s * 0.36, "#e8342a", OUTLINE,
                                               s * 0.05, cx, cy - s * 0.28, s * 0.05, -s * 0.14,
                                               s * 0.2, -s * 0.2, "#3b6e1e", s * 0.07))
    if kind == "lantern":
        return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" '
                'stroke-width="%g"/><circle cx="%g" cy="%g" r="%g" fill="#fff3b0"/>'
                % (cx - s * 0.24, cy - s * 0.3, s * 0.48, s * 0.62, s * 0.1, "#ffb52e", OUTLINE,
                   s * 0.05, cx, cy + s * 0.02, s * 0.13))
    if kind == "drop":
        return ('<path d="M%g,%g C%g,%g %g,%g %g,%g S%g,%g %g,%g Z" fill="%s" stroke="%s" '
                'stroke-width="%g"/>' % (cx, cy - s * 0.38, cx + s * 0.1, cy - s * 0.14,
                                         cx + s * 0.3, cy + s * 0.02, cx + s * 0.3, cy + s * 0.14,
                                         cx - s * 0.3, cy + s * 0.36, cx, cy - s * 0.38, W,
                                         OUTLINE, s * 0.05))
    return ('<path d="M%g,%g L%g,%g L%g,%g L%g,%g Z" fill="%s" stroke="%s" stroke-width="%g" '
            'stroke-linejoin="round"/><path d="M%g,%g q%g,%g %g,%g" fill="none" stroke="%s" '
            'stroke-width="%g"/>' % (cx, cy - s * 0.4, cx + s * 0.28, cy - s * 0.05, cx,
                                     cy + s * 0.3, cx - s * 0.28, cy - s * 0.05, W, OUTLINE,
                                     s * 0.05, cx, cy + s * 0.3, s * 0.1, s * 0.1, 0, s * 0.2,
                                     W, s * 0.03))


def _tile(d, size, light, dark, inner):
    """A rounded, outlined tile with a gradient face and a gloss band, like the game's buttons."""
    face = d.lin([(0, light), (1, dark)], 0, 0, 0, 1)
    gloss = d.lin([(0, "#ffffff", 0.6), (1, "#ffffff", 0.05)], 0, 0, 0, 1)
    r = size * 0.2
    return ('<path d="%s" fill="#000" opacity="0.2"/>' % rrect_d(3, 6, size - 6, size - 6, r) +
            '<path d="%s" fill="%s" stroke="%s" stroke-width="%g"/>' % (
                rrect_d(2, 2, size - 4, size - 6, r), face, OUTLINE, max(2, size * 0.035)) +
            inner +
            '<path d="%s" fill="%s"/>' % (rrect_d(size * 0.12, size * 0.07, size * 0.76,
                                                  size * 0.3, size * 0.14), gloss))


def game_assets(reg):
    """The placeholder and close pictures the promotion display draws in the game."""
    d = Defs("wlp")
    size = 192
    cols = BUTTON_COLOURS["orange"]
    glyph = _glyph("more_games", d)
    body = _button(d, 4, 4, size - 8, size - 8, 40, cols, edge=14)
    body += ('<g transform="translate(%g,%g) scale(%g)">%s</g>'
             % (size * 0.22, size * 0.17, size * 0.56 / 100, glyph))
    reg.ui("wl_placeholder", d, body, size, size, scale=1,
           note="cross-promotion button before its picture arrives (60x60 on the 800-wide "
                "reference, drawn up to 3x)")
    d = Defs("wlc")
    w, h = 135, 138
    body = _button(d, 4, 4, w - 8, h - 8, (w - 8) / 2.0, RED, edge=10)
    body += ('<path d="M%g,%g L%g,%g M%g,%g L%g,%g" stroke="#3b0d06" stroke-width="22" '
             'stroke-linecap="round" opacity="0.35" transform="translate(0,4)"/>'
             '<path d="M%g,%g L%g,%g M%g,%g L%g,%g" stroke="#ffffff" stroke-width="18" '
             'stroke-linecap="round"/>' % ((w * 0.34, h * 0.3, w * 0.66, h * 0.62,
                                            w * 0.66, h * 0.3, w * 0.34, h * 0.62) * 2))
    reg.ui("wl_close", d, body, w, h, scale=1,
           note="close button of a full-screen cross-promotion (45x46 on the 800-wide "
                "reference, drawn up to 3x)")


def _png(name, w, h, d, body):
    out = os.path.join(DEVSERVER_PICTURES, name)
    svg.render(svg.flat_svg(d, body, w, h), out)
    return out


def _title(x, y, size, text, anchor="middle"):
    return ('<text x="%g" y="%g" font-size="%g" %s text-anchor="%s" fill="#ffffff" stroke="%s" '
            'stroke-width="%g" paint-order="stroke">%s</text>'
            % (x, y, size, FONT, anchor, OUTLINE, size * 0.14, text))


def devserver_pictures():
    """Demo promotions of the development server's two catalogues."""
    os.makedirs(DEVSERVER_PICTURES, exist_ok=True)
    for name, stem, light, dark, kind in GAMES:
        # cross-promotion button: 60x60 on the 800-wide reference
        d = Defs("wb")
        _png("wl_%s.png" % stem, 60, 60, d, _tile(d, 60, light, dark, _glyph_of(kind, 30, 30, 40)))
        # self-ads icon and image
        d = Defs("si")
        _png("%s_icon.png" % stem, 180, 180, d,
             _tile(d, 180, light, dark, _glyph_of(kind, 90, 92, 120)))
        d = Defs("sm")
        sky = d.lin([(0, light), (1, dark)], 0, 0, 0, 1)
        body = ('<rect width="600" height="300" fill="%s"/>' % sky +
                '<path d="M0,230 C150,190 300,250 600,210 L600,300 L0,300 Z" fill="#000" '
                'opacity="0.18"/>' + _glyph_of(kind, 470, 150, 200) + _title(40, 120, 52, name, "start") +
                _title(40, 190, 30, "FREE TO PLAY", "start"))
        # the catalogue names a JPEG: the server encodes this PNG as JPEG when asked for it
        _png("%s_image.png" % stem, 600, 300, d, body)
    # full-screen cross-promotion: 480x320 on the 800-wide reference, with the close button's
    # corner left plain
    name, stem, light, dark, kind = GAMES[1]
    d = Defs("wf")
    sky = d.lin([(0, "#2b2f5e"), (1, "#6a3d7a")], 0, 0, 0, 1)
    pill = d.lin([(0, "#b4f06a"), (1, "#45a726")], 0, 0, 0, 1)
    body = ('<path d="%s" fill="%s" stroke="%s" stroke-width="6"/>' % (rrect_d(3, 3, 474, 314, 26),
                                                                      sky, OUTLINE) +
            ''.join('<circle cx="%d" cy="%d" r="%g" fill="#fff6c8" opacity="0.8"/>' % (x, y, r)
                    for x, y, r in ((60, 50, 2.5), (120, 90, 1.8), (200, 40, 2.2), (330, 70, 1.6),
                                    (250, 110, 1.4), (90, 140, 1.6))) +
            _glyph_of(kind, 400, 215, 140) +
            _title(40, 120, 46, name, "start") +
            _title(40, 165, 22, "A cosy night of puzzles", "start") +
            '<path d="%s" fill="%s" stroke="%s" stroke-width="5"/>' % (rrect_d(40, 210, 190, 64, 32),
                                                                      pill, OUTLINE) +
            _title(135, 253, 28, "PLAY NOW"))
    _png("wl_%s_full.png" % stem, 480, 320, d, body)
