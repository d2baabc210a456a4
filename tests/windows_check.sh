#!/usr/bin/env bash
# Checks the Windows zip of ./dist under Wine, unzipped in a scratch folder
# and run from another: every golden case headless (tests/golden/cases.txt)
# with its committed trace, exit code and console text; seeks back (the
# show's DLL loaded afresh) as on Linux; the recorder's
# PNGs, WAV and trace against this machine's recorder, byte for byte; a
# window show on a private Xvfb through Wine's X11 driver, silent, ending
# with exit code 1 (its picture saved and looked at); Ctrl+C (a console
# control event) in a headless show on the real clock, and in a raw key read
# with the console's input mode put back. Needs ./dist's release/ and
# build-dist-windows/ (its console-check.exe); installs nothing.
#   tests/windows_check.sh [BUILD_DIR]   (default build/: the Linux build compared with)
# TESSALY_WINDOWS_SHOT=FILE keeps the window's picture. Console text is
# compared as the DOS console shows it: every line of the Windows program's
# must end in CR LF (its C library's text mode, as DOS wrote it), and with
# those CRs taken away it must be the Linux text byte for byte.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
jobs="${TESSALY_JOBS:-$(nproc)}"
work="$(mktemp -d)"
xvfb=""
# Wine's server, and with it the desktop that holds the programs' windows,
# lives on for 3 s after its last program: it is waited for at both ends, so
# that the desktop is on this check's X server all through and never left
# on one that has gone.
wineserver_gone() { WINEPREFIX="$prefix" timeout 60 wineserver -w; }
cleanup() {
  [[ -n "$xvfb" ]] && { wineserver_gone; kill "$xvfb" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
fail=0
say() { echo "windows check: $*"; fail=1; }
step() { echo "windows check: $1 in $((SECONDS - started)) s"; started=$SECONDS; }

if ! command -v wine >/dev/null; then
  echo "windows check: no Wine here (deps/install.sh windows installs it); skipped"
  exit 0
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
zip="$root/release/tessaly-$version-windows-x86_64.zip"
probe="$root/build-dist-windows/tests/windows/console-check.exe"
for f in "$zip" "$probe"; do [[ -f "$f" ]] || { echo "windows check: no $f (run ./dist)"; exit 1; }; done
run="$root/deps/wine-run.sh"
golden="$root/tests/golden"
started=$SECONDS
prefix="$("$root/deps/wine-prefix.sh")" || exit 1
unzip -q "$zip" -d "$work/zip"
# A private X server for the window and the consoles Wine draws; every
# program of the check runs with it.
wineserver_gone
exec 8< <(Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>&1 2>/dev/null & echo "$!")
read -r xvfb <&8
read -r display <&8
[[ -n "$display" ]] || { echo "windows check: Xvfb did not start"; exit 1; }
export DISPLAY=":$display"
program="$work/zip/tessaly-$version-windows-x86_64"
mkdir -p "$work/elsewhere"
# Every way out of a console program ends its lines in CR LF; the text
# without the CRs, into $2.
dos_text() {   # windows-output plain-output
  local lines crlf
  lines="$(wc -l < "$1")"
  crlf="$(grep -c $'\r$' "$1")"
  ((lines == crlf)) || return 1
  sed 's/\r$//' "$1" > "$2"
}

# The golden cases, each in a fresh copy of the zip's data/ as the current
# folder, with an environment of PATH, HOME (Wine's prefix is found by it,
# or by TESSALY_CACHE or XDG_CACHE_HOME when set), DISPLAY (Wine's desktop;
# the program opens no window), TESSALY_DISPLAY=none, TESSALY_TRACE and the
# case's items.
golden_case() {   # NAME|ENVIRONMENT|ARGUMENTS|STDIN|MISSING
  local name env args input missing dir code item
  IFS='|' read -r name env args input missing <<< "$1"
  dir="$work/golden/$name"
  mkdir -p "$dir/data"
  cp "$program"/data/* "$dir/data/"
  [[ -z "$missing" ]] || rm "$dir/data/$missing"
  local vars=(PATH="$PATH" HOME="$HOME" DISPLAY="$DISPLAY" TESSALY_DISPLAY=none TESSALY_TRACE="$dir/trace")
  # Where Wine's prefix is kept, when the caller moved it.
  [[ -z "${TESSALY_CACHE:-}" ]] || vars+=(TESSALY_CACHE="$TESSALY_CACHE")
  [[ -z "${XDG_CACHE_HOME:-}" ]] || vars+=(XDG_CACHE_HOME="$XDG_CACHE_HOME")
  if [[ -n "$env" ]]; then
    IFS=';' read -ra items <<< "$env"
    for item in "${items[@]}"; do vars+=("$item"); done
  fi
  printf '%s' "${input//\\n/$'\n'}" > "$dir/stdin"
  read -ra argv <<< "$args"
  (cd "$dir/data" && env -i "${vars[@]}" "$run" "$program/tessaly.exe" "${argv[@]}" < "$dir/stdin" > "$dir/out" 2> "$dir/err")
  code=$?
  if ! cmp -s "$dir/trace" "$golden/expected/$name.trace"; then
    echo "windows check: golden case $name: the trace is not the expected one"
    diff "$golden/expected/$name.trace" "$dir/trace" | head -5
    return 1
  fi
  if ! dos_text "$dir/out" "$dir/plain"; then
    echo "windows check: golden case $name: a console line does not end in CR LF"
    return 1
  fi
  { echo "exit $code"; cat "$dir/plain"; } > "$dir/plain.out"
  if ! cmp -s "$dir/plain.out" "$golden/expected/$name.out"; then
    echo "windows check: golden case $name: exit code or console text is not the expected one"
    diff "$golden/expected/$name.out" "$dir/plain.out" | head -5
    return 1
  fi
}
export -f golden_case dos_text
export work program run golden
grep -v -e '^#' -e '^$' "$golden/cases.txt" > "$work/cases"
count="$(wc -l < "$work/cases")"
tr '\n' '\0' < "$work/cases" | xargs -0 -P "$jobs" -I{} bash -c 'golden_case "$1"' _ {} > "$work/golden.log" 2>&1 ||
  { cat "$work/golden.log"; say "golden cases failed"; }
step "$count golden cases headless"

# Seeks back rebuild the PC: the show's DLL let go and loaded afresh, the
# stand-in's exception through the DLL's frames; the same run as Linux's.
seeks="100:seek:50,300:back,400:chapter:fan,900:back"
for side in windows linux; do
  binary="$build/intro/tessaly"
  [[ $side == windows ]] && binary="$program/tessaly.exe"
  launch=()
  [[ $side == windows ]] && launch=("$run")
  (cd "$work/elsewhere" && env TESSALY_DISPLAY=none TESSALY_CONTROL="$seeks" TESSALY_TRACE="$work/seeks-$side" \
    "${launch[@]}" "$binary" > "$work/seeks-$side.out" 2> "$work/seeks-$side.err")
  echo "exit $?" >> "$work/seeks-$side.out"
done
sed -i 's/\r$//' "$work/seeks-windows.out"
cmp -s "$work/seeks-windows" "$work/seeks-linux" && cmp -s "$work/seeks-windows.out" "$work/seeks-linux.out" ||
  say "seeks back: the Windows run is not the Linux run: $(cat "$work/seeks-windows.err")"
[[ "$(grep -c '^control back' "$work/seeks-windows")" == 2 ]] || say "seeks back: not both seeks back were made"
step "seeks back (the show's DLL loaded afresh twice)"

# The recorder, both builds' from an empty folder: every PNG, the WAV, the
# trace and the console text the same; --video refused, as this build
# starts no ffmpeg.
record() {   # folder program...
  local out="$1"
  shift
  mkdir -p "$out"
  (cd "$work/elsewhere" && "$@" --data "$root/data" --no-progress --frames "$out/frames" --wav "$out/music.wav" \
    --trace "$out/trace" --contact-sheet "$out/sheet.png" --shot "140:$out/shot.png" > "$out.out" 2> "$out.err")
}
record "$work/rec/windows" "$run" "$program/tessaly-record.exe"
code=$?
record "$work/rec/linux" "$build/record/tessaly-record"
[[ $code == 0 ]] || say "the Windows recorder ended with $code: $(cat "$work/rec/windows.err")"
diff -rq "$work/rec/linux" "$work/rec/windows" > "$work/rec/diff" || say "the recorders' files differ: $(head -3 "$work/rec/diff")"
[[ "$(find "$work/rec/windows/frames" -name '*.png' | wc -l)" -gt 3000 ]] || say "the Windows recorder wrote too few frames"
dos_text "$work/rec/windows.out" "$work/rec/windows.plain" && cmp -s "$work/rec/windows.plain" "$work/rec/linux.out" ||
  say "the recorders' console texts differ"
(cd "$work/elsewhere" && "$run" "$program/tessaly-record.exe" --video "$work/rec/show.mp4" > /dev/null 2> "$work/rec/video.err")
code=$?
[[ $code == 1 ]] && grep -q "Windows build of tessaly-record" "$work/rec/video.err" ||
  say "--video on Windows ended with $code: $(cat "$work/rec/video.err")"
step "the recorder against this machine's"

# The whole show in a window, silent (no BLASTER): exit code 1, the show's
# console text, every frame of the headless show in its order, a picture
# on the screen.
(cd "$work/elsewhere" && exec env TESSALY_TRACE="$work/window.trace" "$run" "$program/tessaly.exe" \
  > "$work/window.out" 2> "$work/window.err") &
show=$!
sleep 12
ffmpeg -loglevel error -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 -y "$work/window.png" ||
  say "no picture of the window could be taken"
wait "$show"
code=$?
[[ $code == 1 ]] || say "the window show ended with $code, not 1: $(cat "$work/window.err")"
[[ -s "$work/window.err" ]] && say "the window show said: $(cat "$work/window.err")"
{ echo "exit $code"; sed 's/\r$//' "$work/window.out"; } | cmp -s - "$golden/expected/show_silent.out" ||
  say "the window show's console text is not the headless show's"
cmp -s <(grep '^flip ' "$work/window.trace") <(grep '^flip ' "$golden/expected/show_silent.trace") ||
  say "the window show's frames are not the headless show's"
# Lit pixels (above a grey of 8 in 255: the rays are a dark blue; the
# pointer alone has a few score): the show's picture, 12 s in (the ray fan),
# not a black or missing window.
lit="$(ffmpeg -loglevel error -i "$work/window.png" -f rawvideo -pix_fmt gray - 2>/dev/null | tr -d '\000-\010' | wc -c)"
((lit > 1000)) || say "the window's picture has $lit lit pixels"
[[ -n "${TESSALY_WINDOWS_SHOT:-}" ]] && cp "$work/window.png" "$TESSALY_WINDOWS_SHOT"
step "a window show under Xvfb ($lit lit pixels at 12 s)"

# Ctrl+C 4 s into a headless show on the real clock: the show ends at once
# in order, as STATUS_CONTROL_C_EXIT (whose low byte, 58, Wine gives as the
# exit code; SIGINT's 130 on Linux), with the same console text as the
# Linux build's and a trace that is the show's as far as it went.
interrupted() {   # trace program...
  local trace="$1"
  shift
  (cd "$work/elsewhere" && exec env TESSALY_DISPLAY=none TESSALY_CLOCK=real TESSALY_TRACE="$trace" "$@" \
    > "$trace.out" 2> "$trace.err") &
  local pid=$!
  sleep 4
  kill -INT "$pid"
  wait "$pid"
}
interrupted "$work/ctrlc-windows" "$run" "$program/tessaly.exe" &
windows=$!
interrupted "$work/ctrlc-linux" "$build/intro/tessaly"
linux=$?
wait "$windows"
code=$?
[[ $code == 58 && $linux == 130 ]] || say "Ctrl+C ended the shows with $code (Windows) and $linux (Linux)"
dos_text "$work/ctrlc-windows.out" "$work/ctrlc-windows.plain" && cmp -s "$work/ctrlc-windows.plain" "$work/ctrlc-linux.out" ||
  say "after Ctrl+C the console texts differ"
lines="$(wc -l < "$work/ctrlc-windows")"
((lines > 100)) && head -n "$lines" "$golden/expected/show_silent.trace" | cmp -s - "$work/ctrlc-windows" &&
  [[ "$(tail -1 "$work/ctrlc-windows")" != "mode 03" ]] ||
  say "after Ctrl+C the trace ($lines lines) is not the show's up to where it was stopped"
step "Ctrl+C in a headless show (trace of $lines lines)"

# Ctrl+C in a raw key read (the missing music's "press any key"), in a
# console of the program's own that Wine draws on the X server: ended as at
# Ctrl+C, the console's input mode as it was before the read.
mkdir -p "$work/keyread"
cp "$program"/data/* "$work/keyread/"
rm "$work/keyread/ascensio.gdm"
(cd "$work/keyread" && env BLASTER="A220 I5 D1" SDL_AUDIODRIVER=dummy TESSALY_DISPLAY=none \
  "$run" "$probe" "$(winepath -w "$program/tessaly.exe" 2>/dev/null)" > "$work/keyread.out" 2>&1) ||
  say "Ctrl+C in a raw key read: $(cat "$work/keyread.out")"
step "$(sed 's/^console-check: //' "$work/keyread.out")"

((fail == 0)) && echo "windows check: the Windows zip plays as the Linux build does"
exit $fail
