#!/usr/bin/env python3
"""Runs a command and prints its wall time and the peak memory of its whole process tree (the
sum of every descendant's proportional set size, sampled every 50 ms).

    tree_peak.py COMMAND...    prints "SECONDS MEGABYTES EXIT_STATUS"
"""
import os
import subprocess
import sys
import time


def children_of():
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    return children


def tree(root):
    children = children_of()
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def pss_kb(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main(command):
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while process.poll() is None:
        peak = max(peak, sum(pss_kb(pid) for pid in tree(process.pid)))
        time.sleep(0.05)
    wall = time.monotonic() - start
    print(f"{wall:.2f} {peak / 1024:.0f} {process.returncode}")


if __name__ == "__main__":
    main(sys.argv[1:])
