#!/usr/bin/python3
"""Writes the game's fonts: DejaVu Sans, regular and bold, cut down to the characters the game
can show.

    /usr/bin/python3 scripts/make_fonts.py

Reads Debian's DejaVu fonts (package fonts-dejavu-core) and writes assets/Resources/Fonts/ with
fontTools' subsetter (pyftsubset, from package python3-fonttools). The whole fonts hold some 6,000 glyphs each;
the game's own words are English, but texts from outside (game names and captions of promotion
catalogues, remote configuration) may hold any Western European letter, so the cut keeps all of
Latin-1, Latin Extended-A, general punctuation and the common currency, arrow and maths signs,
plus every character that appears in the game's own texts. Hinting, kerning and the other layout
tables stay as they are, so the kept glyphs render exactly as before.
"""

import os
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
OUT = ROOT / "assets" / "Resources" / "Fonts"
SOURCE = pathlib.Path("/usr/share/fonts/truetype/dejavu")
FONTS = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]

RANGES = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x00FF),  # Latin-1
    (0x0100, 0x017F),  # Latin Extended-A
    (0x0192, 0x0192), (0x02C6, 0x02C7), (0x02D8, 0x02DD),  # florin, accents on their own
    (0x2010, 0x2027),  # dashes, quotes, bullets, ellipsis
    (0x2030, 0x203A),  # per mille, primes, angle quotes
    (0x2044, 0x2044), (0x20AC, 0x20AC), (0x20A4, 0x20A4), (0x20B9, 0x20B9),  # fraction, currencies
    (0x2116, 0x2116), (0x2122, 0x2122),  # numero, trade mark
    (0x2190, 0x2195),  # arrows
    (0x2212, 0x2212), (0x2215, 0x2215), (0x221E, 0x221E), (0x2248, 0x2248),
    (0x2260, 0x2260), (0x2264, 0x2265),  # minus, slash, infinity, approx, not equal, <= >=
    (0x25A0, 0x25A1), (0x25B2, 0x25BC), (0x25CF, 0x25CF),  # squares, triangles, disc
    (0x2605, 0x2606), (0x2713, 0x2714), (0x2717, 0x2718),  # stars, ticks, crosses
    (0xFFFD, 0xFFFD),  # replacement character
]

# Where the game's own shown texts live: scenes, layouts, configuration and code.
TEXT_DIRS = ["assets", "game", "screens", "sdk", "platform", "engine", "app"]
TEXT_SUFFIXES = {".json", ".txt", ".xml", ".csv", ".cpp", ".h"}


def own_characters():
    chars = set()
    for d in TEXT_DIRS:
        for p in (ROOT / d).rglob("*"):
            if p.suffix in TEXT_SUFFIXES and p.is_file():
                try:
                    chars |= {ord(c) for c in p.read_text(encoding="utf-8") if ord(c) > 0x7E}
                except (UnicodeDecodeError, OSError):
                    pass
    return chars


def main():
    try:
        import fontTools.subset  # noqa: F401
    except ImportError:
        sys.exit("make_fonts: fontTools is missing (apt-get install python3-fonttools)")
    codes = {c for lo, hi in RANGES for c in range(lo, hi + 1)} | own_characters()
    unicodes = ",".join("U+%04X" % c for c in sorted(codes))
    OUT.mkdir(parents=True, exist_ok=True)
    for name in FONTS:
        src = SOURCE / name
        if not src.exists():
            sys.exit("make_fonts: %s is missing (apt-get install fonts-dejavu-core)" % src)
        dst = OUT / name
        subprocess.run([sys.executable, "-m", "fontTools.subset", str(src), "--output-file=" + str(dst), "--unicodes=" + unicodes,
                        "--layout-features=*", "--legacy-kern", "--notdef-outline",
                        "--name-IDs=*", "--name-legacy", "--name-languages=*",
                        "--glyph-names", "--no-prune-unicode-ranges"],
                       check=True, env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
        print("make_fonts: %s %d -> %d bytes" % (name, src.stat().st_size, dst.stat().st_size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
