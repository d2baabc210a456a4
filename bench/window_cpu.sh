#!/usr/bin/env bash
# The window's CPU on a private Xvfb (Mesa's software OpenGL): the whole
# program, all its threads (the GL driver's too), as pidstat -t counts it
# during the ray fan (seconds 9 to 17 of the show) in a 1280 x 960 window,
# and the frames the window showed.
#   bench/window_cpu.sh BUILD [auto|gl|cpu] [sharp|crt|nearest] [PROGRAM]
set -euo pipefail
build="$(cd "$1" && pwd)"
renderer="${2:-auto}"
look="${3:-sharp}"
program="${4:-$build/intro/tessaly}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null || true; [[ -n "${KEEP:-}" ]] && cp "$work/pidstat" "$KEEP"; rm -rf "$work"' EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1200x24 >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
display=":$(head -1 "$work/display")"
cd "$root/data"
DISPLAY="$display" SDL_AUDIODRIVER=dummy BLASTER="A220 I5 D1" TESSALY_STATS=1 TESSALY_RENDERER="$renderer" \
  TESSALY_LOOK="$look" TESSALY_KEYS="1500:x" "$program" >/dev/null 2>"$work/stderr" &
pid=$!
sleep 9
LC_ALL=C pidstat -t -p "$pid" 1 8 >"$work/pidstat"
wait "$pid" || true
# The process's own lines (TID "-") carry the sum over its threads.
awk '$1 != "Average:" && $4 == "-" && $9 ~ /^[0-9.]+$/ { sum += $9; n++ }
     END { if (n) printf "%%CPU of the whole program, mean of %d seconds: %.1f\n", n, sum / n }' "$work/pidstat"
grep "window:" "$work/stderr" || echo "(no window figures: an older program)"
