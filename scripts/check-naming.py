#!/usr/bin/env python3
"""Holds our own names to the naming rule of docs/naming.md with clang-tidy's
readability-identifier-naming, on every source file of the build and on every header that no
file includes (the others are checked where they are included).

    scripts/check-naming.py BUILD_DIR [-j N] [--root TREE]

The names the system already has are the one list in cmake/given-names.txt: they are exempt,
spelt exactly as there, with or without the data-member suffix "_". Exits 1 on the first file
with a finding, printing each finding; 2 when clang-tidy or the compilation database is missing.
"""
import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = pathlib.Path(__file__).resolve().parent.parent
OURS = ("engine", "platform", "sdk", "legacy", "game", "screens", "app", "tools", "tests",
        "bench", "fuzz")

# Our part of the rule. Accessors (methods, and the free functions of the engine's facades such
# as Time and Screen, that read a state) are camelBack; the check cannot tell an accessor from
# another function, so review keeps lower-case names to accessors.
CAMEL_BACK = r"[a-z][a-zA-Z0-9]*"
RULE = {
    "ClassCase": "CamelCase", "StructCase": "CamelCase", "EnumCase": "CamelCase",
    "EnumConstantCase": "CamelCase", "FunctionCase": "CamelCase", "MethodCase": "CamelCase",
    "PrivateMemberCase": "camelBack", "PrivateMemberSuffix": "_",
    "ProtectedMemberCase": "camelBack", "ProtectedMemberSuffix": "_",
    "PublicMemberCase": "camelBack", "LocalVariableCase": "camelBack",
    "ParameterCase": "camelBack", "ConstexprVariableCase": "CamelCase",
    "ConstexprVariablePrefix": "k", "GlobalConstantCase": "CamelCase",
    "GlobalConstantPrefix": "k", "MacroDefinitionCase": "UPPER_CASE",
}
# Names a language or library protocol fixes (coroutines, Google Benchmark's registrations).
PROTOCOL = ["await_ready", "await_resume", "await_suspend", "get_return_object",
            "initial_suspend", "final_suspend", "return_void", "unhandled_exception", "c_str",
            "BM_[A-Za-z0-9_]+"]


def given_names():
    names = []
    for line in (ROOT / "cmake" / "given-names.txt").read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            names.extend(line.split())
    return names


def config(fixtures=False):
    protocol = "|".join(PROTOCOL)
    options = dict(RULE)
    options["MethodIgnoredRegexp"] = f"^({CAMEL_BACK}|{protocol})$"
    options["FunctionIgnoredRegexp"] = f"^({CAMEL_BACK}|{protocol})$"
    # One-letter parameters that set the field of the same letter (Vector2(x_, y_)).
    options["ParameterIgnoredRegexp"] = r"^[a-z]_$"
    if fixtures:
        # A test fixture's members are read by every test body as plain names (world, w).
        options["ProtectedMemberSuffix"] = ""
        options["ProtectedMemberIgnoredRegexp"] = "^[a-z][a-zA-Z0-9]*_$"
    # A test's own headers are checked with it; the product's headers with the product.
    headers = "tests" if fixtures else "|".join(OURS)
    return json.dumps({
        "Checks": "-*,readability-identifier-naming",
        "WarningsAsErrors": "",
        "HeaderFilterRegex": f".*/({headers})/",
        "CheckOptions": [{"key": f"readability-identifier-naming.{k}", "value": v}
                         for k, v in options.items()],
    })


FINDING = re.compile(r"invalid case style for [a-z ]+ '([^']+)'")


def is_given(name, given):
    """A given name as given, with the member suffix, or as the Set/Get of a given field.
    (The list is matched here, not in clang-tidy's options: a long regular expression there is
    tried on every declaration of every system header and makes the check five times slower.)"""
    base = name[:-1] if name.endswith("_") else name
    if name in given or base in given:
        return True
    m = re.match(r"^(Set|Get)_?(.+)$", name)
    return bool(m and m.group(2) in given)


def files_to_check(build):
    entries = json.loads((build / "compile_commands.json").read_text())
    sources, header_units = [], {}
    for e in entries:
        f = pathlib.Path(e["file"])
        try:
            rel = f.relative_to(ROOT)
        except ValueError:
            continue
        if rel.parts[0] in OURS:
            sources.append(f)
        elif "header-check" in f.parts:
            # The build's one-header unit: its first include names the header.
            m = re.search(r'#include\s+[<"]([^>"]+)[>"]', f.read_text(errors="replace"))
            if m:
                header_units[m.group(1)] = f
    included = set()
    for path in ROOT.glob("**/*"):
        if path.suffix in (".h", ".cpp") and path.parts[len(ROOT.parts)] in OURS:
            for m in re.finditer(r'#include\s+"([^"]+)"', path.read_text(errors="replace")):
                included.add(pathlib.PurePath(m.group(1)).name)
    lonely = [u for h, u in header_units.items() if pathlib.PurePath(h).name not in included]
    return sorted(set(sources)) + sorted(lonely)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--root", help="the source tree (default: this checkout)")
    args = ap.parse_args()
    global ROOT
    if args.root:
        ROOT = pathlib.Path(args.root).resolve()
    build = pathlib.Path(args.build).resolve()
    tidy = shutil.which("clang-tidy")
    if not tidy or not (build / "compile_commands.json").exists():
        print("check-naming: needs clang-tidy and BUILD/compile_commands.json", file=sys.stderr)
        return 2
    given = set(given_names())
    cfg, fixture_cfg = config(), config(fixtures=True)
    files = files_to_check(build)

    def run(f):
        tests = pathlib.Path(f).is_relative_to(ROOT / "tests")
        c = fixture_cfg if tests else cfg
        r = subprocess.run([tidy, "-p", str(build), f"--config={c}", "--quiet",
                            "--extra-arg=-w", str(f)],
                           capture_output=True, text=True)
        found = []
        for line in r.stdout.splitlines():
            m = FINDING.search(line)
            if m and "[readability-identifier-naming" in line and not is_given(m.group(1), given):
                found.append(line)
        return f, found, r.returncode

    findings = {}
    with ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        for f, found, rc in pool.map(run, files):
            for line in found:
                findings.setdefault(line, None)
            if rc != 0 and not found:
                print(f"check-naming: clang-tidy failed on {f}", file=sys.stderr)
                return 1
    for line in findings:
        print(line.replace(str(ROOT) + "/", ""))
    print(f"check-naming: {len(files)} files, {len(findings)} findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
