#!/usr/bin/env bash
# Joins the JSON lines of the tasks of contrib/slurm/capture-array.sh into OUT/report.jsonl and
# says how many pages were written, skipped and failed:
#
#   contrib/slurm/join-reports.sh OUT [N]
#
# With N, the number of tasks, a task that never ran (no OUT/task-K/report.jsonl) is named.
# Run it once the array has ended, or let Slurm start it then, whatever became of the tasks:
#   job=$(sbatch --parsable contrib/slurm/capture-array.sh LIST OUT)
#   sbatch --dependency=afterany:$job contrib/slurm/join-reports.sh OUT 4
# Exits with 1 when a task left no report, 3 when a page failed, else 0.
#SBATCH --job-name=orbisk-join
set -euo pipefail

if (($# < 1 || $# > 2)); then
    echo "usage: contrib/slurm/join-reports.sh OUT [N]" >&2
    exit 2
fi
out=$1
tasks=${2:-0}
shopt -s nullglob
reports=("$out"/task-*/report.jsonl)
if ((${#reports[@]} == 0)); then
    echo "join-reports.sh: no task reports in $out (task-*/report.jsonl)" >&2
    exit 1
fi
# In the order of the tasks' numbers, so that a report joined twice reads the same.
mapfile -t reports < <(printf '%s\n' "${reports[@]}" | sort -V)
joined="$out/report.jsonl"
cat "${reports[@]}" >"$joined.part"
mv "$joined.part" "$joined"

count() { grep -c "\"status\":\"$1\"" "$joined" || true; }
written=$(count written)
skipped=$(count skipped)
failed=$(count failed)
echo "${#reports[@]} task reports joined into $joined: $written written, $skipped skipped, $failed failed"

status=0
for ((task = 0; task < tasks; ++task)); do
    if [[ ! -e "$out/task-$task/report.jsonl" ]]; then
        echo "join-reports.sh: $out/task-$task has no report.jsonl; task $task did not run" >&2
        status=1
    fi
done
if ((status == 0 && failed > 0)); then
    status=3
fi
exit "$status"
