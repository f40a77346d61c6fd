#!/usr/bin/env python3
"""Fails when a file under src/<area>/ includes a header of an area its library does not link.

A wrong-way include of a header-only part links fine, so the build alone does not catch it. The
allowed areas come from target_link_libraries in src/<area>/CMakeLists.txt, followed transitively:

- a .cpp of an area may include the area itself, every area it links and what those link PUBLIC;
- a header of a library may include only the area itself and what it reaches through PUBLIC links,
  because whoever includes that header sees those includes too.

    check_layering.py [SOURCE_ROOT]      (default: the checkout holding this script)
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]+"')
CALL = re.compile(r"\b(add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)", re.S)
VISIBILITY = {"PUBLIC", "PRIVATE", "INTERFACE"}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def read_areas(src):
    """Returns {area: {"library": bool, "public": set, "private": set}} with links named by area."""
    target_area = {}
    raw = {}
    for cmake in sorted(src.glob("*/CMakeLists.txt")):
        area = cmake.parent.name
        raw[area] = {"library": False, "public": set(), "private": set()}
        for kind, args in CALL.findall(strip_comments(cmake.read_text(encoding="utf-8"))):
            words = args.split()
            if not words:
                continue
            if kind == "add_library":
                target_area[words[0]] = area
                raw[area]["library"] = True
            elif kind == "add_executable":
                target_area[words[0]] = area
            else:
                visibility = "PUBLIC"  # the plain signature passes links on, like PUBLIC
                for word in words[1:]:
                    if word in VISIBILITY:
                        visibility = word
                    else:
                        raw[area]["private" if visibility == "PRIVATE" else "public"].add(word)
    # Keep the links between areas; Qt, system and helper targets are not areas.
    for links in raw.values():
        for key in ("public", "private"):
            links[key] = {target_area[t] for t in links[key] if t in target_area}
    return raw


def reach_public(areas, area, seen=None):
    seen = set() if seen is None else seen
    if area in seen:
        return seen
    seen.add(area)
    for dep in areas[area]["public"]:
        reach_public(areas, dep, seen)
    return seen


def allowed(areas, area, is_header):
    public = reach_public(areas, area)
    if is_header and areas[area]["library"]:
        return public
    result = set(public)
    for dep in areas[area]["private"]:
        result |= reach_public(areas, dep)
    return result


def check(root):
    src = root / "src"
    areas = read_areas(src)
    problems = []
    for area in sorted(areas):
        for path in sorted((src / area).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            is_header = path.suffix in {".h", ".hpp"}
            permitted = allowed(areas, area, is_header)
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if target in areas and target not in permitted:
                    header = line.split('"')[1]
                    why = "its public links" if is_header and areas[area]["library"] else "its links"
                    problems.append(
                        f"{path.relative_to(root).as_posix()}:{number}: includes \"{header}\", "
                        f"but {area} may only include {', '.join(sorted(permitted))} ({why})"
                    )
    return problems


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    if not (root / "src").is_dir():
        print(f"check_layering: no src folder in {root}", file=sys.stderr)
        return 2
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check_layering: {len(problems)} include(s) against the layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
