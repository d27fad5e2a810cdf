#!/usr/bin/env python3
"""Fails when a source file includes a folder its own folder may not depend on.

Every `#include "folder/..."` of every .cpp and .h under the source root is checked against
ALLOWED below. A folder may always include itself. A folder missing from the table fails too, so
that a new one has to be placed.

    check_layering.py SOURCE_ROOT
"""
import os
import re
import sys

CORE = ["about", "platform", "parallel", "text", "surface", "image", "halftone", "quality", "pipeline",
        "resize", "stream", "sheet", "report", "grid", "view"]
UI = ["ui/dialog", "resources", "ui/qt", "ui/grid"]

# What each folder may include besides itself. The core never includes the dialog or its windows,
# and nothing includes the programs (app, cli) but the tests, which may include anything.
ALLOWED = {
    # the core: plain code, no Qt
    "about": [],
    "platform": [],
    "parallel": [],
    "text": [],
    "surface": [],
    "image": ["platform", "parallel", "surface"],
    "halftone": ["platform", "parallel"],
    "quality": ["parallel", "image", "halftone", "pipeline"],
    "pipeline": ["platform", "parallel", "image", "halftone", "surface"],
    "resize": ["platform", "image"],
    "stream": ["platform", "parallel", "image", "halftone", "pipeline", "resize"],
    "sheet": ["platform", "parallel", "image", "quality", "text"],
    "report": ["platform", "quality", "text"],
    "grid": ["platform", "parallel", "surface", "image", "halftone", "quality", "pipeline", "stream"],
    "view": ["surface"],
    # the dialog framework, its template and its windows
    "ui/dialog": ["surface"],
    "resources": ["pipeline", "ui/dialog"],
    "ui/qt": ["surface", "view", "ui/dialog"],
    "ui/grid": CORE + ["ui/qt"],
    # the programs
    "app": CORE + UI,
    "cli": CORE,
    "bench": CORE,
    "fuzz": CORE,
    "samples": ["image"],
    # the Python module, and the program built against the installed package
    "python": CORE,
    "examples": CORE,
}
ALLOWED["tests"] = list(ALLOWED)

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".cpp", ".h")


def folder_of(path):
    """The table's folder that holds path (the longest match), else None."""
    best = None
    for folder in ALLOWED:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def sources(root):
    for top, dirs, files in os.walk(root):
        # Build trees (generated sources) and hidden folders are not ours to check.
        dirs[:] = [d for d in dirs if not d.startswith(".")
                   and not (top == root and d in ("build", "out"))
                   and not os.path.exists(os.path.join(top, d, "CMakeCache.txt"))]
        for name in files:
            if name.endswith(SOURCES):
                path = os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")
                if "/" in path:
                    yield path


def main():
    root = sys.argv[1]
    faults = []
    checked = 0
    for path in sorted(sources(root)):
        own = folder_of(path)
        if own is None:
            faults.append(f"{path}: its folder is not in the table of check_layering.py")
            continue
        with open(os.path.join(root, path), encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue  # a system header, or a generated one beside the file
                checked += 1
                target = folder_of(match.group(1))
                if target is None:
                    faults.append(f"{path}:{number}: includes {match.group(1)}, "
                                  "from a folder not in the table")
                elif target != own and target not in ALLOWED[own]:
                    faults.append(f"{path}:{number}: {own}/ may not include {target}/ "
                                  f"({match.group(1)})")
    for fault in faults:
        print(fault)
    print(f"{checked} includes checked, {len(faults)} against the table")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
