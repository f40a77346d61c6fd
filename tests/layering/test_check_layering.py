#!/usr/bin/env python3
"""Runs the layering checker on small made-up trees and checks what it accepts and rejects."""

import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECKER = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "tools/check_layering.py").resolve()


def write(root, relative, text):
    path = root / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(textwrap.dedent(text), encoding="utf-8")


class LayeringCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name)
        # low <- mid (PUBLIC) <- top (mid PUBLIC, side PRIVATE); tool is an executable over top.
        write(self.root, "src/low/CMakeLists.txt", "add_library(x_low STATIC low.cpp low.h)\n")
        write(self.root, "src/side/CMakeLists.txt", "add_library(x_side STATIC side.cpp side.h)\n")
        write(self.root, "src/mid/CMakeLists.txt", """\
            add_library(x_mid STATIC mid.cpp mid.h)
            # a comment naming x_side must not count as a link
            target_link_libraries(x_mid PUBLIC x_low Qt6::Core)
            """)
        write(self.root, "src/top/CMakeLists.txt", """\
            add_library(x_top STATIC top.cpp top.h)
            target_link_libraries(x_top
              PUBLIC x_mid
              PRIVATE x_side)
            """)
        write(self.root, "src/tool/CMakeLists.txt", """\
            add_executable(x-tool main.cpp tool.h)
            target_link_libraries(x-tool PRIVATE x_top)
            """)
        for area in ("low", "side", "mid", "top"):
            write(self.root, f"src/{area}/{area}.h", "#pragma once\n#include <QString>\n")
        write(self.root, "src/low/low.cpp", '#include "low/low.h"\n')
        write(self.root, "src/side/side.cpp", '#include "side/side.h"\n')
        write(self.root, "src/mid/mid.cpp", '#include "mid/mid.h"\n#include "low/low.h"\n')
        write(self.root, "src/top/top.cpp", '#include "top/top.h"\n#include "low/low.h"\n#include "side/side.h"\n')
        write(self.root, "src/tool/tool.h", '#pragma once\n#include "top/top.h"\n#include "mid/mid.h"\n')
        write(self.root, "src/tool/main.cpp", '#include "tool/tool.h"\n#include "low/low.h"\n')

    def tearDown(self):
        self.folder.cleanup()

    def run_checker(self):
        return subprocess.run([sys.executable, str(CHECKER), str(self.root)], capture_output=True, text=True)

    def test_accepts_downward_and_transitive_includes(self):
        result = self.run_checker()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_rejects_an_upward_include_naming_file_line_and_header(self):
        write(self.root, "src/low/sub/helper.h", '#pragma once\n\n#include "mid/mid.h"\n')
        result = self.run_checker()
        self.assertEqual(result.returncode, 1)
        self.assertIn('src/low/sub/helper.h:3: includes "mid/mid.h"', result.stderr)
        self.assertEqual(result.stderr.count("includes"), 1, result.stderr)

    def test_rejects_a_sideways_include_between_unlinked_areas(self):
        write(self.root, "src/mid/mid.cpp", '#include "mid/mid.h"\n#include "side/side.h"\n')
        result = self.run_checker()
        self.assertEqual(result.returncode, 1)
        self.assertIn('src/mid/mid.cpp:2: includes "side/side.h"', result.stderr)

    def test_a_library_header_may_not_include_a_private_link(self):
        write(self.root, "src/top/top.h", '#pragma once\n#include "side/side.h"\n')
        result = self.run_checker()
        self.assertEqual(result.returncode, 1)
        self.assertIn('src/top/top.h:2: includes "side/side.h"', result.stderr)
        # The same include from the library's own .cpp is fine (setUp has it in top.cpp).
        self.assertNotIn("top.cpp", result.stderr)

    def test_private_links_do_not_pass_on(self):
        write(self.root, "src/tool/main.cpp", '#include "side/side.h"\n')
        result = self.run_checker()
        self.assertEqual(result.returncode, 1)
        self.assertIn('src/tool/main.cpp:1: includes "side/side.h"', result.stderr)


if __name__ == "__main__":
    unittest.main()
