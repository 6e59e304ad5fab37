#!/usr/bin/env python3
"""Lists every #include of the program's folders that runs against their order

    platform/  <-  core/  <-  service/, masterdata/, backoffice/  <-  app/

and exits with 1 when there is one. A folder may include its own files and
those of the folders below it. An include running upward is always wrong.
The three subsystem folders include each other only where a rule of one
serves another; such an include carries a comment on its own line or on the
line just above it that says which rule and why, and is listed as a note.

    python3 scripts/check-includes.py [repository folder]
"""
import os
import re
import sys

LEVELS = {"platform": 0, "core": 1, "service": 2, "masterdata": 2, "backoffice": 2, "app": 3}
# Folders above the program (the tools, benchmarks and tests use everything);
# the program's folders never include them.
ABOVE = {"tools", "bench", "tests"}
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"(.*)$')


def folder_of(path):
    return path.split("/", 1)[0]


def included_folder(root, source, target):
    """The top folder of the repository the include names, or None."""
    candidates = [os.path.normpath(os.path.join(os.path.dirname(source), target)), os.path.normpath(target)]
    for candidate in candidates:
        if candidate.startswith(".."):
            continue
        if os.path.exists(os.path.join(root, candidate)):
            top = folder_of(candidate.replace(os.sep, "/"))
            if top in LEVELS or top in ABOVE:
                return top
    top = folder_of(target)
    return top if (top in LEVELS or top in ABOVE) and "/" in target else None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    wrong, notes, checked = [], [], 0
    for folder in sorted(LEVELS):
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                source = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                    lines = f.read().splitlines()
                for number, line in enumerate(lines, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    checked += 1
                    target, rest = match.group(1), match.group(2)
                    to = included_folder(root, source, target)
                    if to is None or to == folder:
                        continue
                    where = f"{source}:{number}: {folder}/ -> {to}/: {target}"
                    if to in ABOVE:
                        wrong.append(where + " (the program includes its tools, benchmarks or tests)")
                    elif LEVELS[to] > LEVELS[folder]:
                        wrong.append(where + " (runs upward)")
                    elif LEVELS[to] == LEVELS[folder]:
                        above = lines[number - 2].strip() if number > 1 else ""
                        if "//" in rest or above.startswith("//"):
                            notes.append(where)
                        else:
                            wrong.append(where + " (between subsystems without a comment saying which rule and why)")
    for entry in notes:
        print("note: commented include between subsystems: " + entry)
    for entry in wrong:
        print("wrong: " + entry)
    print(f"{checked} includes checked in {', '.join(f + '/' for f in sorted(LEVELS, key=LEVELS.get))}: "
          f"{len(wrong)} against the order, {len(notes)} commented between subsystems")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
