#!/usr/bin/env python3
"""Runs a command and prints its wall time and the peak memory of its whole process tree (the
sum of every descendant's proportional set size, sampled every 50 ms).

    tree_peak.py COMMAND...               prints "SECONDS MEGABYTES EXIT_STATUS"
    tree_peak.py --time-only COMMAND...   prints "SECONDS - EXIT_STATUS"
    tree_peak.py --cpu COMMAND...         prints "SECONDS - EXIT_STATUS CPU_SECONDS"
    tree_peak.py --cpu-by-part COMMAND... prints the same line, then one line per part of the
                                          tree: "CPU_SECONDS PART"

CPU_SECONDS is the user and system time of every process of the tree, each read from /proc
every 50 ms and counted once at the last value seen: a browser's page processes are often ended
by a signal and never waited for, so the times wait() reports (and /usr/bin/time) leave them out.
Reading /proc/PID/stat is cheap, unlike the memory sampling.

With --cpu-by-part the parts are the processes of each kind (a browser engine's `--type=renderer`,
`--type=gpu-process`...) and, in the command's own process, its threads by name, so that the time
a program spends in its own code stands apart from the engine's.

Sampling is not free: reading smaps_rollup walks the page tables of every process in the tree,
so a browser engine with many processes and large reservations is slowed by a few tenths of a
second while a single-process peer barely notices. Time a run with --time-only and take the
memory from a run of its own.
"""
import os
import re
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


def process_kind(pid):
    """The engine's --type of the process (a page's renderer forked from the zygote keeps the
    zygote's command line, so a zygote whose parent is a zygote is a renderer), else its name."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            text = cmdline.read().decode(errors="replace")
        with open(f"/proc/{pid}/stat") as stat:
            parent = int(stat.read().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return None
    match = re.search(r"--type=([\w-]+)", text)
    if not match:
        return os.path.basename(text.split("\0")[0].split(" ")[0]) or None
    if match.group(1) == "zygote" and process_kind_of_parent(parent) == "zygote":
        return "renderer"
    return match.group(1)


def process_kind_of_parent(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            match = re.search(r"--type=([\w-]+)", cmdline.read().decode(errors="replace"))
    except OSError:
        return None
    return match.group(1) if match else None


def thread_ticks(pid):
    """(name, ticks) of each thread of the process, counted by thread id."""
    found = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as stat:
                text = stat.read()
            name = text[text.index("(") + 1:text.rindex(")")]
            fields = text.rsplit(")", 1)[1].split()
            found[int(tid)] = (name, int(fields[11]) + int(fields[12]))
        except (OSError, IndexError, ValueError):
            continue
    return found


def main(arguments):
    time_only = arguments[:1] == ["--time-only"]
    by_part = arguments[:1] == ["--cpu-by-part"]
    cpu = arguments[:1] == ["--cpu"] or by_part
    command = arguments[1:] if time_only or cpu else arguments
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if cpu:
        seen, kinds, threads = {}, {}, {}
        while process.poll() is None:
            for pid in tree(process.pid):
                ticks = cpu_ticks(pid)
                if ticks is not None:
                    seen[pid] = max(ticks, seen.get(pid, 0))
                if by_part and pid not in kinds:
                    kinds[pid] = process_kind(pid)
            if by_part:
                for tid, (name, ticks) in thread_ticks(process.pid).items():
                    threads[tid] = (name, max(ticks, threads.get(tid, (name, 0))[1]))
            time.sleep(0.05)
        wall = time.monotonic() - start
        tick = os.sysconf("SC_CLK_TCK")
        print(f"{wall:.2f} - {process.returncode} {sum(seen.values()) / tick:.2f}")
        if by_part:
            parts = {}
            for pid, ticks in seen.items():
                if pid != process.pid:
                    part = f"processes {kinds.get(pid) or '?'}"
                    parts[part] = parts.get(part, 0) + ticks
            for name, ticks in threads.values():
                part = f"own process, threads {name}"
                parts[part] = parts.get(part, 0) + ticks
            for part, ticks in sorted(parts.items(), key=lambda item: -item[1]):
                if ticks:
                    print(f"{ticks / tick:8.2f} {part}")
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
