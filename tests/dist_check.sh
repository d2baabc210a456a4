#!/usr/bin/env bash
# Checks the release artefacts ./dist makes: it runs ./dist twice (the second
# time with its desktop and Windows builds made afresh) and wants the same
# SHA256SUMS; the Debian package passes lintian without an error and its
# menu entry, AppStream description and manual pages their own checks; the tarball,
# unpacked in a scratch folder, plays the whole show headless from an empty
# folder with the build tree's trace; the zip holds the page and the
# licences of what its WebAssembly is built from; the Windows zip holds the
# programs, their modules, data, licences, play.cmd and README.txt, and
# nothing its programs import is missing from it or not Windows' own
# (tests/windows_check.sh plays it under Wine). It installs nothing.
#   tests/dist_check.sh [BUILD_DIR]   (default build/: the trace to compare with)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
release="$root/release"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
say() { echo "dist check: $*"; fail=1; }

start=$SECONDS
"$root/dist" > "$work/dist1.log" 2>&1 || { cat "$work/dist1.log"; echo "dist check: ./dist failed"; exit 1; }
first=$((SECONDS - start))
cp "$release/SHA256SUMS" "$work/SHA256SUMS.first"
rm -rf "$root/build-dist" "$root/build-dist-windows"
start=$SECONDS
"$root/dist" > "$work/dist2.log" 2>&1 || { cat "$work/dist2.log"; echo "dist check: the second ./dist failed"; exit 1; }
second=$((SECONDS - start))
echo "dist check: ./dist took ${first} s, then ${second} s with fresh desktop and Windows builds"
cmp -s "$work/SHA256SUMS.first" "$release/SHA256SUMS" ||
  say "two runs of ./dist differ:"$'\n'"$(diff "$work/SHA256SUMS.first" "$release/SHA256SUMS")"
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || say "SHA256SUMS does not match the files"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-dist/CMakeCache.txt")"
deb="$release/tessaly_${version}_amd64.deb"
tarball="$release/tessaly-$version-linux-x86_64.tar.gz"
zip="$release/tessaly-$version-web.zip"
winzip="$release/tessaly-$version-windows-x86_64.zip"
for f in "$deb" "$tarball" "$zip" "$winzip"; do [[ -f "$f" ]] || say "no $(basename "$f")"; done
((fail == 0)) || exit 1
ls -l "$release" | tail -n +2

# The package: no lintian error; what it depends on worked out from the binaries.
lintian --pedantic "$deb" > "$work/lintian.txt" 2>&1
sed -n '/^[EWI]: /p' "$work/lintian.txt"
grep -q '^E: ' "$work/lintian.txt" && say "lintian reports errors"
for dep in libsdl2-2.0-0 libopenmpt0 libpng16-16 libc6; do
  dpkg-deb -f "$deb" Depends | grep -q "$dep" || say "the package does not depend on $dep"
done
mkdir -p "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
desktop-file-validate "$work"/deb/usr/share/applications/*.desktop || say "desktop-file-validate refuses the menu entry"
appstreamcli validate --no-net "$work"/deb/usr/share/metainfo/*.metainfo.xml > "$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt"; say "appstreamcli refuses the AppStream description"; }
appstreamcli validate-tree --no-net "$work/deb" > "$work/tree.txt" 2>&1 ||
  { cat "$work/tree.txt"; say "appstreamcli refuses the installed tree (menu entry, icon, description)"; }
for page in "$work"/deb/usr/share/man/man6/*.6.gz; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  [[ -z "$warnings" ]] || say "$(basename "$page"): $warnings"
done

# The tarball, unpacked elsewhere, run from an empty folder: the whole show
# with its music, as the build tree plays it.
mkdir -p "$work/unpacked/here" "$work/home"
tar -C "$work/unpacked" -xzf "$tarball"
play() {   # program trace
  env -u XDG_DATA_HOME -u TESSALY_DATA -u TESSALY_KEYS -u TESSALY_FAIL_ALLOC -u TESSALY_CLOCK -u TESSALY_PACE \
    HOME="$work/home" XDG_DATA_DIRS="$work/none" TESSALY_DISPLAY=none SDL_AUDIODRIVER=dummy BLASTER="A220 I5 D1" \
    TESSALY_TRACE="$2" "$1" < /dev/null > "$2.out" 2> "$2.err"
}
(cd "$work/unpacked/here" && play ../tessaly/bin/tessaly "$work/unpacked.trace")
code=$?
(cd "$root/data" && play "$build/intro/tessaly" "$work/built.trace")
[[ $code == 1 ]] || say "the unpacked tarball's show ended with $code, not 1"
[[ -s "$work/unpacked.trace.err" ]] && say "the unpacked show said: $(cat "$work/unpacked.trace.err")"
grep -q "engine StartMusic" "$work/unpacked.trace" || say "the unpacked show played no music"
cmp -s "$work/unpacked.trace" "$work/built.trace" || say "the unpacked show's trace is not the build tree's"
cmp -s "$work/unpacked.trace.out" "$work/built.trace.out" || say "the unpacked show's text is not the build tree's"

# The page: its files and the licences of what its WebAssembly holds.
unzip -q "$zip" -d "$work/web"
for f in index.html tessaly.js tessaly.wasm tessaly.data licenses/tessaly.copyright \
         licenses/libopenmpt0.copyright licenses/libpng16-16.copyright licenses/zlib1g.copyright \
         licenses/emscripten.copyright; do
  [[ -s "$work/web/tessaly-$version-web/$f" ]] || say "the zip has no $f"
done

# The Windows zip: its files, and every DLL its programs and modules import
# either in it or one of Windows' own.
unzip -q "$winzip" -d "$work/windows"
win="$work/windows/tessaly-$version-windows-x86_64"
for f in tessaly.exe tessaly-record.exe tessaly-gallery.exe tessaly-sdl.dll tessaly-openmpt.dll tessaly-show.dll \
         play.cmd README.txt data/ascensio.gdm data/green_ic.dat data/quik12b.dat data/SB16.MSE \
         licenses/tessaly.copyright licenses/libsdl2-2.0-0.copyright licenses/libopenmpt0.copyright; do
  [[ -s "$win/$f" ]] || say "the Windows zip has no $f"
done
system_dlls=" advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll setupapi.dll "
system_dlls+="shell32.dll user32.dll version.dll winmm.dll "
for binary in "$win"/*.exe "$win"/*.dll; do
  while read -r dll; do
    lower="${dll,,}"
    [[ "$system_dlls" == *" $lower "* || -f "$win/$dll" ]] ||
      say "$(basename "$binary") imports $dll, which is neither in the zip nor Windows' own"
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\tDLL Name: //p')
done

((fail == 0)) && echo "dist check: the release artefacts are sound and reproducible"
exit $fail
