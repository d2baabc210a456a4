#!/usr/bin/env bash
# The program's folders stand in layers, and every arrow points down:
#
#   platform  <-  gfx, sound  <-  fx  <-  intro  <-  record, gallery
#
# (sound may use gfx: the music start-up switches to text mode to report a
# missing module). tools/, tests/ and bench/ may use anything. Two arrows go
# up on purpose: sound/music.cpp and fx/glyph_font.cpp end the program through
# the intro's ShutDown (a missing module, a missing glyph sheet).
#
# Checked: every #include "folder/..." of the program's sources, every
# tessaly_* library a folder's CMakeLists.txt links, and that SDL, X11, GL and
# the terminal are reached from platform/ alone and libopenmpt from the music
# engine alone.
#
#   tests/layering.test.sh [BUILD_DIR] [SOURCE_DIR]   checks SOURCE_DIR (default: this tree)
#   tests/layering.test.sh --check TREE               checks TREE only, no self-test
set -euo pipefail

declare -A allowed=(
  [platform]="platform"
  [gfx]="platform gfx"
  [sound]="platform gfx sound"
  [fx]="platform gfx sound fx"
  [intro]="platform gfx sound fx intro"
  [record]="platform gfx sound fx intro record"
  [gallery]="platform gfx sound fx intro gallery"
)
# file -> header it may include although the layers say no
exceptions="sound/music.cpp:intro/shutdown.h fx/glyph_font.cpp:intro/shutdown.h"
# library -> folder it belongs to
declare -A libFolder=(
  [tessaly_platform]=platform [tessaly_gfx]=gfx [tessaly_sound]=sound [tessaly_engine]=sound
  [tessaly_fx]=fx [tessaly_intro]=intro [tessaly_record]=record
  [tessaly_sdl]=platform [tessaly_openmpt]=sound
)
# folder -> libraries it may link above its layer (the two ShutDown exits)
declare -A linkExceptions=([sound]="tessaly_intro" [fx]="tessaly_intro")

# Prints one line per arrow that points the wrong way; returns 1 if any.
check_tree() {
  local tree="$1" bad=0 file rel folder line target header
  for folder in "${!allowed[@]}"; do
    [[ -d "$tree/$folder" ]] || continue
    while IFS= read -r -d '' file; do
      rel="${file#"$tree"/}"
      while IFS= read -r line; do
        header="${line#*\"}"
        header="${header%%\"*}"
        target="${header%%/*}"
        [[ "$header" == */* && -n "${allowed[$target]+x}" ]] || continue
        [[ " ${allowed[$folder]} " == *" $target "* ]] && continue
        [[ " $exceptions " == *" $rel:$header "* ]] && continue
        echo "layering: $rel includes $header ($folder may not use $target)"
        bad=1
      done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
      if [[ "$folder" != platform ]] &&
          grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(SDL|X11/|GL/|EGL/|termios\.h)' "$file"; then
        echo "layering: $rel reaches the window, the display or the terminal itself (only platform/ may)"
        bad=1
      fi
      if [[ "$rel" != sound/engine/* ]] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<libopenmpt/' "$file"; then
        echo "layering: $rel uses libopenmpt (only the music engine in sound/engine/ may)"
        bad=1
      fi
    done < <(find "$tree/$folder" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
    while IFS= read -r -d '' file; do
      rel="${file#"$tree"/}"
      for lib in $(grep -ohE 'tessaly_[a-z]+' "$file" | sort -u); do
        target="${libFolder[$lib]:-}"
        [[ -n "$target" ]] || continue
        [[ " ${allowed[$folder]} " == *" $target "* ]] && continue
        [[ " ${linkExceptions[$folder]:-} " == *" $lib "* ]] && continue
        echo "layering: $rel links $lib ($folder may not use $target)"
        bad=1
      done
    done < <(find "$tree/$folder" -type f -name CMakeLists.txt -print0)
  done
  return "$bad"
}

if [[ "${1:-}" == --check ]]; then
  check_tree "${2:?tree}"
  exit
fi

root="${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# The check itself must see an arrow upwards: a small tree with one.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/gfx" "$scratch/sound" "$scratch/intro"
printf '#include "platform/video.h"\n#include "intro/shutdown.h"\n' >"$scratch/gfx/pcx.cpp"
printf '#include "gfx/screen.h"\n#include "intro/shutdown.h"\n' >"$scratch/sound/music.cpp"
printf 'target_link_libraries(tessaly_gfx PUBLIC tessaly_sound)\n' >"$scratch/gfx/CMakeLists.txt"
printf '#include <SDL.h>\n' >"$scratch/intro/main.cpp"
if out="$(check_tree "$scratch")"; then
  echo "layering: the check passed a tree with arrows upwards" >&2
  exit 1
fi
for want in "gfx/pcx.cpp includes intro/shutdown.h" "gfx/CMakeLists.txt links tessaly_sound" \
    "intro/main.cpp reaches the window"; do
  if [[ "$out" != *"$want"* ]]; then
    echo "layering: the check missed \"$want\"" >&2
    exit 1
  fi
done
if [[ "$out" == *"sound/music.cpp"* ]]; then
  echo "layering: the check refused the named exception sound/music.cpp" >&2
  exit 1
fi

check_tree "$root"
echo "layering: every arrow points down"
