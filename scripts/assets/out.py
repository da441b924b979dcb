"""Renders pictures into assets/Resources and records them for the manifest."""

import os

from . import svg


def _r(v, nd=4):
    v = round(v, nd)
    return int(v) if v == int(v) else v


class Registry:
    def __init__(self, resources):
        self.resources = resources
        self.sprites = {}   # name -> manifest entry
        self.rigs = {}
        self.sounds = {}

    def path(self, rel):
        return os.path.join(self.resources, rel)

    # --- world pictures: y-up drawing units = pixels, pivot at the drawing's origin -------
    def world(self, name, defs, body, box, points=None, ppu=100, folder="Sprites",
              note=None, auto=False, margin=2, extra=None, scale=1):
        """Render a y-up drawing. box = (xmin, ymin, xmax, ymax) around the pivot (0, 0).

        With auto=True the box is a rough bound: the picture is rendered once, cropped to its
        visible pixels plus `margin`, and rendered again. With `scale` the picture is rendered
        at that many pixels per drawing unit (ppu scaled alike), for art that is never shown as
        large as it is drawn."""
        rel = "%s/%s.png" % (folder, name)
        out = self.path(rel)
        if auto:
            svg.render(svg.world_svg(defs, body, box), out)
            x0, y0, x1, y1 = svg.alpha_bbox(out)
            xmin, ymin, xmax, ymax = box
            box = (xmin + x0 - margin, ymax - y1 - margin, xmin + x1 + margin, ymax - y0 + margin)
        xmin, ymin, xmax, ymax = box
        assert all(float(v).is_integer() for v in box), (name, box)
        w, h = int(xmax - xmin), int(ymax - ymin)
        svg.render(svg.world_svg(defs, body, box, scale), out)
        entry = {"file": rel, "size": [round(w * scale), round(h * scale)],
                 "pivot": [_r(-xmin / w, 6), _r(-ymin / h, 6)], "ppu": _r(ppu * scale)}
        if points:
            entry["points"] = {k: [_r((x - xmin) * scale, 2), _r((y - ymin) * scale, 2)]
                               for k, (x, y) in points.items()}
        return self._record(name, entry, note, extra)

    def _record(self, name, entry, note, extra):
        if note:
            entry["note"] = note
        if extra:
            entry.update(extra)
        self.sprites[name] = entry
        return entry

    # --- UI pictures: flat y-down drawings ------------------------------------------------
    def ui(self, name, defs, body, w, h, scale=2, pivot=(0.5, 0.5), border=None, note=None,
           folder="UI", extra=None, vw=None, vh=None):
        rel = "%s/%s.png" % (folder, name)
        svg.render(svg.flat_svg(defs, body, w, h, vw, vh), self.path(rel))
        entry = {"file": rel, "size": [w, h], "pivot": [pivot[0], pivot[1]], "scale": scale,
                 "display_size": [_r(w / scale), _r(h / scale)]}
        if border:
            entry["border"] = list(border)
        return self._record(name, entry, note, extra)
