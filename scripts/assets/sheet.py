"""The review contact sheet: every picture on a neutral background with its name, the two rigs
assembled from the manifest's numbers over the world pictures, and two UI mock-ups."""

import base64
import os
from xml.sax.saxutils import escape

from . import svg


def _uri(reg, entry):
    with open(reg.path(entry["file"]), "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")


def placed(reg, name, scale=1.0):
    """<image> of a sprite whose pivot sits at the current origin (y-down document)."""
    e = reg.sprites[name]
    w, h = e["size"]
    px, py = e["pivot"]
    k = scale * 100.0 / e["ppu"] if "ppu" in e else scale
    return '<image x="%g" y="%g" width="%g" height="%g" href="%s"/>' % (
        -px * w * k, -(1 - py) * h * k, w * k, h * k, _uri(reg, e))


def compose_rig(reg, rig_name, ppu=100.0):
    """The rig as SVG, root at the origin, y down, ppu pixels per world unit."""
    rig = reg.rigs[rig_name]
    parts = {p["sprite"]: p for p in rig["parts"]}

    def chain(name):
        p = parts[name]
        t = "translate(%g,%g) rotate(%g)" % (p["position"][0] * ppu, -p["position"][1] * ppu,
                                             -p["rotation"])
        return (chain(p["parent"]) + " " if p["parent"] else "") + t

    out = []
    for p in sorted(rig["parts"], key=lambda q: q["order"]):
        out.append('<g transform="%s">%s</g>' % (chain(p["sprite"]), placed(reg, p["sprite"],
                                                                             ppu / 100.0)))
    return "".join(out)


def scene_preview(reg, width=1600, height=900):
    """A play-field mock-up: 16 x 9 units around the action, 100 px per unit."""
    ppu = 100.0
    # world window: x from -11 to 5, y from -4 to 5
    wx0, wy1 = -11.0, 5.0

    def at(x, y):
        return (x - wx0) * ppu, (wy1 - y) * ppu

    out = []
    sky = reg.sprites["sky"]
    out.append('<image x="0" y="0" width="%d" height="%d" preserveAspectRatio="none" href="%s"/>'
               % (width, height, _uri(reg, sky)))
    hills = reg.sprites["hills"]
    hx, hy = at(0, -2.5)
    hw, hh = hills["size"]
    out.append('<image x="%g" y="%g" width="%g" height="%g" href="%s"/>'
               % (hx - hw / 2.0, hy - hh * (1 - hills["pivot"][1]), hw, hh, _uri(reg, hills)))
    for name, x, y in [("tree_decor", -10.2, -2.5), ("bush", -5.4, -2.5), ("target_stand", 3.6, -2.5),
                       ("flowers", -4.2, -2.5), ("bush", 2.3, -2.5), ("flowers", 1.4, -2.5)]:
        if name in reg.sprites:
            gx, gy = at(x, y)
            out.append('<g transform="translate(%g,%g)">%s</g>' % (gx, gy, placed(reg, name)))
    wx, wy = at(0.75, 1.0)
    out.append('<g transform="translate(%g,%g)">%s</g>' % (wx, wy, placed(reg, "wall")))
    px, py = at(0, -2.5)
    out.append('<g transform="translate(%g,%g)">%s</g>' % (px, py, compose_rig(reg, "person")))
    ax, ay = at(-8.0, -2.5)
    out.append('<g transform="translate(%g,%g)">%s</g>' % (ax, ay, compose_rig(reg, "archer")))
    # the bow string (a line renderer in the game) from the limb tips to the drawing hand
    rig = {p["sprite"]: p for p in reg.rigs["archer"]["parts"]}
    grip = (-8.0 + rig["archer_torso"]["position"][0] + rig["archer_front_arm"]["position"][0]
            + rig["bow"]["position"][0],
            -2.5 + rig["archer_torso"]["position"][1] + rig["archer_front_arm"]["position"][1])
    nock = (grip[0] - reg.rigs["archer"]["bow_grip_to_nock"], grip[1])
    pts = [at(grip[0] - 0.44, grip[1] + 1.43), at(*nock), at(grip[0] - 0.43, grip[1] - 1.32)]
    out.append('<polyline points="%s" fill="none" stroke="#f6efdc" stroke-width="3" '
               'stroke-linejoin="round"/>' % " ".join("%g,%g" % p for p in pts))
    ground = reg.sprites["ground"]
    gw, gh = ground["size"]
    gpx = ground["pivot"]
    for i in range(-1, 3):
        x, y = at(-11 + i * gw / ppu + gw / ppu / 2.0, -2.5)
        out.append('<image x="%g" y="%g" width="%g" height="%g" href="%s"/>'
                   % (x - gw / 2.0, y - gh * (1 - gpx[1]), gw, gh, _uri(reg, ground)))
    # an arrow stuck in the wall and a burst beside it, for scale
    sx, sy = at(0.55, 3.3)
    out.append('<g transform="translate(%g,%g) rotate(4)">%s</g>'
               % (sx - 170, sy, placed(reg, "arrow")))
    return svg.flat_svg(svg.Defs(), "".join(out), width, height)


def _ui(reg, name, cx, cy, scale=1.0):
    """A UI picture centred at (cx, cy) on the 1280x720 canvas, at its display size."""
    e = reg.sprites[name]
    w, h = e["display_size"]
    w, h = w * scale, h * scale
    return '<image x="%g" y="%g" width="%g" height="%g" href="%s"/>' % (
        cx - w / 2.0, cy - h / 2.0, w, h, _uri(reg, e))


def _label(text, cx, cy, size):
    common = ('x="%g" y="%g" font-family="DejaVu Sans" font-weight="bold" font-size="%g" '
              'text-anchor="middle"' % (cx, cy + size * 0.36, size))
    return ('<text %s fill="#ffffff" stroke="%s" stroke-width="%g" stroke-linejoin="round" '
            'paint-order="stroke">%s</text>' % (common, svg.OUTLINE, size * 0.22, escape(text)))


def _backdrop(reg):
    out = ['<image x="0" y="0" width="1280" height="720" preserveAspectRatio="none" href="%s"/>'
           % _uri(reg, reg.sprites["sky"])]
    hills, ground = reg.sprites["hills"], reg.sprites["ground"]
    out.append('<image x="-400" y="%g" width="%g" height="%g" href="%s"/>'
               % (720 - 236 * 0.8 - hills["size"][1] * 0.8, hills["size"][0] * 0.8, hills["size"][1] * 0.8,
                  _uri(reg, hills)))
    out.append('<rect x="0" y="700" width="1280" height="20" fill="%s"/>' % ground["fill_below"])
    for i in range(2):
        out.append('<image x="%g" y="%g" width="%g" height="%g" href="%s"/>'
                   % (i * 812 - 2, 720 - 256 * 0.8, 820, 204.8, _uri(reg, ground)))
    return "".join(out)


def menu_mockup(reg):
    """The menu screen as the UI pictures would make it (1280x720)."""
    out = [_backdrop(reg), _ui(reg, "logo", 640, 190, 0.9)]
    out.append(_ui(reg, "button_pill_orange", 640, 420))
    out.append(_label("PLAY", 640, 416, 40))
    for i, icon in enumerate(["sound_on", "star", "share", "trophy", "more_games"]):
        x = 640 + (i - 2) * 100
        out.append(_ui(reg, "button_round_green" if icon != "sound_on" else "button_round_orange",
                       x, 540))
        out.append(_ui(reg, "icon_" + icon, x, 536))
    return svg.flat_svg(svg.Defs(), "".join(out), 1280, 720)


def result_mockup(reg):
    """The win panel over a dimmed play field (1280x720)."""
    out = [_backdrop(reg), '<rect width="1280" height="720" fill="#000" opacity="0.45"/>',
           _ui(reg, "hud_label", 110, 40), _label("LEVEL 3", 110, 38, 26)]
    out.append(_ui(reg, "panel", 640, 380))
    out.append(_ui(reg, "ribbon_perfect", 640, 232))
    for i, (dx, dy, k) in enumerate([(-110, 10, 0.85), (0, -10, 1.0), (110, 10, 0.85)]):
        out.append(_ui(reg, "star_full" if i < 2 else "star_empty", 640 + dx, 340 + dy, k))
    out.append('<text x="640" y="440" font-family="DejaVu Sans" font-weight="bold" '
               'font-size="30" text-anchor="middle" fill="#6e3f1b">Distance: 15 m</text>')
    out.append(_ui(reg, "button_round_orange", 500, 500))
    out.append(_ui(reg, "icon_home", 500, 496))
    out.append(_ui(reg, "button_pill_green", 655, 500, 0.9))
    out.append(_label("NEXT", 655, 496, 34))
    out.append(_ui(reg, "button_round_orange", 800, 500))
    out.append(_ui(reg, "icon_retry", 800, 496))
    out.append(_ui(reg, "loading_card", 1130, 640, 0.55))
    out.append(_ui(reg, "spinner", 1130, 640, 0.55))
    return svg.flat_svg(svg.Defs(), "".join(out), 1280, 720)


def _png_uri(svg_text, tmp):
    svg.render(svg_text, tmp)
    with open(tmp, "rb") as f:
        uri = "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
    os.unlink(tmp)
    return uri


def contact_sheet(reg, out_path, columns_width=2000):
    """All pictures, each scaled to fit a cell, with names, then the scene preview."""
    pad, label_h = 24, 44
    x, y, row_h = pad, pad + 60, 0
    body = ['<rect width="100%" height="100%" fill="#9aa3a8"/>',
            '<text x="%d" y="%d" font-family="DejaVu Sans" font-weight="bold" font-size="36" '
            'fill="#20262a">Arrow art: contact sheet</text>' % (pad, pad + 36)]
    groups = [("World sprites (100 px per unit)", lambda n, e: e["file"].startswith("Sprites/")),
              ("UI (see manifest: scale 2 = drawn at 2x)", lambda n, e: e["file"].startswith("UI/"))]
    for title, test in groups:
        if x > pad:
            x, y, row_h = pad, y + row_h + label_h + pad, 0
        body.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-weight="bold" '
                    'font-size="28" fill="#20262a">%s</text>' % (pad, y + 28, escape(title)))
        y += 48
        for name in sorted(n for n, e in reg.sprites.items() if test(n, e)):
            e = reg.sprites[name]
            w, h = e["size"]
            big = max(w, h)
            k = 1.0
            limit = 360 if big > 1000 else 240
            if big > limit:
                k = limit / float(big)
            if w * k < 8 and h * k < 8:
                k = 24.0
            elif big < 150 and e["file"].startswith("Sprites/"):
                k = 2.0
            label = "%s  %dx%d" % (name, w, h)
            cw, ch = max(w * k, len(label) * 10.5), h * k
            if x + cw > columns_width - pad:
                x, y, row_h = pad, y + row_h + label_h + pad, 0
            checker = "#b9c1c6" if not e["file"].startswith("UI/") else "#7d878d"
            body.append('<rect x="%g" y="%g" width="%g" height="%g" fill="%s" rx="6"/>'
                        % (x - 4, y - 4, w * k + 8, h * k + 8, checker))
            body.append('<image x="%g" y="%g" width="%g" height="%g" href="%s" '
                        'preserveAspectRatio="none"/>' % (x, y, w * k, h * k, _uri(reg, e)))
            # the pivot
            px, py = e["pivot"]
            body.append('<circle cx="%g" cy="%g" r="4" fill="none" stroke="#ff00aa" '
                        'stroke-width="2"/>' % (x + px * w * k, y + (1 - py) * h * k))
            body.append('<text x="%g" y="%g" font-family="DejaVu Sans" font-size="17" '
                        'fill="#111">%s</text>' % (x, y + h * k + 26, escape(label)))
            x += cw + pad
            row_h = max(row_h, ch)
    y += row_h + label_h + pad
    body.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-weight="bold" '
                'font-size="24" fill="#20262a">Rigs from the manifest (archer at x = -8, person '
                'at x = 0, wall at x = 0.75)</text>' % (pad, y + 28))
    y += 48
    suri = _png_uri(scene_preview(reg), out_path + ".scene.png")
    body.append('<image x="%d" y="%d" width="1120" height="630" href="%s"/>' % (pad, y, suri))
    mx = pad + 1120 + pad
    body.append('<text x="%d" y="%d" font-family="DejaVu Sans" font-weight="bold" font-size="22" '
                'fill="#20262a">UI mock-ups (1280x720 canvas, shown small)</text>' % (mx, y - 20))
    for i, fn in enumerate((menu_mockup, result_mockup)):
        uri = _png_uri(fn(reg), out_path + ".mock.png")
        body.append('<image x="%d" y="%d" width="560" height="315" href="%s"/>'
                    % (mx, y + i * 315, uri))
    y += 630 + pad
    # rendered at 0.8 of the layout size, which keeps the sheet near 1 MB
    k = 0.8
    svg.render(svg.flat_svg(svg.Defs(), "".join(body), int(columns_width * k), int(y * k),
                            columns_width, int(y)), out_path)
