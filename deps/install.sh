#!/usr/bin/env bash
# Installs the Debian packages of the lists named that are missing, in one
# apt-get: `deps/install.sh` those of deps/debian-packages.txt (building and
# running the programs), `deps/install.sh debian test` those and what the
# tests add (deps/test-packages.txt), `deps/install.sh web` those of
# deps/web-packages.txt (the browser build), `deps/install.sh windows` those of
# deps/windows-packages.txt (the Windows build, cross-compiled here and run
# under Wine).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
(($#)) || set -- debian
missing=()
for list in "$@"; do
  if [[ ! -f "$here/$list-packages.txt" ]]; then
    echo "deps/install.sh: no list $list (deps/$list-packages.txt)" >&2
    exit 64
  fi
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$here/$list-packages.txt"
done
if ((${#missing[@]})); then
  echo "Installing the Debian packages tessaly needs (apt-get): ${missing[*]}" >&2
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
