#!/usr/bin/env python3
"""Refuses an include that runs up a layer (docs/layers.md).

Each layer may include its own headers and those of the layers below it, never one above; no
include climbs out of its folder with "..". Stops at the first forbidden include, naming the
file, the line and the rule, and exits 1; exits 0 when every include runs down.

Usage: check-layers.py [ROOT]   (ROOT: the repository, by default the one holding this script)
"""
import os
import re
import sys

# Lowest first, as cmake/ArrowLayers.cmake has them.
LAYERS = ["engine", "platform", "sdk", "legacy", "game", "screens", "tools", "app"]
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def layer_of(path):
    top = path.split("/", 1)[0]
    return top if top in LAYERS else None


def first_violation(root):
    for layer in LAYERS:
        for folder, dirs, files in os.walk(os.path.join(root, layer)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                where = layer_of(path)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        header = match.group(1)
                        if ".." in header.split("/"):
                            return (f'{path}:{number}: includes "{header}": an include names '
                                    "its header from the repository root, never with \"..\"")
                        used = layer_of(header)
                        if used and LAYERS.index(used) > LAYERS.index(where):
                            below = ", ".join(LAYERS[: LAYERS.index(where) + 1])
                            return (f'{path}:{number}: includes "{header}": {where} may use '
                                    f"only {below}; a lower layer tells a higher one through an "
                                    "interface it owns (docs/layers.md)")
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))
    violation = first_violation(root)
    if violation:
        print(violation, file=sys.stderr)
        return 1
    print("layers: every include runs down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
