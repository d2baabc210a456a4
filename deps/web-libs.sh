#!/usr/bin/env bash
# Builds the libraries of the browser build as static WebAssembly libraries:
# libopenmpt (the module player), zlib and libpng (screenshots), each from
# Debian's source package of the very version the desktop build links, so the
# browser mixes the same PCM and writes the same PNG bytes. The result is kept
# in a cache keyed by those versions and the build flags; later builds reuse
# it. Prints the install prefix (include/, lib/) on stdout.
#
# The sources come through apt (deps/debian-sources.sh), the machine's apt
# configuration left alone.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tag=web-libs
source "$here/debian-sources.sh"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="${TESSALY_JOBS:-4}"

# Source package, binary package whose version the desktop build uses.
installed_versions "libopenmpt libopenmpt-dev" "zlib zlib1g-dev" "libpng1.6 libpng-dev"
flags="-O2 -ffp-contract=off"
host_args=(--build=x86_64-pc-linux-gnu --host=i686-pc-linux-gnu)   # cross: emcc's programs do not run here
openmpt_args=(--disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests
  --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile
  --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sdl2 --without-sndfile --without-flac)
png_args=(--disable-shared --enable-static --disable-tools --disable-tests)
key="$(printf '%s\n' "${versions[@]}" "$flags" "${openmpt_args[*]}" "${png_args[*]}" "$(emcc --version | head -1)" |
  sha256sum | cut -c1-16)"
cache="${TESSALY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaly}"
prefix="$cache/web-libs-$key"
if [[ -f "$prefix/lib/libopenmpt.a" && -f "$prefix/lib/libpng16.a" && -f "$prefix/lib/libz.a" ]]; then
  echo "$prefix"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fetch_sources "$work"

stage="$prefix.partial"
rm -rf "$stage"
mkdir -p "$stage"
export CFLAGS="$flags" CXXFLAGS="$flags"
(
  cd "$(source_dir "$work" zlib)"
  echo "web-libs: building zlib" >&2
  emconfigure ./configure --static --prefix="$stage" >&2
  emmake make -j"$jobs" libz.a >&2
  emmake make install >&2
)
(
  cd "$(source_dir "$work" libpng1.6)"
  echo "web-libs: building libpng" >&2
  CPPFLAGS="-I$stage/include" LDFLAGS="-L$stage/lib" \
    emconfigure ./configure --prefix="$stage" "${host_args[@]}" "${png_args[@]}" >&2
  emmake make -j"$jobs" >&2
  emmake make install >&2
)
(
  cd "$(source_dir "$work" libopenmpt)"
  echo "web-libs: building libopenmpt" >&2
  emconfigure ./configure --prefix="$stage" "${host_args[@]}" "${openmpt_args[@]}" >&2
  emmake make -j"$jobs" >&2
  emmake make install >&2
)
mkdir -p "$cache"
rm -rf "$prefix"
mv "$stage" "$prefix"
echo "$prefix"
