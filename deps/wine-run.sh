#!/usr/bin/env bash
# Runs a Windows program of the Windows build under Wine, in the prefix of
# deps/wine-prefix.sh: `deps/wine-run.sh PROGRAM.exe ARGS...`. The program runs
# in this script's own process (its pid is the one the caller started), with
# this script's standard input, output and error, and its exit code is this
# script's (a crash's 0xC0000005 arrives as 5). SIGINT reaches it as a Ctrl+C
# console event; SIGTERM and SIGHUP end it at once. Wine's own messages are
# off unless WINEDEBUG is set.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WINEPREFIX="$("$here/wine-prefix.sh")"
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}"
# The first program of a prefix starts the Wine server and Wine's own
# services, which keep the standard error they were handed until the server
# ends (3 s after the last program, never for a persistent one): a caller
# reading this program's output through a pipe, as CTest does, would wait
# for them. A program of nothing starts them first, holding none of ours.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1
exec wine "$@"
