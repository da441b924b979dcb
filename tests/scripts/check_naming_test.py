#!/usr/bin/env python3
"""The naming check passes given names and our own names that follow the rule, and fails our own
names that break it; each case is one small source file in a tree of its own."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                     "check-naming.py")
GIVEN = "m_Given r_BannerID1 Id\n"

CASES = [
    # (file, its code, expected exit code, expected in the output)
    ("sdk/A.cpp", "class A { int m_Given = 0; int ours_ = 0; public: int Get() const "
     "{ return m_Given + ours_; } };", 0, "0 findings"),
    ("sdk/B.cpp", "class B { int m_Ours = 0; public: int Get() const { return m_Ours; } };", 1,
     "'m_Ours'"),
    ("sdk/C.cpp", "class C { int Id_ = 0; int r_BannerID1_ = 0; public: int Id() const "
     "{ return Id_; } void Set_r_BannerID1(int v) { r_BannerID1_ = v; } };", 0, "0 findings"),
    ("sdk/D.cpp", "int F() { int W = 2; return W; }", 1, "'W'"),
    ("sdk/E.cpp", "constexpr int ACTION_CHOOSER = 1; int G() { return ACTION_CHOOSER; }", 1,
     "'ACTION_CHOOSER'"),
    ("tests/F.cpp", "class Fixture { protected: int world = 0; };", 0, "0 findings"),
    ("sdk/G.cpp", "class Fixture { protected: int world = 0; };", 1, "'world'"),
]

if not shutil.which("clang-tidy"):
    print("clang-tidy is not installed")
    sys.exit(0)
failed = 0
for path, code, expected_rc, expected in CASES:
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, os.path.dirname(path)))
        os.makedirs(os.path.join(root, "cmake"))
        os.makedirs(os.path.join(root, "build"))
        with open(os.path.join(root, "cmake", "given-names.txt"), "w") as f:
            f.write(GIVEN)
        source = os.path.join(root, path)
        with open(source, "w") as f:
            f.write(code + "\n")
        with open(os.path.join(root, "build", "compile_commands.json"), "w") as f:
            json.dump([{"directory": root, "file": source,
                        "command": f"c++ -std=c++20 -c {source}"}], f)
        run = subprocess.run([sys.executable, CHECK, os.path.join(root, "build"), "--root", root],
                             capture_output=True, text=True)
        said = run.stdout + run.stderr
        if run.returncode != expected_rc or expected not in said:
            failed += 1
            print(f"FAIL {path}: exit {run.returncode}, said: {said.strip()}")
print("ok" if not failed else f"{failed} case(s) failed")
sys.exit(1 if failed else 0)
