#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Checks the include rules of a tree (include_rules.txt) over the #include lines of every
file a build compiles, each resolved as the compiler resolves it: "..." against the
including file's folder, then the include folders of the target it is compiled for.

usage: include_rules.py RULES COMPILE_COMMANDS ROOT

Prints a line per include that breaks a rule, and exits 1 when there is one. A header is
read through the compiled files that include it, with their targets' folders; a header no
compiled file reaches is not read.
"""

import json
import os
import re
import shlex
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(<[^>]+>|"[^"]+")', re.MULTILINE)
QT = "Qt"  # any header of Qt's, #include <Q...>
EACH_OTHER = "each other"  # two files of the folder that include each other


def read_rules(path, root):
    """(folder, what its files may not include) pairs, folders as absolute paths."""
    rules = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, colon, banned = line.partition(":")
            banned = banned.strip()
            if not colon or not banned:
                sys.exit(f"{path}:{number}: not '<folder>: <what it may not include>'")
            words = [banned] if banned == EACH_OTHER else banned.split()
            folders = [folder.strip()] + [w for w in words if w not in (QT, EACH_OTHER)]
            for missing in (f for f in folders if not os.path.isdir(os.path.join(root, f))):
                # A rule over a folder that was moved would pass, checking nothing.
                sys.exit(f"{path}:{number}: there is no folder {missing}")
            rules.append((os.path.join(root, folder.strip()),
                          [w if w in (QT, EACH_OTHER) else os.path.join(root, w) for w in words]))
    return rules


def include_folders(entry):
    """The -I and -isystem folders of one compile command, in the compiler's order."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    folders = []
    for k, word in enumerate(words):
        if word in ("-I", "-isystem") and k + 1 < len(words):
            folders.append(words[k + 1])
        elif word.startswith("-I") and word != "-I":
            folders.append(word[2:])
    return tuple(os.path.normpath(os.path.join(entry["directory"], f)) for f in folders)


def read_includes(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return INCLUDE.findall(source.read())


def add_includes(source, folders, includes, seen):
    """Adds (file, include line, included file) for every include reachable from `source`;
    the included file is None for a Qt header, and an include found nowhere is left out
    (a generated file not made yet, or a system header)."""
    stack = [source]
    while stack:
        path = stack.pop()
        if (path, folders) in seen:
            continue
        seen.add((path, folders))
        for name in read_includes(path):
            line = "#include " + name
            if name.startswith("<"):
                if name.startswith("<Q"):
                    includes.add((path, line, None))
                continue
            for folder in (os.path.dirname(path),) + folders:
                candidate = os.path.normpath(os.path.join(folder, name[1:-1]))
                if os.path.isfile(candidate):
                    includes.add((path, line, candidate))
                    stack.append(candidate)
                    break


def inside(path, folder):
    return path.startswith(folder + os.sep)


def unit(path):
    """A file with its header or source: fleet_store.h and fleet_store.cpp are one."""
    return os.path.splitext(path)[0]


def broken_rules(rules, includes, root):
    def name(path):
        return os.path.relpath(path, root)

    broken = []
    units_included = {(unit(path), unit(included)) for path, _, included in includes if included}
    for path, line, included in sorted(includes, key=lambda i: (i[0], i[1])):
        for folder, banned in rules:
            if not inside(path, folder):
                continue
            for what in banned:
                if what == QT and included is None:
                    broken.append(f"{name(path)}: {line}: {name(folder)} includes nothing of Qt")
                elif what == EACH_OTHER and included and inside(included, folder) and \
                        unit(path) != unit(included) and \
                        (unit(included), unit(path)) in units_included:
                    broken.append(f"{name(path)}: {line}: {name(folder)}'s files do not "
                                  f"include each other")
                elif what not in (QT, EACH_OTHER) and included and inside(included, what):
                    broken.append(f"{name(path)}: {line}: {name(folder)} includes nothing of "
                                  f"{name(what)}")
    return broken


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    rules_path, commands_path, root = argv[1], argv[2], os.path.realpath(argv[3])
    rules = read_rules(rules_path, root)
    # Relative folders of the compile commands are the commands file's.
    base = os.path.dirname(os.path.realpath(commands_path))
    with open(commands_path, encoding="utf-8") as commands:
        entries = [dict(e, directory=os.path.join(base, e["directory"])) for e in json.load(commands)]
    includes = set()
    seen = set()
    for entry in entries:
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if not os.path.isfile(source):  # generated, and not made yet
            continue
        add_includes(source, include_folders(entry), includes, seen)
    broken = broken_rules(rules, includes, root)
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
