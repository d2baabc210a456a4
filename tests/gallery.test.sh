#!/bin/bash
# The gallery runs to its end headless (writing its snapshots) and in a window
# on SDL's offscreen driver, on the virtual clock.
set -u
build="$1"
gallery="$build/gallery/tessaly-gallery"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail=0

"$gallery" --png "$out" > "$out/stdout.txt"
rc=$?
[ "$rc" -eq 0 ] || { echo "headless run: exit code $rc, want 0"; fail=1; }
count=$(ls "$out"/*.png 2>/dev/null | wc -l)
[ "$count" -eq 12 ] || { echo "headless run: $count snapshots, want 12"; fail=1; }
for f in "$out"/*.png; do
    # An 8-bit paletted PNG of 320 x 200: signature, IHDR width and height, depth 8, colour type 3.
    sig=$(od -An -tx1 -N8 "$f" | tr -d ' \n')
    ihdr=$(od -An -tx1 -j16 -N10 "$f" | tr -d ' \n')
    [ "$sig" = "89504e470d0a1a0a" ] || { echo "$f: not a PNG"; fail=1; }
    [ "$ihdr" = "00000140000000c80803" ] || { echo "$f: not a 320 x 200 paletted picture ($ihdr)"; fail=1; }
done
grep -q "^tessaly-gallery: done$" "$out/stdout.txt" || { echo "headless run did not finish"; fail=1; }

SDL_VIDEODRIVER=offscreen TESSALY_DISPLAY=window TESSALY_CLOCK=virtual "$gallery" > "$out/window.txt"
rc=$?
[ "$rc" -eq 0 ] || { echo "window run: exit code $rc, want 0"; fail=1; }
grep -q "^tessaly-gallery: done$" "$out/window.txt" || { echo "window run did not finish"; fail=1; }

"$gallery" --bogus > /dev/null 2>&1
rc=$?
[ "$rc" -eq 64 ] || { echo "unknown option: exit code $rc, want 64"; fail=1; }

[ "$fail" -eq 0 ] && echo "gallery: all checks passed"
exit "$fail"
