#!/usr/bin/env bash
# Runs every benchmark of a build and prints one markdown row per result:
# the benchmark, its time and its counters (ratios against baselines, the
# show's own length). Paste the rows into bench/README.md.
#   bench/table.sh [BUILD_FOLDER]
set -euo pipefail
build="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}"
echo "| Benchmark | Time | Counters |"
echo "|---|---|---|"
for bench in "$build"/bench/*_bench; do
    "$bench" --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
            "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index", "aggregate_name"}
    counters = ", ".join(f"{k}={v:.4g}" for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
    name, time, unit = b["name"], b["real_time"], b["time_unit"]
    print(f"| {name} | {time:.4g} {unit} | {counters} |")
'
done
