#!/usr/bin/env bash
# Builds the libraries of the Windows build as static libraries for 64-bit
# Windows with Debian's mingw-w64 (x86_64-w64-mingw32, the POSIX thread
# model): SDL2 (the window and the audio device), libopenmpt (the module
# player), zlib and libpng (screenshots) and GoogleTest (the tests), each from
# Debian's source package of the very version the desktop build links, so
# Windows mixes the same PCM and writes the same PNG bytes. The result is
# kept in a cache keyed by those versions, the compiler and the build flags;
# later builds reuse it. Prints the install prefix (include/, lib/,
# lib/pkgconfig/) on stdout; deps/mingw-w64-x86_64.cmake takes it as
# TESSALY_WINDOWS_LIBS.
#
# Static, not DLLs: SDL2 is linked only into the SDL module and libopenmpt
# only into the player module, so each still has one copy in the program,
# and with the compilers' own runtime linked statically too (the toolchain
# file's -static) the programs and modules import nothing but Windows' own
# DLLs: the archive carries no DLL of a library, and no libstdc++-6.dll,
# libgcc_s_seh-1.dll or libwinpthread-1.dll whose versions must match. Their
# .pc files are as the libraries install them; the toolchain file has
# pkg-config answer with --static, so the private libraries come along.
# SDL's sdl2.pc for Windows renames main to SDL_main (-Dmain=SDL_main) and
# links SDL2main and -mwindows: right for the SDL module, which has no main;
# a program linking SDL itself gets SDL's main and is a GUI program.
#
# The sources come through apt (deps/debian-sources.sh), the machine's apt
# configuration left alone.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tag=windows-libs
source "$here/debian-sources.sh"
jobs="${TESSALY_JOBS:-4}"

# Source package, binary package whose version the desktop build uses.
installed_versions "libsdl2 libsdl2-dev" "libopenmpt libopenmpt-dev" "zlib zlib1g-dev" "libpng1.6 libpng-dev" \
  "googletest libgtest-dev"
host=x86_64-w64-mingw32
cc="$host-gcc-posix" cxx="$host-g++-posix"
if ! command -v "$cxx" >/dev/null; then
  echo "windows-libs: $cxx is missing (deps/install.sh windows installs it)" >&2
  exit 1
fi
flags="-O2 -ffp-contract=off"
openmpt_args=(--disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests
  --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile
  --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sdl2 --without-sndfile --without-flac)
png_args=(--disable-shared --enable-static --disable-tools --disable-tests)
sdl_args=(--disable-shared --enable-static)
gtest_args=(-DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF)
key="$(printf '%s\n' "${versions[@]}" "$flags" "${openmpt_args[*]}" "${png_args[*]}" "${sdl_args[*]}" \
  "${gtest_args[*]}" "$("$cxx" --version | head -1)" "$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)" |
  sha256sum | cut -c1-16)"
cache="${TESSALY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaly}"
prefix="$cache/windows-libs-$key"
if [[ -f "$prefix/lib/libSDL2.a" && -f "$prefix/lib/libopenmpt.a" && -f "$prefix/lib/libpng16.a" &&
  -f "$prefix/lib/libz.a" && -f "$prefix/lib/libgtest.a" ]]; then
  echo "$prefix"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fetch_sources "$work"

stage="$prefix.partial"
rm -rf "$stage"
mkdir -p "$stage"
export CC="$cc" CXX="$cxx" CFLAGS="$flags" CXXFLAGS="$flags"
# The configure scripts ask pkg-config for optional libraries: only those
# built here, never this machine's own.
export PKG_CONFIG_LIBDIR="$stage/lib/pkgconfig" PKG_CONFIG_PATH=
(
  cd "$(source_dir "$work" zlib)"
  echo "windows-libs: building zlib" >&2
  CHOST="$host" ./configure --static --prefix="$stage" >&2
  make -j"$jobs" libz.a >&2
  make install >&2
)
(
  cd "$(source_dir "$work" libpng1.6)"
  echo "windows-libs: building libpng" >&2
  CPPFLAGS="-I$stage/include" LDFLAGS="-L$stage/lib" \
    ./configure --prefix="$stage" --host="$host" "${png_args[@]}" >&2
  make -j"$jobs" >&2
  make install >&2
)
(
  cd "$(source_dir "$work" libopenmpt)"
  echo "windows-libs: building libopenmpt" >&2
  ./configure --prefix="$stage" --host="$host" "${openmpt_args[@]}" >&2
  make -j"$jobs" >&2
  make install >&2
)
(
  cd "$(source_dir "$work" libsdl2)"
  echo "windows-libs: building SDL2" >&2
  ./configure --prefix="$stage" --host="$host" "${sdl_args[@]}" >&2
  make -j"$jobs" >&2
  make install >&2
)
(
  cd "$(source_dir "$work" googletest)"
  echo "windows-libs: building GoogleTest" >&2
  cmake -S . -B build -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE= -DCMAKE_INSTALL_PREFIX="$stage" "${gtest_args[@]}" >&2
  cmake --build build -j"$jobs" >&2
  cmake --install build >&2
)
# The .pc files, the libraries' config scripts and CMake files name the
# folder they were installed to: the final one from here on.
grep -rlIF "$stage" "$stage" | while read -r f; do sed -i -e "s|$stage|$prefix|g" "$f"; done
mkdir -p "$cache"
rm -rf "$prefix"
mv "$stage" "$prefix"
echo "$prefix"
