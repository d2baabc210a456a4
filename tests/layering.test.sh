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
# Inside platform/, the stand-in PC (the files in platform/ itself) uses only
# itself and platform/shared/ (the pieces every backend links); each backend
# folder (headless, sdl, desktop, posix, windows, web) uses the stand-in, the shared
# pieces and itself, and the desktop's side of the SDL module its contract,
# platform/sdl/sdl_module.h. Above platform/, only the headless backend is
# reached (the recorder's offline sink).
#
# Checked: every #include "folder/..." of the program's sources, every
# tessaly_* library a folder's CMakeLists.txt links, that SDL, X11 and GL are
# reached from platform/sdl/ alone, the terminal from platform/posix/ alone,
# Windows' API (windows.h) from platform/windows/ alone and libopenmpt from
# the music engine alone, that __EMSCRIPTEN__ is written nowhere but in
# platform/web/ and web/, and _WIN32 nowhere (a backend is chosen by what is
# linked, never by the preprocessor).
#
#   tests/layering.test.sh [BUILD_DIR] [SOURCE_DIR]   checks SOURCE_DIR (default: this tree)
#   tests/layering.test.sh --check TREE               checks TREE only, no self-test
set -euo pipefail

above="platform platform/shared platform/headless"
declare -A allowed=(
  [platform]="platform platform/shared"
  [platform/shared]="platform platform/shared"
  [platform/headless]="platform platform/shared platform/headless"
  [platform/sdl]="platform platform/shared platform/sdl"
  [platform/desktop]="platform platform/shared platform/desktop"
  [platform/posix]="platform platform/shared platform/posix"
  [platform/windows]="platform platform/shared platform/windows"
  [platform/web]="platform platform/shared platform/web"
  [gfx]="$above gfx"
  [sound]="$above gfx sound"
  [fx]="$above gfx sound fx"
  [intro]="$above gfx sound fx intro"
  [record]="$above gfx sound fx intro record"
  [gallery]="$above gfx sound fx intro gallery"
)
backends="shared headless sdl desktop posix windows web"
# file -> header it may include although the layers say no
exceptions="sound/music.cpp:intro/shutdown.h fx/glyph_font.cpp:intro/shutdown.h"
exceptions+=" platform/desktop/sdl_loader.cpp:platform/sdl/sdl_module.h"
# library -> folder it belongs to
declare -A libFolder=(
  [tessaly_platform]=platform [tessaly_gfx]=gfx [tessaly_sound]=sound [tessaly_engine]=sound
  [tessaly_fx]=fx [tessaly_intro]=intro [tessaly_record]=record
  [tessaly_sdl]=platform [tessaly_openmpt]=sound
)
# folder -> libraries it may link above its layer (the two ShutDown exits)
declare -A linkExceptions=([sound]="tessaly_intro" [fx]="tessaly_intro")

# The room of a path inside the tree: platform/BACKEND for a backend's
# folder, else the top folder.
room_of() {
  local path="$1" top sub
  top="${path%%/*}"
  if [[ "$top" == platform && "$path" == platform/*/* ]]; then
    sub="${path#platform/}"
    sub="${sub%%/*}"
    [[ " $backends " == *" $sub "* ]] && { echo "platform/$sub"; return; }
  fi
  echo "$top"
}

# Prints one line per arrow that points the wrong way; returns 1 if any.
check_tree() {
  local tree="$1" bad=0 file rel folder room line target header
  while IFS= read -r -d '' file; do
    rel="${file#"$tree"/}"
    room="$(room_of "$rel")"
    [[ -n "${allowed[$room]+x}" ]] || continue
    while IFS= read -r line; do
      header="${line#*\"}"
      header="${header%%\"*}"
      [[ "$header" == */* ]] || continue
      target="$(room_of "$header")"
      [[ -n "${allowed[$target]+x}" ]] || continue
      [[ " ${allowed[$room]} " == *" $target "* ]] && continue
      [[ " $exceptions " == *" $rel:$header "* ]] && continue
      echo "layering: $rel includes $header ($room may not use $target)"
      bad=1
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    if [[ "$room" != platform/sdl ]] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(SDL|X11/|GL/|EGL/)' "$file"; then
      echo "layering: $rel reaches SDL or the display itself (only platform/sdl/ may)"
      bad=1
    fi
    if [[ "$room" != platform/posix ]] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<termios\.h>' "$file"; then
      echo "layering: $rel reaches the terminal itself (only platform/posix/ may)"
      bad=1
    fi
    if [[ "$room" != platform/windows ]] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<windows\.h>' "$file"; then
      echo "layering: $rel reaches Windows itself (only platform/windows/ may)"
      bad=1
    fi
    if [[ "$rel" != sound/engine/* ]] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<libopenmpt/' "$file"; then
      echo "layering: $rel uses libopenmpt (only the music engine in sound/engine/ may)"
      bad=1
    fi
  done < <(find "$tree" -path "$tree/build*" -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
  for folder in gfx sound fx intro record gallery; do
    [[ -d "$tree/$folder" ]] || continue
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
  # The page's preprocessor symbol, outside the page's backend and program.
  while IFS= read -r -d '' file; do
    rel="${file#"$tree"/}"
    [[ "$rel" == platform/web/* || "$rel" == web/* ]] && continue
    if grep -q '__EMSCRIPTEN__' "$file"; then
      echo "layering: $rel tests __EMSCRIPTEN__ (a backend is chosen by what is linked)"
      bad=1
    fi
  done < <(find "$tree" \( -path "$tree/build*" -o -path "$tree/web/node_modules" -o -path "$tree/.git" \) -prune -o \
             -type f \( -name '*.cpp' -o -name '*.h' -o -name 'CMakeLists.txt' -o -name '*.cmake' \) -print0)
  # Windows' preprocessor symbols, anywhere.
  while IFS= read -r -d '' file; do
    rel="${file#"$tree"/}"
    if grep -qE '\b_WIN(32|64)\b' "$file"; then
      echo "layering: $rel tests _WIN32 (a backend is chosen by what is linked)"
      bad=1
    fi
  done < <(find "$tree" \( -path "$tree/build*" -o -path "$tree/web/node_modules" -o -path "$tree/.git" \) -prune -o \
             -type f \( -name '*.cpp' -o -name '*.h' -o -name 'CMakeLists.txt' -o -name '*.cmake' \) -print0)
  return "$bad"
}

if [[ "${1:-}" == --check ]]; then
  check_tree "${2:?tree}"
  exit
fi

root="${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

# The check itself must see arrows upwards: a small tree with one of each kind.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/gfx" "$scratch/sound" "$scratch/intro" "$scratch/platform/headless" "$scratch/platform/desktop" \
  "$scratch/platform/sdl"
printf '#include "platform/video.h"\n#include "intro/shutdown.h"\n' >"$scratch/gfx/pcx.cpp"
printf '#include "gfx/screen.h"\n#include "intro/shutdown.h"\n' >"$scratch/sound/music.cpp"
printf 'target_link_libraries(tessaly_gfx PUBLIC tessaly_sound)\n' >"$scratch/gfx/CMakeLists.txt"
printf '#include <SDL.h>\n' >"$scratch/intro/main.cpp"
printf '#include "platform/sdl/gl.h"\n#include "platform/shared/png.h"\n' >"$scratch/platform/clock.cpp"
printf '#ifdef __EMSCRIPTEN__\n#endif\n' >"$scratch/platform/keyboard.cpp"
printf '#if defined(_WIN32)\n#include <windows.h>\n#endif\n' >"$scratch/platform/memory.cpp"
printf '#include "platform/posix/terminal.h"\n' >"$scratch/platform/headless/host_headless.cpp"
printf '#include <SDL.h>\n#include "platform/sdl/sdl_module.h"\n' >"$scratch/platform/desktop/window.cpp"
printf '#include <termios.h>\n#include "platform/sdl/gl.h"\n' >"$scratch/platform/sdl/host_sdl.cpp"
printf '#include "platform/sdl/sdl_module.h"\n' >"$scratch/platform/desktop/sdl_loader.cpp"
if out="$(check_tree "$scratch")"; then
  echo "layering: the check passed a tree with arrows upwards" >&2
  exit 1
fi
for want in "gfx/pcx.cpp includes intro/shutdown.h" "gfx/CMakeLists.txt links tessaly_sound" \
    "intro/main.cpp reaches SDL" "platform/clock.cpp includes platform/sdl/gl.h" \
    "platform/keyboard.cpp tests __EMSCRIPTEN__" "platform/memory.cpp tests _WIN32" \
    "platform/memory.cpp reaches Windows itself" \
    "platform/headless/host_headless.cpp includes platform/posix/terminal.h" \
    "platform/desktop/window.cpp reaches SDL" "platform/desktop/window.cpp includes platform/sdl/sdl_module.h" \
    "platform/sdl/host_sdl.cpp reaches the terminal"; do
  if [[ "$out" != *"$want"* ]]; then
    echo "layering: the check missed \"$want\"" >&2
    exit 1
  fi
done
for fine in "sound/music.cpp" "platform/clock.cpp includes platform/shared" "platform/sdl/host_sdl.cpp includes" \
    "platform/desktop/sdl_loader.cpp"; do
  if [[ "$out" == *"$fine"* ]]; then
    echo "layering: the check refused what is allowed: $fine" >&2
    exit 1
  fi
done

check_tree "$root"
echo "layering: every arrow points down"
