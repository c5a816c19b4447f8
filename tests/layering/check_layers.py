#!/usr/bin/env python3
"""The layering test: every #include "..." of the tree against the arrows that
docs/architecture.md draws ("Allowed includes", a table of folder -> the folders it may
include). Fails, naming file and line, on an include between folders the table does not
allow, on a source file in a folder the table does not name, and on a quoted include that
names no file.

    check_layers.py [--root DIR]     (default: the source tree this script is in)
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TABLE_HEADING = "## Allowed includes"
# Not part of the tree's code: build trees, and this test's own fixture trees.
SKIPPED = ("build", ".", "tests/layering/fixtures")


def read_table(doc_path):
    """{folder: set of folders it may include, or None for any}, from the doc's table."""
    rows = {}
    with open(doc_path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    try:
        start = lines.index(TABLE_HEADING)
    except ValueError:
        raise SystemExit(f"{doc_path}: no '{TABLE_HEADING}' section")
    in_table = False
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        if not line.startswith("|"):
            if in_table:
                break
            continue
        in_table = True
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 2 or not cells[0].startswith("`"):
            continue  # the heading row and its rule
        folder = cells[0].strip("`")
        allowed = re.findall(r"`([^`]+)`", cells[1])
        rows[folder] = None if cells[1].strip() == "any" else set(allowed)
    if not rows:
        raise SystemExit(f"{doc_path}: the '{TABLE_HEADING}' table has no rows")
    return rows


def folder_of(path, folders):
    """The longest folder of the table that holds `path` (relative, '/'-separated)."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def skipped(rel):
    top = rel.split("/")[0]
    return any(top.startswith(s) for s in SKIPPED[:2]) or rel.startswith(SKIPPED[2])


def sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        dirnames[:] = sorted(
            d for d in dirnames
            if not skipped(d if rel_dir == "." else f"{rel_dir}/{d}"))
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield (name if rel_dir == "." else f"{rel_dir}/{name}")


def check(root, doc):
    """The list of faults, each "file:line: what"."""
    table = read_table(doc)
    faults = []
    for rel in sources(root):
        own = folder_of(rel, table)
        if own is None:
            faults.append(f"{rel}: its folder is not in the table of {os.path.basename(doc)}")
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                # As the compiler looks: beside the file first, then from the root.
                beside = os.path.normpath(os.path.join(os.path.dirname(rel), name))
                if os.path.isfile(os.path.join(root, beside)):
                    target = beside.replace(os.sep, "/")
                elif os.path.isfile(os.path.join(root, name)):
                    target = name
                else:
                    faults.append(f"{rel}:{number}: \"{name}\" names no file")
                    continue
                to = folder_of(target, table)
                allowed = table[own]
                if to == own or allowed is None:
                    continue
                if to is None or to not in allowed:
                    faults.append(f"{rel}:{number}: {own} may not include {to or target} "
                                  f"(\"{name}\")")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    p.add_argument("--doc", help="the table's document (default: ROOT/docs/architecture.md)")
    args = p.parse_args()
    doc = args.doc or os.path.join(args.root, "docs", "architecture.md")
    faults = check(args.root, doc)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against docs/architecture.md's table")
        return 1
    print("every include follows the table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
