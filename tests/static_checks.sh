#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) and cppcheck (warnings and portability)
# over every source file of the project that BUILD_DIR compiles. Any finding
# fails. BUILD_DIR needs compile_commands.json (the top CMakeLists asks for it).
#   tests/static_checks.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
jobs="$(nproc)"
db="$build/compile_commands.json"
[[ -f "$db" ]] || { echo "static checks: no $db (configure first)" >&2; exit 1; }
# The program and its tools; tests and benchmarks only through cppcheck (the
# test framework's templates would double clang-tidy's time).
folders='(platform|gfx|fx|sound|intro|record|gallery|tools)'

status=0
if ! run-clang-tidy -p "$build" -j "$jobs" -quiet "^$root/$folders/" >"$build/clang-tidy.log" 2>&1 ||
    grep -qE '(warning|error): ' "$build/clang-tidy.log"; then
  grep -E -A3 '(warning|error): ' "$build/clang-tidy.log" || tail -n 20 "$build/clang-tidy.log"
  echo "static checks: clang-tidy found something (log $build/clang-tidy.log)"
  status=1
else
  checked="$(grep -E "\"file\": \"$root/$folders/" "$db" | sort -u | wc -l)"
  echo "static checks: clang-tidy clean ($checked files)"
fi

if ! cppcheck --project="$db" --library=googletest --enable=warning,portability --std=c++20 \
    --error-exitcode=1 --inline-suppr --suppress=missingIncludeSystem -q -j "$jobs" \
    -i"$build" -i"$root/build" >"$build/cppcheck.log" 2>&1; then
  cat "$build/cppcheck.log"
  echo "static checks: cppcheck found something (log $build/cppcheck.log)"
  status=1
else
  echo "static checks: cppcheck clean"
fi
exit "$status"
