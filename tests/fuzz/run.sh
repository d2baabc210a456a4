#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into BUILD_DIR and runs each for
# SECONDS, starting from its committed corpus. New inputs go to
# BUILD_DIR/corpus/<name>/, never into the source tree; a crash leaves its
# input in BUILD_DIR/artifacts/ and fails the run.
#   tests/fuzz/run.sh [BUILD_DIR [SECONDS [TARGET...]]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-fuzz}"
seconds="${2:-10}"
shift $(( $# > 2 ? 2 : $# ))
jobs="$(nproc)"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSALY_SANITIZE=ON -DTESSALY_FUZZ=ON -DTESSALY_BENCH=OFF -DTESSALY_WERROR=ON >/dev/null
targets=("$@")
if ((${#targets[@]} == 0)); then
  for src in "$root"/tests/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null
mkdir -p "$build/artifacts"
status=0
for target in "${targets[@]}"; do
  name="${target%_fuzz}"
  mkdir -p "$build/corpus/$name"
  log="$build/$target.log"
  if "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
      "$build/corpus/$name" "$root/tests/fuzz/corpus/$name" >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
    echo "fuzz $name: ${runs:-?} runs in ${seconds}s, no finding"
  else
    echo "fuzz $name: FINDING (log $log, input in $build/artifacts/)"
    tail -n 40 "$log"
    status=1
  fi
done
exit "$status"
