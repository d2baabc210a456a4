#!/bin/bash
# The install as a user has it: `cmake --install` into a scratch prefix, the
# prefix moved elsewhere, and the installed programs run from an empty
# current folder with HOME and the XDG folders in the scratch tree. The show
# (with its music, both modules loaded from lib/tessaly/) writes the build
# tree's trace and text; the recorder writes the build tree's PNG; with the
# data gone from every folder searched the one line on stderr names them all,
# in order; a missing module names both folders it was looked for in.
#   tests/install.test.sh BUILD_DIR SOURCE_DIR
set -u
build="$(realpath "$1")"
source="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
work="$(realpath "$work")"
fail=0
say() { echo "$*"; fail=1; }

cmake --install "$build" --prefix "$work/first" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "cmake --install failed"; exit 1; }
mv "$work/first" "$work/moved"
prefix="$work/moved"
mkdir -p "$work/here" "$work/home"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"

# A run with nothing of the user's: the scratch HOME, no XDG_DATA_HOME, the
# system's data folders replaced by one that does not exist.
run() {   # program, arguments...
  (cd "$work/here" && env -u XDG_DATA_HOME -u TESSALY_DATA -u TESSALY_KEYS -u TESSALY_FAIL_ALLOC -u TESSALY_CLOCK \
    -u TESSALY_PACE HOME="$work/home" XDG_DATA_DIRS="$work/system" TESSALY_DISPLAY=none SDL_AUDIODRIVER=dummy \
    BLASTER="A220 I5 D1" "$@")
}

for f in bin/tessaly bin/tessaly-record bin/tessaly-gallery lib/tessaly/tessaly-sdl.so \
         lib/tessaly/tessaly-openmpt.so share/tessaly/green_ic.dat share/man/man6/tessaly.6.gz \
         share/man/man6/tessaly-record.6.gz share/man/man6/tessaly-gallery.6.gz share/doc/tessaly/copyright; do
  [[ -f "$prefix/$f" ]] || say "not installed: $f"
done
for program in tessaly-record tessaly-gallery; do
  [[ "$("$prefix/bin/$program" --version)" == "$program $version" ]] || say "$program --version is not $version"
done

# The whole show with its music: the build tree's trace and text.
run env TESSALY_TRACE="$work/installed.trace" "$prefix/bin/tessaly" < /dev/null > "$work/installed.out" 2> "$work/installed.err"
code=$?
(cd "$source/data" && env -u TESSALY_KEYS -u TESSALY_FAIL_ALLOC -u TESSALY_CLOCK -u TESSALY_PACE TESSALY_DISPLAY=none \
  SDL_AUDIODRIVER=dummy BLASTER="A220 I5 D1" TESSALY_TRACE="$work/built.trace" "$build/intro/tessaly" \
  < /dev/null > "$work/built.out" 2> /dev/null)
[[ $code == 1 ]] || say "the installed show ended with $code, not 1"
[[ -s "$work/installed.err" ]] && say "the installed show said on stderr: $(cat "$work/installed.err")"
grep -q "engine StartMusic" "$work/installed.trace" || say "the installed show played no music"
cmp -s "$work/installed.trace" "$work/built.trace" || say "the installed show's trace differs from the build tree's"
cmp -s "$work/installed.out" "$work/built.out" || say "the installed show's text differs from the build tree's"

# The recorder: the build tree's PNG.
run "$prefix/bin/tessaly-record" --shot "150:$work/installed.png" --no-progress > /dev/null 2> "$work/record.err" ||
  say "the installed recorder failed: $(cat "$work/record.err")"
"$build/record/tessaly-record" --data "$source/data" --shot "150:$work/built.png" --no-progress > /dev/null 2>&1
[[ "$(head -c 8 "$work/installed.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] ||
  say "the installed recorder wrote no PNG"
cmp -s "$work/installed.png" "$work/built.png" || say "the installed recorder's frame differs from the build tree's"

# A module gone: both folders it is looked for in are named.
mv "$prefix/lib/tessaly/tessaly-openmpt.so" "$work/"
run "$prefix/bin/tessaly" < /dev/null > /dev/null 2> "$work/module.err"
want="tessaly: no module player: the module tessaly-openmpt.so is missing or broken (not in $prefix/bin/ or $prefix/lib/tessaly/)"
[[ "$(cat "$work/module.err")" == "$want" ]] || say "a missing module said: $(cat "$work/module.err")"
mv "$work/tessaly-openmpt.so" "$prefix/lib/tessaly/"

# No data anywhere: the one line names every folder searched, in order.
rm -r "$prefix/share/tessaly"
run env -u BLASTER "$prefix/bin/tessaly" < /dev/null > "$work/nodata.out" 2> "$work/nodata.err"
code=$?
want="tessaly: cannot open green_ic.dat: no data folder (searched in order: $work/here, $prefix/bin/data,"
want+=" $work/home/.local/share/tessaly, $work/system/tessaly, $prefix/share/tessaly; none holds any of the data files)"
[[ "$(cat "$work/nodata.err")" == "$want" ]] || say "without data it said: $(cat "$work/nodata.err")"$'\n'"not: $want"
[[ $code == 1 ]] || say "without data it ended with $code, not 1"
tail -n 2 "$work/nodata.out" | grep -qx "green_ic.dat not found" || say "without data the console did not say green_ic.dat not found"

((fail == 0)) && echo "the install at $prefix runs from anywhere"
exit $fail
