#!/usr/bin/env python3
"""Checks the layering of the libraries, from CMake's target graph and the includes of the sources.

    scripts/layering.py TARGETS_DOT COMPILE_COMMANDS_JSON

Fails (exit 1, one line per problem on standard error) when
  - the targets form a cycle,
  - the imaging library or the DevTools client (devtools) reaches a subsystem above it,
  - a Qt-free library (files, imaging, convert, report, devtools, capture_chromium and every
    *_core) reaches a Qt library,
  - the browser reaches the capture or the printing,
  - a library reaches the command line (cli) or the application (app) from outside it: only the
    orbisk program and the tests stand above them,
  - a file includes a header under src/ of a library its target does not link.
"""

import json
import os
import re
import sys

SOURCE_ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", "src"))
QT_FREE = re.compile(r"^orbisk_(files|imaging|convert|report|devtools|capture_chromium|\w+_core)$")
# Code generators that CMake runs for every target while AUTOMOC is on; they link nothing in.
QT_TOOLS = {"Qt6::moc", "Qt6::rcc", "Qt6::uic"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def read_graph(dot_file):
    text = open(dot_file, encoding="utf-8").read()
    names = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"', text))
    edges = {name: set() for name in names.values()}
    for source, target in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        edges[names[source]].add(names[target])
    return edges


def below(edges, name):
    seen, todo = set(), [name]
    while todo:
        for lower in edges.get(todo.pop(), ()) - seen:
            seen.add(lower)
            todo.append(lower)
    return seen


def cycles(edges):
    problems, state = [], {}  # state: 1 while on the current path, 2 once all below it is seen

    def visit(name, path):
        state[name] = 1
        for lower in sorted(edges[name]):
            if state.get(lower) == 1:
                problems.append("cycle: " + " -> ".join(path[path.index(lower):] + [lower]))
            elif lower not in state:
                visit(lower, path + [lower])
        state[name] = 2

    for name in sorted(edges):
        if name not in state:
            visit(name, [name])
    return problems


def subsystem(target):
    """The subsystem of one of the program's libraries: orbisk_capture_core -> capture."""
    match = re.match(r"^orbisk_([a-z]+)", target)
    return match.group(1) if match else None


def library_rules(edges):
    problems = []
    libraries = [name for name in sorted(edges) if name.startswith("orbisk_")
                 and not name.startswith(("orbisk_test", "orbisk_bench"))
                 and not name.endswith(("_test", "_fuzzer", "_bench"))]
    if "orbisk_imaging" not in edges:
        problems.append("orbisk_imaging is missing from the target graph")
    for name in libraries:
        reached = below(edges, name)
        if QT_FREE.match(name):
            problems += [f"{name} is Qt-free but links {qt}" for qt in sorted(reached)
                         if qt.startswith("Qt6::") and qt not in QT_TOOLS]
        if name in ("orbisk_imaging", "orbisk_devtools"):
            problems += [f"{name} depends on {lower}" for lower in sorted(reached)
                         if lower in libraries and lower != "orbisk_files"]
        if subsystem(name) == "browser":
            problems += [f"{name} reaches {lower}" for lower in sorted(reached)
                         if subsystem(lower) in ("capture", "print", "report")]
        problems += [f"{name} reaches {lower}, which only the program and the tests may use"
                     for lower in sorted(reached) if lower in libraries
                     and subsystem(lower) in ("cli", "app") and subsystem(lower) != subsystem(name)]
    return problems


def target_of_object(output):
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    return match.group(1) if match else None


def include_rules(edges, compile_commands):
    entries = json.load(open(compile_commands, encoding="utf-8"))
    file_targets = {}
    for entry in entries:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        output = entry.get("output") or entry.get("command", "")
        target = target_of_object(output)
        if target:
            file_targets.setdefault(source, set()).add(target)
    # A header belongs to the library whose sources sit beside it.
    folder_targets = {}
    for source, targets in file_targets.items():
        if source.startswith(SOURCE_ROOT + os.sep):
            folder_targets.setdefault(os.path.dirname(source), set()).update(targets)

    def owner(path):
        targets = folder_targets.get(os.path.dirname(path), set())
        return next(iter(targets)) if len(targets) == 1 else None

    problems = []
    checked = dict(file_targets)
    for folder, targets in folder_targets.items():
        for name in os.listdir(folder):
            if name.endswith(".h") and len(targets) == 1:
                checked.setdefault(os.path.join(folder, name), set(targets))
    for path, targets in sorted(checked.items()):
        text = open(path, encoding="utf-8", errors="replace").read()
        for included in INCLUDE.findall(text):
            header = os.path.join(SOURCE_ROOT, included)
            if not os.path.isfile(header):
                continue
            library = owner(header)
            if library is None:
                continue
            for target in sorted(targets):
                if library != target and library not in below(edges, target):
                    problems.append(f"{os.path.relpath(path)} ({target}) includes {included} "
                                    f"of {library}, which {target} does not link")
    return problems


def main():
    edges = read_graph(sys.argv[1])
    problems = cycles(edges) + library_rules(edges) + include_rules(edges, sys.argv[2])
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
