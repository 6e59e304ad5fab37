#!/usr/bin/env python3
# The till windows on the empty history beside the large one: reads the
# per-engine JSON results of scripts/bench.sh and prints, per window case and
# engine, the program's time on the empty history, on the large history,
# their ratio and the window's floor (on the large history), medians in ms.
# A case whose two times are more than 1.2x apart, or whose time on the
# history is 50 ms or more, is marked with "!".
#
#   python3 bench/history_table.py RESULTS-FOLDER ENGINE...
import json
import os
import re
import sys

GROWTH_GOAL = 1.2
SHOWN_GOAL_MS = 50.0

out, engines = sys.argv[1], sys.argv[2:]
cases, cells = [], {}
for engine in engines:
    path = os.path.join(out, engine + ".json")
    if not os.path.exists(path):
        continue
    with open(path) as f:
        data = json.load(f)
    for run in data.get("benchmarks", []):
        if run.get("run_type") == "aggregate" or "program_ms" not in run:
            continue
        name = re.sub(r"/iterations:\d+|/manual_time", "", run["name"])
        match = re.match(r"(.*)/history:(\d+)$", name)
        if not match:
            continue
        case, history = match.group(1), int(match.group(2))
        if case not in cases:
            cases.append(case)
        cell = cells.setdefault((case, engine), {})
        if run.get("error_occurred"):
            cell["error"] = run.get("error_message", "error")
        elif history == 0:
            cell["empty"] = run["program_ms"]
        else:
            cell["history"] = run["program_ms"]
            cell["floor"] = run["floor_ms"]
            cell["size"] = history
if not cases:
    sys.exit(0)


def text(cell):
    if not cell:
        return "-"
    if "error" in cell:
        return "error: " + cell["error"]
    if "empty" not in cell or "history" not in cell:
        return "-"
    ratio = cell["history"] / cell["empty"] if cell["empty"] > 0 else 0
    missed = ratio > GROWTH_GOAL or cell["history"] >= SHOWN_GOAL_MS
    return "%6.1f %6.1f %5.2fx %6.1f%s" % (cell["empty"], cell["history"], ratio, cell["floor"], " !" if missed else "")


sizes = sorted({c["size"] for c in cells.values() if "size" in c})
print()
print("Till windows: empty history against %s settled seatings (ms: empty, history, ratio, floor; "
      "! misses %.1fx or %.0f ms)" % (", ".join(str(s) for s in sizes) or "the large history", GROWTH_GOAL,
                                       SHOWN_GOAL_MS))
width = max(len(c) for c in cases)
column = 30
print("%-*s | %s" % (width, "window", " | ".join("%-*s" % (column, e) for e in engines)))
print("%-*s | %s" % (width, "", " | ".join("%-*s" % (column, " empty  hist.  ratio  floor") for e in engines)))
print("-" * (width + (column + 3) * len(engines)))
for case in cases:
    print("%-*s | %s" % (width, case, " | ".join("%-*s" % (column, text(cells.get((case, e)))) for e in engines)))
