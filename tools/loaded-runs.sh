#!/bin/sh
# Runs the end-to-end and integration tests again and again while every core they may use is busy, the way a
# small machine that also builds something sees them. Prints one line per run and a summary; the failing
# tests' output is kept under $OUT.
#   tools/loaded-runs.sh [build folder] [runs] [cores]     (defaults: build 10 0-3)
# The tests and the load share the cores given (taskset), so the rest of a shared machine stays free.
set -u
BUILD=${1:-build}
RUNS=${2:-10}
CORES=${3:-0-3}
OUT=${OUT:-$BUILD/loaded-runs}
n=$(taskset -c "$CORES" nproc)
mkdir -p "$OUT"
taskset -c "$CORES" stress-ng --cpu "$n" --quiet &
stress=$!
trap 'kill $stress 2>/dev/null' EXIT
trap 'exit 130' INT TERM
failed_runs=0
: > "$OUT/summary.txt"
for run in $(seq 1 "$RUNS"); do
  start=$(date +%s)
  taskset -c "$CORES" ctest --test-dir "$BUILD" -L 'e2e|integration' -j "$n" --output-on-failure \
    > "$OUT/run-$run.log" 2>&1
  status=$?
  took=$(( $(date +%s) - start ))
  line=$(grep -E 'tests passed|tests failed' "$OUT/run-$run.log" | tail -1)
  echo "run $run: $line (${took} s)" | tee -a "$OUT/summary.txt"
  if [ $status -ne 0 ]; then
    failed_runs=$((failed_runs + 1))
    sed -n '/The following tests FAILED/,$p' "$OUT/run-$run.log" | tee -a "$OUT/summary.txt"
  fi
done
echo "$RUNS runs on cores $CORES under stress-ng --cpu $n: $failed_runs with a failure" | tee -a "$OUT/summary.txt"
[ $failed_runs -eq 0 ]
