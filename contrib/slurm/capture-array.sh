#!/usr/bin/env bash
# One task of a Slurm job array captures its shard of a list of addresses:
#
#   sbatch [--array=0-15] contrib/slurm/capture-array.sh LIST OUT [ORBISK_OPTION...]
#
# Task K of N runs `orbisk --capture --input LIST --output-dir OUT/task-K --shard K/N
# --skip-existing` with the options given after OUT, and writes its JSON lines into
# OUT/task-K/report.jsonl; its summary goes to Slurm's output file. LIST and OUT must be on a
# file system every node sees. The capture needs no display. Submitted again, the array resumes:
# each task skips the pages its folder already holds. contrib/slurm/join-reports.sh OUT joins the
# tasks' reports.
#
# N is the array's task count (SLURM_ARRAY_TASK_COUNT), so the array runs from 0 to N-1. To run
# again only some tasks of an array of N, say tasks 2 and 5 of 16, give N in ORBISK_SHARDS:
#   sbatch --array=2,5 --export=ALL,ORBISK_SHARDS=16 contrib/slurm/capture-array.sh LIST OUT
# ORBISK names the program when it is not orbisk on the PATH.
#SBATCH --job-name=orbisk-capture
#SBATCH --array=0-3
#SBATCH --cpus-per-task=4
set -euo pipefail

if (($# < 2)); then
    echo "usage: sbatch [--array=0-N] contrib/slurm/capture-array.sh LIST OUT [ORBISK_OPTION...]" >&2
    exit 2
fi
list=$1
out=$2
shift 2
if [[ -z "${SLURM_ARRAY_TASK_ID:-}" ]]; then
    echo "capture-array.sh: not a task of a job array; submit it with sbatch --array=0-N" >&2
    exit 2
fi
task=$SLURM_ARRAY_TASK_ID
shards=${ORBISK_SHARDS:-$SLURM_ARRAY_TASK_COUNT}
if ((task >= shards)); then
    echo "capture-array.sh: task $task is past the $shards shards; give the array's full size in ORBISK_SHARDS" >&2
    exit 2
fi

folder="$out/task-$task"
mkdir -p "$folder"
# The cores Slurm gave the task, one page at a time on each.
jobs=()
if [[ -n "${SLURM_CPUS_PER_TASK:-}" ]]; then
    jobs=(--jobs "$SLURM_CPUS_PER_TASK")
fi
# The report is written whole again on each run: a page written before is reported as skipped.
exec "${ORBISK:-orbisk}" --capture --input "$list" --output-dir "$folder" \
    --shard "$task/$shards" --skip-existing "${jobs[@]}" "$@" >"$folder/report.jsonl"
