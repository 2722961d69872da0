#!/usr/bin/env python3
"""scripts/check_layers on small fake trees: each row is a tree of a few files,
one of which may include what it must not."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "scripts/check_layers").resolve()

# Headers every tree holds, so that an include names a file that exists.
BASE = [
    "velmaro_core/util/clock.h",
    "velmaro_core/models/user.h",
    "velmaro_core/services/checkout.h",
    "ui_kit/controls/button.h",
    "velmaro/frame/ui_utils.h",
    "velmaro/shared/user_list_tile.h",
    "velmaro/members/user_sheet.h",
    "velmaro/sales/sale_sheet.h",
    "tests/support/gate.h",
    "bench/side_by_side.h",
]

# name, the file that includes, what it writes, the faulting file (None: legal)
CASES = [
    # a page including another page, in every form
    ("pageIncludesPage", "velmaro/members/a.cpp", '"velmaro/sales/sale_sheet.h"', "velmaro/members/a.cpp"),
    ("pageIncludesPageUpAndOver", "velmaro/members/a.cpp", '"../sales/sale_sheet.h"', "velmaro/members/a.cpp"),
    ("pageIncludesPageInBrackets", "velmaro/members/a.cpp", "<velmaro/sales/sale_sheet.h>", "velmaro/members/a.cpp"),
    ("pageIncludesPageThroughDot", "velmaro/members/a.cpp", '"./../sales/sale_sheet.h"', "velmaro/members/a.cpp"),
    # rooms looking up
    ("sharedIncludesPage", "velmaro/shared/a.cpp", '"../members/user_sheet.h"', "velmaro/shared/a.cpp"),
    ("frameIncludesShared", "velmaro/frame/a.cpp", "<velmaro/shared/user_list_tile.h>", "velmaro/frame/a.cpp"),
    ("coreUpInBrackets", "velmaro_core/util/a.cpp", "<velmaro_core/services/checkout.h>", "velmaro_core/util/a.cpp"),
    ("coreUpThroughDotDot", "velmaro_core/util/a.cpp", '"../services/checkout.h"', "velmaro_core/util/a.cpp"),
    ("coreIncludesKit", "velmaro_core/services/a.cpp", '"ui_kit/controls/button.h"', "velmaro_core/services/a.cpp"),
    # product code including tests or benchmarks
    ("productIncludesTests", "velmaro/frame/a.cpp", '"tests/support/gate.h"', "velmaro/frame/a.cpp"),
    ("productIncludesTestsUpward", "velmaro_core/util/a.cpp", '"../../tests/support/gate.h"', "velmaro_core/util/a.cpp"),
    ("productIncludesBench", "sorvik/a.cpp", "<bench/side_by_side.h>", "sorvik/a.cpp"),
    # legal
    ("pageIncludesSharedFrameCoreKit", "velmaro/sales/a.cpp",
     '"velmaro/shared/user_list_tile.h"\n#include "../frame/ui_utils.h"\n'
     '#include <velmaro_core/models/user.h>\n#include "ui_kit/controls/button.h"', None),
    ("sharedIncludesFrame", "velmaro/shared/a.cpp", '"../frame/ui_utils.h"', None),
    ("shellIncludesPages", "velmaro/shell/a.cpp",
     '"velmaro/members/user_sheet.h"\n#include <velmaro/sales/sale_sheet.h>', None),
    ("besideItsOwnFile", "velmaro/members/a.cpp", '"user_sheet.h"', None),
    ("coreDownward", "velmaro_core/services/a.cpp", '"../util/clock.h"', None),
    ("testsIncludeAnything", "tests/members/a.cpp",
     '"velmaro/members/user_sheet.h"\n#include "bench/side_by_side.h"', None),
    ("outsideHeadersAreNotJudged", "velmaro/members/a.cpp", "<QWidget>\n#include \"ui_sheet.h\"", None),
]


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for path, text in files.items():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text)
        subprocess.run(["git", "init", "-q"], cwd=root, check=True)
        subprocess.run(["git", "add", "-A"], cwd=root, check=True)
        done = subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, source, written, faulting in CASES:
            with self.subTest(name):
                files = {path: "#pragma once\n" for path in BASE}
                files[source] = f"#include {written}\n"
                code, out = run(files)
                if faulting is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(f"{faulting}: includes", out)

    def test_a_fault_names_what_was_included(self):
        files = {path: "#pragma once\n" for path in BASE}
        files["velmaro/members/a.cpp"] = '#include "../sales/sale_sheet.h"\n'
        _, out = run(files)
        self.assertIn("includes velmaro/sales/sale_sheet.h, another page", out)


if __name__ == "__main__":
    unittest.main()
