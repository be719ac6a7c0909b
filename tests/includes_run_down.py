#!/usr/bin/env python3
"""Every include of the libraries and programs runs down: to a room on a lower floor, or inside a
room to a file that does not, through its own includes, come back to the including one (a file's
header and source count as one). Every room has its row in the README's layout table, so that a
newcomer finds each folder the floors know."""
import pathlib
import re
import sys

# The floors of docs/architecture.md, the lowest first.
FLOORS = {
    "types": 1, "platform": 2, "crawl": 3, "decider": 3, "picture": 3, "css": 4, "csm": 5,
    "cli": 6, "maschenwart_u": 6, "maschenwart": 7,
}
INCLUDE = re.compile(r'^#include "([a-z_]+)/([a-z_]+)\.h"', re.M)
LAYOUT_ROW = re.compile(r"^\| `([a-z_]+)/` \|", re.M)


def main(root):
    faults = []
    units = {}  # (room, stem) -> included units
    for room in FLOORS:
        for path in sorted((root / room).glob("*.[ch]*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            unit = (room, path.stem)
            for target_room, stem in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if target_room not in FLOORS or (target_room, stem) == unit:
                    continue
                if target_room == room:
                    units.setdefault(unit, set()).add((target_room, stem))
                elif target_room == "cli" and stem == "version":
                    continue  # the version header made by the build, a record for both programs
                elif FLOORS[target_room] >= FLOORS[room]:
                    faults.append(f"{path.relative_to(root)} includes {target_room}/{stem}.h")

    def reaches(start, goal, seen):
        for nxt in units.get(start, ()):
            if nxt == goal or (nxt not in seen and not seen.add(nxt) and reaches(nxt, goal, seen)):
                return True
        return False

    for unit, targets in sorted(units.items()):
        for target in sorted(targets):
            if reaches(target, unit, set()):
                faults.append(f"{unit[0]}/{unit[1]} and {target[0]}/{target[1]} include each other")
    listed = set(LAYOUT_ROW.findall((root / "README.md").read_text(encoding="utf-8")))
    for room in FLOORS:
        if room not in listed:
            faults.append(f"README.md's layout table has no row for {room}/")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
