#!/usr/bin/env bash
# Makes the program's icons (packaging/icons/tessaly-SIZE.png, 32 to 256
# pixels) from frame 140 of the show, the throbbing cube at two seconds, as
# the recorder saves it: a part of the frame square on the monitor around the
# cube, scaled by area (tools/make_icons.cpp).
#   packaging/make_icons.sh BUILD_DIR [FOLDER]   (default FOLDER: packaging/icons)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "$1")"
out="$(realpath -m "${2:-$root/packaging/icons}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$build/record/tessaly-record" --data "$root/data" --silent --no-progress --shot "140:$work/shot.png" >/dev/null
"$build/tools/make-icons" "$work/shot.png" 60 10 216 180 "$out"
