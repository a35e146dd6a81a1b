#!/usr/bin/env python3
"""The include graph of the tree: no circle between files.

Reads the include lines of every C and C++ file of the checkout (build trees and hidden folders
left out), tests, benchmarks and fuzz targets included, and reports every circle of files that
include each other, a header and the source file of the same name beside it counted as one
(a.cpp including b.h and b.cpp including a.h is a circle). Upward includes between the layers are
the other half of scripts/check-layering.sh (cmake/QorLayering.cmake: an include of a row that the
including file's row may not use, and a row may use only rows below it). Exit status 0 when there
is no circle, 1 when there is one.

    scripts/include-graph.py [checkout]
    scripts/include-graph.py --circles [checkout]    # every circle, one a line (the files without
                                                     # their suffixes)
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def source_files(root):
    """Every C and C++ file under root, as paths relative to it with '/' between folders."""
    found = []
    for top, dirs, files in os.walk(root):
        # hidden folders and build trees (a CMakeCache.txt marks one) are not sources
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and
                         not os.path.exists(os.path.join(top, d, "CMakeCache.txt")))
        if top == root and "build" in dirs:
            dirs.remove("build")
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/"))
    return found


def resolve(path, quoted, header, known):
    """The file of the tree an include names, or None for a header from outside: beside the file
    (quoted only), then under src/, the top and tests/ (the include folders of the build)."""
    places = []
    if quoted:
        places.append(os.path.join(os.path.dirname(path), header))
    places += [os.path.join("src", header), header, os.path.join("tests", header)]
    for place in places:
        place = os.path.normpath(place).replace(os.sep, "/")
        if place in known:
            return place
    return None


def unit_of(path):
    """A header and the source files of the same name beside it are one unit."""
    return os.path.splitext(path)[0]


def strongly_connected(graph):
    """Tarjan's components of the graph (node -> set of nodes), iteratively; only those of more
    than one node, each sorted."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    components = []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    component.append(top)
                    if top == node:
                        break
                if len(component) > 1:
                    components.append(sorted(component))
    return sorted(components)


def a_circle(graph, component):
    """One circle through the first unit of a component: the shortest way back to it."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for nxt in sorted(graph[node]):
            if nxt == start:
                way = [node]
                while previous[way[-1]] is not None:
                    way.append(previous[way[-1]])
                return list(reversed(way)) + [start]
            if nxt in members and nxt not in previous:
                previous[nxt] = node
                queue.append(nxt)
    return component + [start]


def main():
    args = sys.argv[1:]
    list_circles = "--circles" in args
    args = [arg for arg in args if arg != "--circles"]
    root = os.path.abspath(args[0] if args else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    files = source_files(root)
    known = set(files)

    problems = []
    graph = {}
    why = {}
    for path in files:
        graph.setdefault(unit_of(path), set())
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(2).strip()
            target = resolve(path, match.group(1) == '"', header, known)
            if target is None:
                continue
            source, used = unit_of(path), unit_of(target)
            if source != used:
                graph[source].add(used)
                why.setdefault((source, used), f"{path}:{number} includes \"{header}\"")

    components = strongly_connected(graph)
    if list_circles:
        for component in components:
            print(" ".join(component))
        return 0
    for component in components:
        circle = a_circle(graph, component)
        steps = "; ".join(why[(a, b)] for a, b in zip(circle, circle[1:]))
        problems.append(f"files include each other in a circle: {' -> '.join(circle)} ({steps})")

    for problem in problems:
        print(f"include-graph: {problem}", file=sys.stderr)
    if problems:
        print(f"include-graph: {len(problems)} circle(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
