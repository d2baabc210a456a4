#!/usr/bin/env bash
# Writes the trace of many headless runs of one tessaly binary into a folder,
# one file per case: the whole show silent and with sound, on both paces, key
# scripts into every scene, every failing far-block request, every missing data
# file and the manual menu's answers. Two folders from two builds compare with
# `diff -r`; a change that is not meant to alter the show leaves them equal.
#   bench/trace_cases.sh BUILD/intro/tessaly OUT_FOLDER [JOBS]
set -euo pipefail
binary="$(realpath "$1")"
out="$(realpath -m "$2")"
jobs="${3:-8}"
data="$(cd "$(dirname "${BASH_SOURCE[0]}")/../data" && pwd)"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One case a line: NAME|ENVIRONMENT (space separated)|ARGUMENTS|STDIN|MISSING FILE
cases="$work/cases"
{
    echo "silent||||"
    echo "sound|BLASTER=A220_I5_D1|||"
    echo "silent-fast|TESSALY_PACE=fast|||"
    echo "sound-fast|BLASTER=A220_I5_D1 TESSALY_PACE=fast|||"
    for keys in 1:q 1:Q 1:qq 1:a 11:a 1:x '1:\x00q' '1:\x00\x10' 300:q 490:k 600:k 1250:k \
                1:qqq 2:q,3:q,4:x 300:x '5:q,300:\x00' 1000:x 1800:x 2200:x 2500:x 2900:x 3000:x; do
        name="keys-$(printf '%s' "$keys" | tr -c 'A-Za-z0-9' '_')"
        echo "$name|TESSALY_KEYS=$keys|||"
        echo "$name-fast|TESSALY_KEYS=$keys TESSALY_PACE=fast|||"
    done
    for n in $(seq 1 206); do echo "alloc-$n|BLASTER=A220_I5_D1 TESSALY_FAIL_ALLOC=$n|||"; done
    for f in "$data"/*; do
        f="$(basename "$f")"
        echo "missing-$f|BLASTER=A220_I5_D1|||$f"
    done
    i=0
    for answers in '' '1\n' '1\n2\n' '1\n2\n2\n' '1\nA\n' '2' '1\n2\n2\n2' '2\n' '1\n1\n1\n1\n'; do
        echo "menu-$((i++))||-h|$answers|"
    done
} > "$cases"

run_case() {
    IFS='|' read -r name envs args input missing <<<"$1"
    dir="$work/$name"
    mkdir -p "$dir"
    cp "$data"/* "$dir"/
    [[ -n "$missing" ]] && rm -f "$dir/$missing"
    env_args=()
    for e in $envs; do env_args+=("${e//_I5_D1/ I5 D1}"); done
    (cd "$dir" && printf "$input" | env -u BLASTER -u TESSALY_KEYS -u TESSALY_PACE -u TESSALY_CLOCK \
        -u TESSALY_FAIL_ALLOC TESSALY_DISPLAY=none SDL_AUDIODRIVER=dummy TESSALY_TRACE="$out/$name.trace" \
        "${env_args[@]}" "$binary" $args >"$out/$name.out" 2>&1; echo "exit $?" >>"$out/$name.out") || true
    rm -rf "$dir"
}
export -f run_case
export binary out work data
tr '\n' '\0' <"$cases" | xargs -0 -P"$jobs" -I{} bash -c 'run_case "$1"' _ {}
echo "$(wc -l <"$cases") cases in $out"
