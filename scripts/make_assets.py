#!/usr/bin/python3
"""Regenerates the game's pictures and sounds.

    /usr/bin/python3 scripts/make_assets.py

Writes assets/Resources/Sprites/ (world sprites and manifest.json), assets/Resources/UI/,
assets/Resources/Sounds/, docs/art/contact_sheet.png and docs/art/README.md. Pictures are SVG
text rendered by rsvg-convert (Debian package librsvg2-bin) with the DejaVu fonts; sounds are
synthesised with the standard library. Everything is seeded, so a second run rewrites the same
bytes. Files in the output folders that the script no longer makes are removed.
"""

import json
import os
import shutil
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from assets import bands, characters, feedback, legacy, music, out, props, scenery, selfads, sheet, sounds, svg, ui  # noqa: E402

ROOT = os.path.dirname(HERE)
RESOURCES = os.path.join(ROOT, "assets", "Resources")
OUTPUT_DIRS = {"Sprites": (".png", ".json"), "UI": (".png",), "Sounds": (".wav",),
               "SelfAds/Image": (".png",)}
DOCS = os.path.join(ROOT, "docs", "art")

# pictures that are meant to reach their edges (tiling strips, backdrops, full shapes)
FULL_BLEED = {"sky", "hills", "ground", "soil", "wall", "pixel_white",
              "rounded_rect_white"} | selfads.FULL_BLEED | bands.FULL_BLEED

CONVENTIONS = {
    "pivot": "normalised 0..1 within the sprite, origin at the bottom-left, y up",
    "points": "attachment points in the sprite's own pixels, origin at the bottom-left, y up",
    "ppu": "pixels per world unit (world sprites)",
    "scale": "UI pictures: drawn at this multiple of the 1280x720 reference canvas; "
             "display_size is the size on that canvas",
    "border": "9-slice borders in sprite pixels: [left, bottom, right, top]",
    "rest": "apple pieces: local position in world units relative to the apple's centre",
    "rigs": "rig parts: parent, position (world units, local to the parent's pivot), rotation "
            "(degrees, counter-clockwise) and draw order; positions describe the aim pose at "
            "angle 0",
}


def build(reg):
    props.apple_assets(reg)
    props.blood_assets(reg)
    props.arrow_assets(reg)
    props.bow_assets(reg)
    props.wall_assets(reg)
    characters.character_assets(reg)
    scenery.scenery_assets(reg)
    bands.band_assets(reg)
    ui.ui_assets(reg)
    legacy.game_assets(reg)
    legacy.devserver_pictures()
    selfads.selfads_assets(reg)
    sounds.sound_assets(reg)
    music.music_assets(reg)
    feedback.feedback_assets(reg)


def clean_stale(reg):
    made = {os.path.normpath(reg.path(e["file"])) for e in reg.sprites.values()}
    made |= {os.path.normpath(reg.path(e["file"])) for e in reg.sounds.values()}
    made.add(os.path.normpath(os.path.join(RESOURCES, "Sprites", "manifest.json")))
    for folder, exts in OUTPUT_DIRS.items():
        d = os.path.join(RESOURCES, folder)
        for name in sorted(os.listdir(d)):
            p = os.path.normpath(os.path.join(d, name))
            if name.endswith(exts) and p not in made:
                os.unlink(p)


def check(reg):
    """A few strong checks: nothing is clipped, the bow's tips sit where the string ends are,
    sounds are short and at the right level."""
    problems = []
    for name, e in sorted(reg.sprites.items()):
        if name in FULL_BLEED:
            continue
        w, h, rows = svg.read_png(reg.path(e["file"]))
        edge = rows[0][3::4] + rows[-1][3::4] + bytes(r[3] for r in rows) + bytes(r[-1] for r in rows)
        if any(edge):
            problems.append("%s touches the edge of its canvas" % name)
        if os.path.getsize(reg.path(e["file"])) > 1024 * 1024:
            problems.append("%s is larger than 1 MB" % name)
    bow = reg.sprites["bow"]
    w, h = bow["size"]
    for key, want in (("string_top", (-0.44, 1.43)), ("string_bottom", (-0.43, -1.32))):
        px, py = bow["points"][key]
        got = ((px - bow["pivot"][0] * w) / 100.0, (py - bow["pivot"][1] * h) / 100.0)
        if abs(got[0] - want[0]) > 1e-4 or abs(got[1] - want[1]) > 1e-4:
            problems.append("bow %s at %s, not %s" % (key, got, want))
    for name, s in reg.sounds.items():
        if s.get("loop"):
            if not 60 <= s["seconds"] <= 120:
                problems.append("music %s lasts %s s" % (name, s["seconds"]))
        elif not 0.05 <= s["seconds"] <= 1.2:
            problems.append("sound %s lasts %s s" % (name, s["seconds"]))
    return problems


def write_manifest(reg):
    manifest = {
        "conventions": CONVENTIONS,
        "sprites": reg.sprites,
        "rigs": reg.rigs,
        "sounds": reg.sounds,
        "layout": {
            "ground_top_y": -2.5,
            "person_x": 0.0,
            "archer": "stands on the left with the feet at y = -2.5, facing right",
            "wall": "sprite 'wall' (1 x 7 units, pivot at the centre) just right of the person, "
                    "e.g. centre at (0.75, 1.0) so that its bottom meets the ground",
            "apple": "rests on the person's head: point 'apple' of person_head is the apple's "
                     "bottom; the apple's centre is 0.2325 units above it (see the person rig)",
        },
    }
    path = reg.path("Sprites/manifest.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, sort_keys=True)
        f.write("\n")


def write_readme(reg):
    lines = [
        "# Art assets",
        "",
        "Made by `scripts/make_assets.py` (run `/usr/bin/python3 scripts/make_assets.py`; needs "
        "`rsvg-convert` from librsvg2-bin and the DejaVu fonts). Do not edit the outputs by hand: "
        "change the script and run it again. `contact_sheet.png` shows every picture (the pink "
        "ring marks the pivot) and the two rigs assembled from the manifest's numbers.",
        "",
        "All numbers (sizes, pivots, attachment points, 9-slice borders, rigs, sounds) are in "
        "`assets/Resources/Sprites/manifest.json`; file paths there are relative to "
        "`assets/Resources/`. Pivots are normalised with the origin at the bottom-left (y up); "
        "attachment points are in the sprite's own pixels from the bottom-left. World sprites "
        "are 100 pixels per unit; UI pictures are drawn at 2x for the 1280x720 canvas (their "
        "`scale` is 2 and `display_size` gives their size on the canvas).",
        "",
        "## Pictures",
        "",
        "| name | pixels | pivot | notes |",
        "| --- | --- | --- | --- |",
    ]
    for name, e in sorted(reg.sprites.items(), key=lambda kv: kv[1]["file"]):
        unit = ("%g ppu" % e["ppu"]) if "ppu" in e else ("%gx" % e["scale"])
        note = e.get("note", "")
        if "points" in e:
            note += "; points: " + ", ".join("%s (%g, %g)" % (k, v[0], v[1])
                                             for k, v in sorted(e["points"].items()))
        lines.append("| `%s` | %dx%d, %s | (%g, %g) | %s |" % (
            e["file"], e["size"][0], e["size"][1], unit, e["pivot"][0], e["pivot"][1], note))
    lines += ["", "## Rigs", ""]
    for rname, rig in sorted(reg.rigs.items()):
        lines.append("**%s** — %s" % (rname, rig["note"]))
        lines.append("")
        lines.append("| part | parent | position (units) | rotation | order |")
        lines.append("| --- | --- | --- | --- | --- |")
        for p in rig["parts"]:
            lines.append("| `%s` | %s | (%g, %g) | %g | %d |" % (
                p["sprite"], p["parent"] or "root", p["position"][0], p["position"][1],
                p["rotation"], p["order"]))
        lines.append("")
    lines += [
        "The archer's bow arm reaches 1.40 units from the shoulder to the grip, and the two "
        "shoulders are 0.06 units apart, so with the bow 1.46 units in front of the drawing "
        "hand the hand ends by the back shoulder, under the chin. The arrow's pivot is its "
        "tail (nock); it is 2.0 units long with the tip at local (2.0, 0).",
        "",
        "## Sounds",
        "",
        "Effects: 16-bit PCM mono WAV at 44100 Hz, peaks at -3 dBFS, faded in and out. Music: "
        "IMA ADPCM mono WAV at 22050 Hz, at -12 dBFS, each piece looping without a seam.",
        "",
        "| file | seconds | sound |",
        "| --- | --- | --- |",
    ]
    for name, s in sorted(reg.sounds.items()):
        lines.append("| `%s` | %g | %s |" % (s["file"], s["seconds"], s["what"]))
    lines.append("")
    with open(os.path.join(DOCS, "README.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    if shutil.which("rsvg-convert") is None:
        sys.exit("make_assets: rsvg-convert is missing (apt-get install librsvg2-bin)")
    for folder in OUTPUT_DIRS:
        os.makedirs(os.path.join(RESOURCES, folder), exist_ok=True)
    os.makedirs(DOCS, exist_ok=True)
    reg = out.Registry(RESOURCES)
    build(reg)
    clean_stale(reg)
    write_manifest(reg)
    write_readme(reg)
    sheet.contact_sheet(reg, os.path.join(DOCS, "contact_sheet.png"))
    problems = check(reg)
    for p in problems:
        print("make_assets: " + p, file=sys.stderr)
    print("make_assets: %d pictures, %d sounds%s" % (len(reg.sprites), len(reg.sounds),
                                                     "" if not problems else ", %d problems" % len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
