#!/usr/bin/env python3
"""The layering test's own cases: trees with and without an include that climbs."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

TABLE = """# Layers

## Allowed includes

| folder | may include |
|---|---|
| `base` | nothing |
| `mid` | `base` |
| `mid/inner` | `mid`, `base` |
| `top` | `mid`, `base` |
| `tests` | any |

## Next section

| `ignored` | `top` |
"""


def tree(files):
    """A temporary tree of {path: text}, with the table as docs/architecture.md."""
    root = tempfile.TemporaryDirectory()
    files = dict(files)
    files.setdefault("docs/architecture.md", TABLE)
    for path, text in files.items():
        full = os.path.join(root.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return root


def faults_of(files):
    with tree(files) as root:
        return check_layers.check(root, os.path.join(root, "docs", "architecture.md"))


class CheckLayers(unittest.TestCase):
    def test_the_fixture_tree_whose_lower_layer_climbs_fails(self):
        root = os.path.join(HERE, "fixtures", "climb")
        faults = check_layers.check(root, os.path.join(root, "docs", "architecture.md"))
        self.assertEqual(faults, ['low/low.h:2: low may not include high ("high/high.h")'])

    def test_cases(self):
        cases = [
            ("downward includes pass",
             {"base/b.h": "", "mid/m.h": '#include "base/b.h"\n',
              "top/t.cpp": '#include "mid/m.h"\n#include "base/b.h"\n'},
             []),
            ("an include that climbs fails with its file and line",
             {"base/b.h": '// one\n#include "top/t.h"\n', "top/t.h": ""},
             ['base/b.h:2: base may not include top ("top/t.h")']),
            ("a sideways include the table does not draw fails",
             {"base/b.h": "", "mid/m.h": '#include "top/t.h"\n', "top/t.h": ""},
             ['mid/m.h:1: mid may not include top ("top/t.h")']),
            ("the innermost folder of the table decides",
             {"mid/inner/i.h": '#include "mid/m.h"\n', "mid/m.h": '#include "mid/inner/i.h"\n'},
             ['mid/m.h:1: mid may not include mid/inner ("mid/inner/i.h")']),
            ("an include beside the file is found there",
             {"top/a.h": '#include "b.h"\n', "top/b.h": ""},
             []),
            ("a quoted include that names no file fails",
             {"top/a.h": '#include "nowhere.h"\n'},
             ['top/a.h:1: "nowhere.h" names no file']),
            ("a folder the table does not name fails",
             {"other/o.cpp": ""},
             ["other/o.cpp: its folder is not in the table of architecture.md"]),
            ("shipped code may not include the tests",
             {"top/t.cpp": '#include "tests/helper.h"\n', "tests/helper.h": '#include "top/x.h"\n',
              "top/x.h": ""},
             ['top/t.cpp:1: top may not include tests ("tests/helper.h")']),
            ("angle includes and build trees are not read",
             {"base/b.h": "#include <top/t.h>\n", "top/t.h": "",
              "build-x/gen.h": '#include "top/t.h"\n'},
             []),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.assertEqual(faults_of(files), expected)

    def test_a_doc_without_the_table_is_refused(self):
        with self.assertRaises(SystemExit):
            faults_of({"docs/architecture.md": "# no table\n", "base/b.h": ""})


if __name__ == "__main__":
    unittest.main()
