#!/usr/bin/env bash
# What a full repaint of the table costs when it is drawn larger: the desktop benchmark's BM_FullTableRepaint
# (the whole wall standing, every fixed control of the table) on Qt's offscreen screens of 1024 x 768,
# 2048 x 1536 and 3072 x 2304, where the table is drawn 1, 2 and 3 times larger, and on 1024 x 768 at a device
# pixel ratio of 2 (as large as designed, with four screen pixels to each). Each figure is the median of RUNS
# repetitions (default 11), after the benchmark's own warm-up, so every picture has been painted at its size
# once and comes from the cache.
#
#   tools/measure-scaled-repaint.sh [BENCH_BUILD_DIR]     (default: build-bench, as `make bench` makes it)
set -euo pipefail

build=${1:-build-bench}
bench=$build/tests/qimbo_desktop_bench
runs=${RUNS:-11}
if [[ ! -x $bench ]]; then
  echo "no $bench: build it with make bench (or cmake -DQIMBO_BENCH=ON)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-22s %6s %6s %10s %12s\n' screen scale ratio Mpixels "median ms"
for screen in 1024x768x1 2048x1536x1 3072x2304x1 1024x768x2; do
  IFS=x read -r width height ratio <<<"$screen"
  config=$work/screen-$screen.json
  printf '{"screens":[{"name":"s","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"logicalBaseDpi":96,"dpr":%d}]}\n' \
    "$width" "$height" "$ratio" >"$config"
  QT_QPA_PLATFORM=offscreen:configfile=$config "$bench" --benchmark_filter=BM_FullTableRepaint \
    --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_format=json \
    >"$work/out.json" 2>/dev/null
  python3 - "$work/out.json" "${width}x${height} @${ratio}" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = next(b for b in runs if b.get("aggregate_name") == "median")
unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[median["time_unit"]]
print("%-22s %6.2f %6.0f %10.2f %12.2f" % (sys.argv[2], median["scale"], median["ratio"], median["Mpixels"],
                                          median["real_time"] * unit))
PY
done
