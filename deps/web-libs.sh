#!/usr/bin/env bash
# Builds the libraries of the browser build as static WebAssembly libraries:
# libopenmpt (the module player), zlib and libpng (screenshots), each from
# Debian's source package of the very version the desktop build links, so the
# browser mixes the same PCM and writes the same PNG bytes. The result is kept
# in a cache keyed by those versions and the build flags; later builds reuse
# it. Prints the install prefix (include/, lib/) on stdout.
#
# The sources come through apt with a private source list and private state
# dirs made from the machine's own Debian entries (their deb lines turned into
# deb-src): the machine's apt configuration is left alone.
set -euo pipefail
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="${TESSALY_JOBS:-4}"

# Source package, binary package whose version the desktop build uses.
packages=("libopenmpt libopenmpt-dev" "zlib zlib1g-dev" "libpng1.6 libpng-dev")
versions=()
for entry in "${packages[@]}"; do
  read -r src bin <<<"$entry"
  v="$(dpkg-query -W -f='${Version}' "$bin" 2>/dev/null || true)"
  if [[ -z "$v" ]]; then
    echo "web-libs: $bin is not installed (deps/install.sh installs it)" >&2
    exit 1
  fi
  versions+=("$src=$v")
done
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
mkdir -p "$work/sources.d" "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
found=0
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -f "$f" ]] || continue
  grep -qi '^Signed-By:.*debian-archive-keyring' "$f" || continue
  sed -e 's/^Types:.*/Types: deb-src/' "$f" > "$work/sources.d/$(basename "$f")"
  found=1
done
if [[ -f /etc/apt/sources.list ]] && grep -q '^deb ' /etc/apt/sources.list; then
  grep '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' > "$work/sources.d/main.list"
  found=1
fi
if ((found == 0)); then
  echo "web-libs: no Debian entry in the machine's apt sources to take the source packages from" >&2
  exit 1
fi
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources.d"
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" update -qq >&2
# Each source: the installed version's, or else (a security update that the
# archive has since replaced) the newest of the same upstream version that
# the archive can give.
for pv in "${versions[@]}"; do
  pkg="${pv%%=*}" v="${pv#*=}"
  upstream="${v#*:}" upstream="${upstream%-*}"
  candidates=("$v")
  while read -r cand; do
    c="${cand#*:}" c="${c%-*}"
    [[ "$c" == "$upstream" && "$cand" != "$v" ]] && candidates+=("$cand")
  done < <(apt-cache "${apt_opts[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u | sort -r -V)
  got=0
  for cand in "${candidates[@]}"; do
    echo "web-libs: fetching the source of $pkg $cand" >&2
    if (cd "$work/src" && apt-get "${apt_opts[@]}" source -qq "$pkg=$cand" >&2 2>"$work/apt.err"); then
      got=1
      break
    fi
  done
  if ((got == 0)); then
    cat "$work/apt.err" >&2
    echo "web-libs: no source of $pkg $upstream could be fetched" >&2
    exit 1
  fi
done
source_dir() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -1; }

stage="$prefix.partial"
rm -rf "$stage"
mkdir -p "$stage"
export CFLAGS="$flags" CXXFLAGS="$flags"
(
  cd "$(source_dir zlib)"
  echo "web-libs: building zlib" >&2
  emconfigure ./configure --static --prefix="$stage" >&2
  emmake make -j"$jobs" libz.a >&2
  emmake make install >&2
)
(
  cd "$(source_dir libpng1.6)"
  echo "web-libs: building libpng" >&2
  CPPFLAGS="-I$stage/include" LDFLAGS="-L$stage/lib" \
    emconfigure ./configure --prefix="$stage" "${host_args[@]}" "${png_args[@]}" >&2
  emmake make -j"$jobs" >&2
  emmake make install >&2
)
(
  cd "$(source_dir libopenmpt)"
  echo "web-libs: building libopenmpt" >&2
  emconfigure ./configure --prefix="$stage" "${host_args[@]}" "${openmpt_args[@]}" >&2
  emmake make -j"$jobs" >&2
  emmake make install >&2
)
mkdir -p "$cache"
rm -rf "$prefix"
mv "$stage" "$prefix"
echo "$prefix"
