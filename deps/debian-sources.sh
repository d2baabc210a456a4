# Fetches Debian's source packages of the library versions installed on this
# machine, for the scripts that build those libraries for another platform
# (deps/web-libs.sh, deps/windows-libs.sh). Sourced, not run; the caller sets
# `tag` (the name its messages start with) and runs under `set -euo pipefail`.
#
# The sources come through apt with a private source list and private state
# dirs made from the machine's own Debian entries (their deb lines turned into
# deb-src): the machine's apt configuration is left alone.
# shellcheck shell=bash
: "${tag:?the sourcing script sets tag, the name its messages start with}"

# Fills `versions` with "source=version" for each "source binary" pair given:
# the version of the installed binary package, which must be installed.
installed_versions() {
  versions=()
  local entry src bin v
  for entry in "$@"; do
    read -r src bin <<<"$entry"
    v="$(dpkg-query -W -f='${Version}' "$bin" 2>/dev/null || true)"
    if [[ -z "$v" ]]; then
      echo "$tag: $bin is not installed (deps/install.sh installs it)" >&2
      exit 1
    fi
    versions+=("$src=$v")
  done
}

# Unpacks the source of each "source=version" of `versions` into
# WORK/src/<source>-<upstream version>/ (WORK an empty scratch folder that
# the caller removes): the installed version's, or else (a security update
# that the archive has since replaced) the newest of the same upstream
# version that the archive can give.
fetch_sources() {
  local work="$1" f found=0
  mkdir -p "$work/sources.d" "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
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
    echo "$tag: no Debian entry in the machine's apt sources to take the source packages from" >&2
    exit 1
  fi
  local apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources.d"
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -qq >&2
  local pv pkg v upstream cand c got candidates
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
      echo "$tag: fetching the source of $pkg $cand" >&2
      if (cd "$work/src" && apt-get "${apt_opts[@]}" source -qq "$pkg=$cand" >&2 2>"$work/apt.err"); then
        got=1
        break
      fi
    done
    if ((got == 0)); then
      cat "$work/apt.err" >&2
      echo "$tag: no source of $pkg $upstream could be fetched" >&2
      exit 1
    fi
  done
}

# The unpacked source folder of source package NAME under WORK/src.
source_dir() { find "$1/src" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -1; }
