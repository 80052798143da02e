#!/usr/bin/env python3
"""Runs a command and prints its wall time and the peak memory of its whole process tree (the
sum of every descendant's proportional set size, sampled every 50 ms).

    tree_peak.py COMMAND...               prints "SECONDS MEGABYTES EXIT_STATUS"
    tree_peak.py --time-only COMMAND...   prints "SECONDS - EXIT_STATUS"
    tree_peak.py --cpu COMMAND...         prints "SECONDS - EXIT_STATUS CPU_SECONDS"

CPU_SECONDS is the user and system time of every process of the tree, each read from /proc
every 50 ms and counted once at the last value seen: a browser's page processes are often ended
by a signal and never waited for, so the times wait() reports (and /usr/bin/time) leave them out.
Reading /proc/PID/stat is cheap, unlike the memory sampling.

Sampling is not free: reading smaps_rollup walks the page tables of every process in the tree,
so a browser engine with many processes and large reservations is slowed by a few tenths of a
second while a single-process peer barely notices. Time a run with --time-only and take the
memory from a run of its own.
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


def cpu_ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        # utime and stime, the 14th and 15th fields counted from the pid
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return None


def main(arguments):
    time_only = arguments[:1] == ["--time-only"]
    cpu = arguments[:1] == ["--cpu"]
    command = arguments[1:] if time_only or cpu else arguments
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if cpu:
        seen = {}
        while process.poll() is None:
            for pid in tree(process.pid):
                ticks = cpu_ticks(pid)
                if ticks is not None:
                    seen[pid] = max(ticks, seen.get(pid, 0))
            time.sleep(0.05)
        wall = time.monotonic() - start
        seconds = sum(seen.values()) / os.sysconf("SC_CLK_TCK")
        print(f"{wall:.2f} - {process.returncode} {seconds:.2f}")
        return
    if time_only:
        process.wait()
        print(f"{time.monotonic() - start:.2f} - {process.returncode}")
        return
    peak = 0
    while process.poll() is None:
        peak = max(peak, sum(pss_kb(pid) for pid in tree(process.pid)))
        time.sleep(0.05)
    wall = time.monotonic() - start
    print(f"{wall:.2f} {peak / 1024:.0f} {process.returncode}")


if __name__ == "__main__":
    main(sys.argv[1:])
