#!/usr/bin/env bash
# A whole headless show with the sound on, under valgrind's memcheck: no
# error and no definite leak may be reported. Uses the normal (not the
# sanitizer) build in BUILD_DIR; the music goes to SDL's dummy audio driver.
#   tests/valgrind_show.sh [BUILD_DIR [KEY_SCRIPT]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
keys="${2-}"
log="$build/valgrind-show.log"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$root/data/." "$work/" 2>/dev/null || true
cd "$work"
set +e
env BLASTER="A220 I5 D1" SDL_AUDIODRIVER=dummy TESSALY_DISPLAY=none TESSALY_KEYS="$keys" \
  TESSALY_TRACE="$work/trace.txt" \
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --track-origins=yes --num-callers=30 --log-file="$log" \
  "$build/intro/tessaly" </dev/null >"$work/stdout.txt"
code=$?
set -e
summary="$(grep -E 'ERROR SUMMARY|definitely lost|in use at exit' "$log" | sed 's/^==[0-9]*== //')"
echo "$summary"
if [[ $code -ne 1 ]] || ! grep -q 'ERROR SUMMARY: 0 errors' "$log"; then
  echo "valgrind show: exit code $code (1 expected), log $log"
  grep -E -A12 '^==[0-9]+== (Invalid|Conditional|Use of|Syscall|Mismatched|.*definitely lost)' "$log" | head -n 80
  exit 1
fi
if ! grep -q '^engine StartMusic' "$work/trace.txt"; then
  echo "valgrind show: the music never started"
  cat "$work/stdout.txt"
  exit 1
fi
echo "valgrind show: clean ($(grep -c '^flip' "$work/trace.txt") flips, music on)"
