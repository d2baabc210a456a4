#!/usr/bin/env bash
# Configures build/ the one way ./run and ./test share: the same build type
# and warnings as errors every time, so that neither rebuilds what the other
# built (a changed compiler flag rebuilds every object).
#   deps/configure.sh programs   ./run: a build/ made new leaves the tests and
#                                benchmarks out (their packages, from
#                                deps/test-packages.txt, need not be there);
#                                one made before keeps what it has
#   deps/configure.sh all        ./test: the tests and benchmarks in
# Further arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
what="${1:-}"
shift || true
args=(-S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_WERROR=ON)
case "$what" in
  programs) [[ -f "$root/build/CMakeCache.txt" ]] || args+=(-DBUILD_TESTING=OFF -DTESSALY_BENCH=OFF) ;;
  all) args+=(-DBUILD_TESTING=ON -DTESSALY_BENCH=ON) ;;
  *) echo "usage: $0 programs|all [CMAKE_ARGS...]" >&2; exit 64 ;;
esac
exec cmake "${args[@]}" "$@"
