#!/usr/bin/env python3
"""The layer check refuses an include that runs up and one that climbs out with "..", and lets
an include that runs down pass; each case on a small tree of its own."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                     "check-layers.py")

CASES = [
    # (file, its include, expected exit code, expected in the message)
    ("engine/Files.cpp", "game/GameMgr.h", 1, 'engine/Files.cpp:2: includes "game/GameMgr.h"'),
    ("legacy/Ads.cpp", "game/GameMgr.h", 1, "legacy may use only engine, platform, sdk, legacy"),
    ("game/GameMgr.cpp", "screens/GamePlay.h", 1, 'includes "screens/GamePlay.h"'),
    ("sdk/tools/FileMgr.cpp", "../../app/Runner.h", 1, 'never with ".."'),
    ("tools/bot/ArcherBot.cpp", "screens/GamePlay.h", 0, "every include runs down"),
    ("tools/lab/Lab.cpp", "app/Options.h", 1, 'includes "app/Options.h"'),
    ("screens/GamePlay.cpp", "game/GameMgr.h", 0, "every include runs down"),
    ("app/Runner.cpp", "tools/inspector/AdInspector.h", 0, "every include runs down"),
]

failed = 0
for path, header, code, expected in CASES:
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, os.path.dirname(path)))
        with open(os.path.join(root, path), "w") as f:
            f.write(f'// fixture\n#include "{header}"\n')
        run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        said = run.stdout + run.stderr
        if run.returncode != code or expected not in said:
            failed += 1
            print(f"FAIL {path} -> {header}: exit {run.returncode}, said: {said.strip()}")
print("ok" if not failed else f"{failed} case(s) failed")
sys.exit(1 if failed else 0)
