#!/bin/bash
# What the install ships is made from the code and stays in step with it:
# the manual pages list every TESSALY_* setting the code reads (the show's
# in tessaly.6, the recorder's own in tessaly-record.6) and every option of
# tessaly-record --help; the committed icons are what packaging/make_icons.sh
# makes from the show now.
#   tests/packaging.test.sh BUILD_DIR SOURCE_DIR
set -u
build="$(realpath "$1")"
source="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
say() { echo "$*"; fail=1; }
man="$build/packaging/man"

# The settings a folder's code reads: every "TESSALY_..." string in it.
settings() { grep -rhoE '"TESSALY_[A-Z_]+"' "$@" --include='*.cpp' --include='*.h' | tr -d '"' | sort -u; }
# True when a page has a tagged paragraph for the setting.
tagged() { grep -A1 -x '\.TP' "$1" | grep -q "^\\\\fB$2\\\\fR"; }

show="$(settings "$source"/platform "$source"/intro "$source"/sound "$source"/fx "$source"/gfx)"
recorder="$(settings "$source"/record)"
[[ -n "$show" && -n "$recorder" ]] || say "no settings found in the code"
for s in $show; do tagged "$man/tessaly.6" "$s" || say "tessaly.6 does not list $s"; done
for s in $recorder; do tagged "$man/tessaly-record.6" "$s" || say "tessaly-record.6 does not list $s"; done

options="$("$build/record/tessaly-record" --help | grep -oE '^  --[a-z-]+' | sort -u)"
[[ -n "$options" ]] || say "tessaly-record --help lists no options"
for o in $options; do
  grep -A1 -x '\.TP' "$man/tessaly-record.6" | grep -qF "\\fB${o//-/\\-}\\fR" || say "tessaly-record.6 does not list $o"
done

"$source/packaging/make_icons.sh" "$build" "$work/icons" || say "packaging/make_icons.sh failed"
for size in 32 64 128 256; do
  cmp -s "$work/icons/tessaly-$size.png" "$source/packaging/icons/tessaly-$size.png" ||
    say "packaging/icons/tessaly-$size.png is not what packaging/make_icons.sh makes now (run it and commit)"
done

((fail == 0)) && echo "the pages list $(echo $show $recorder | wc -w) settings and $(echo $options | wc -w) options; the icons are current"
exit $fail
