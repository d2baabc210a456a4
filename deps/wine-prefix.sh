#!/usr/bin/env bash
# Makes the Wine prefix the Windows build's programs run in (a private
# C:\ drive and registry, 64-bit only) once, and prints its folder on stdout.
# It is kept in a cache keyed by Wine's version; later runs reuse it.
#
# The first time takes about 10 s (wineboot, then waiting for the Wine server
# to write the registry out). No display is needed: Wine's dialogs and the
# Mono and Gecko installers are not offered, and no menu entries are made in
# the user's desktop. Runs started at the same time wait for one another.
set -euo pipefail
if ! command -v wineboot >/dev/null; then
  echo "wine-prefix: Wine is missing (deps/install.sh windows installs it)" >&2
  exit 1
fi
key="$(WINEDEBUG=-all wine --version | sha256sum | cut -c1-16)"
cache="${TESSALY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaly}"
prefix="$cache/wine-prefix-$key"
if [[ -f "$prefix/.ready" ]]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [[ ! -f "$prefix/.ready" ]]; then
  echo "wine-prefix: making the Wine prefix $prefix" >&2
  rm -rf "$prefix"
  export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
  env -u DISPLAY -u WAYLAND_DISPLAY wineboot -i >&2
  wineserver -w
  touch "$prefix/.ready"
fi
echo "$prefix"
